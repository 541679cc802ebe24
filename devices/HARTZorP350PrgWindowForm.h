#pragma once
// The programming windows of the P350 family, one per model, and the
// Tessamount-labelled ones the device nodes open. They differ only in their
// model, captions and the points their traits name. A new member's two
// classes go here, and their line into P350FamilyProgWindows.
#include "devices/HARTZorModelPrgWindowForm.h"

// The family's windows, one line per member's row.
std::span<const TZorProgWindowMakers> P350FamilyProgWindows();

class THARTZorP350PrgWForm : public THARTZorModelPrgWForm {
    Q_OBJECT
public:
    THARTZorP350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                         QWidget* parent = nullptr);

protected:
    // A family member's window from its row.
    THARTZorP350PrgWForm(const TZorDeviceModel& row, bool tessamount, THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                         TParameterHolder* aParameterHolder, QWidget* parent);
};

class THARTZorPL350PrgWForm : public THARTZorP350PrgWForm {
    Q_OBJECT
public:
    THARTZorPL350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                          QWidget* parent = nullptr);

protected:
    using THARTZorP350PrgWForm::THARTZorP350PrgWForm;
};

class THARTZorPQ450PrgWForm : public THARTZorP350PrgWForm {
    Q_OBJECT
public:
    THARTZorPQ450PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                          QWidget* parent = nullptr);

protected:
    using THARTZorP350PrgWForm::THARTZorP350PrgWForm;
};

class THARTZorP350TessamountPrgWForm : public THARTZorP350PrgWForm {
    Q_OBJECT
public:
    THARTZorP350TessamountPrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                   TParameterHolder* aParameterHolder, QWidget* parent = nullptr);
};

class THARTZorPL350TessamountPrgWForm : public THARTZorPL350PrgWForm {
    Q_OBJECT
public:
    THARTZorPL350TessamountPrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                    TParameterHolder* aParameterHolder, QWidget* parent = nullptr);
};

class THARTZorPQ450TessamountPrgWForm : public THARTZorPQ450PrgWForm {
    Q_OBJECT
public:
    THARTZorPQ450TessamountPrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                    TParameterHolder* aParameterHolder, QWidget* parent = nullptr);
};
