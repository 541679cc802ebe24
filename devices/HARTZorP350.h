#pragma once
// THART_ZorP350: the engine of the P350 family (P350, PL350, PQ450).
#include "devices/DevP350FeatureFlagsHolder.h"
#include "devices/P350MBlock.h"
#include "devices/P350VariablesExtHolder.h"
#include "devices/ZorModelEngine.h"
#include "devices/ZorP350AStatusErrors.h"

#include <memory>

class THART_ZorP350 : public THART_ZorModelEngine {
public:
    explicit THART_ZorP350(QObject* owner = nullptr);
    ~THART_ZorP350() override;

    QString GetClassName() const override { return QStringLiteral("HART_ZorP350"); }
    TZorP350VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder.get(); }
    THART_ZorP350MeasBlock* MeasBlock() const { return static_cast<THART_ZorP350MeasBlock*>(THART_Generic::MeasBlock()); }
    TAdditionalDevStatusAndErrorP350* AdditionalDevStatusAndError() const
    {
        return dynamic_cast<TAdditionalDevStatusAndErrorP350*>(AdditionalTransmitterStatusAndError());
    }
    TP350DevFeatureFlagsHolder* DevFeatureFlagsHolder() const
    {
        return static_cast<TP350DevFeatureFlagsHolder*>(THART_ZorGenWithRWTableCmds::DevFeatureFlagsHolder());
    }

    bool IsDevFeatureFlagsRWSupported() const override;
    bool Process_ReadDeviceVariablesExtCmd141() override;

protected:
    std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
    std::unique_ptr<TBaseStatusAndErrorHolder> AllocAdditionalTransmitterStatusHolder(int hartRev) override;
    std::unique_ptr<TDevFeatureFlagsHolder> CreateDevFeatureFlagsHolder() override;
    bool FactoryIDReadCodeForRest(TFactoryIDTableTypes selection, uint8_t& code) const override;
    QString SubTypeNameFor(uint16_t subType) const override;
    // Echo data.
    THARTValueConverter* EchoValueConverter() const override;
    const TZorVariablesExtHolderBase* EchoVariablesExt() const override { return FVariablesExtHolder.get(); }

private:
    std::unique_ptr<TZorP350VariablesExtHolder> FVariablesExtHolder;
};
