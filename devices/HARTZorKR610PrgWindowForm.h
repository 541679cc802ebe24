#pragma once
// The KR610's programming window and the Tessamount-labelled one its nodes open.
#include "devices/HARTZorModelPrgWindowForm.h"

// The family's windows, one line per member's row.
std::span<const TZorProgWindowMakers> KR610ProgWindows();

class THARTZorKR610PrgWForm : public THARTZorModelPrgWForm {
    Q_OBJECT
public:
    THARTZorKR610PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                          QWidget* parent = nullptr);

protected:
    THARTZorKR610PrgWForm(bool tessamount, THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                          TParameterHolder* aParameterHolder, QWidget* parent);
};

class THARTZorTessamountKR610PrgWForm : public THARTZorKR610PrgWForm {
    Q_OBJECT
public:
    THARTZorTessamountKR610PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                    TParameterHolder* aParameterHolder, QWidget* parent = nullptr);
};
