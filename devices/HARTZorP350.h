#pragma once
// THART_ZorP350: the engine of the P350 family (P350, PL350, PQ450).
#include "devices/P350VariablesExtHolder.h"
#include "devices/HARTZorEchoModelCmds.h"

#include <memory>

class THARTUnitCodeTableComp;
class TZorHARTValueConverter;

class THART_ZorP350 : public THART_ZorEchoModelCmds {
public:
    explicit THART_ZorP350(QObject* owner = nullptr);
    ~THART_ZorP350() override;

    QString GetClassName() const override { return QStringLiteral("HART_ZorP350"); }
    TZorP350VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder.get(); }
    // Converts the totalisers from litres into the reply's unit.
    TZorHARTValueConverter* ModelValueConverter() const { return FModelConverter.get(); }

    bool Process_ReadDeviceVariablesExtCmd141() override;

protected:
    // Echo data.
    THARTValueConverter* EchoValueConverter() const override;
    const TZorVariablesExtHolderBase* EchoVariablesExt() const override;

private:
    std::unique_ptr<TZorP350VariablesExtHolder> FVariablesExtHolder;
    std::unique_ptr<THARTUnitCodeTableComp> FModelUnitTable;
    std::unique_ptr<TZorHARTValueConverter> FModelConverter;
};
