#pragma once
// TDev_HARTZorP350: the node of a P350-family device (P350, PL350, PQ450).
#include "devices/DevZorModelNode.h"

class TDev_HARTZorP350 : public TDev_HartZorModelNode {
public:
    using TDev_HartZorModelNode::TDev_HartZorModelNode;

    QString GetClassName() const override { return QStringLiteral("ZorP350_Device"); }
    QString GetParameterResourceName() const override;
    // The family member the device's sub-type and firmware feature sub-code
    // name (each member's row says which answers are its own), whichever of
    // the family's type codes the device gave.
    const TZorDeviceModel& DeviceModel() const override;
    // Where the device's type code is another member's row than its answers
    // name: a remark for the log.
    QString IdentityRemark() const override;
    QString MeasFormClass() const override { return QStringLiteral("THARTZorP350MeasWForm"); }
    QString TrendFormClass() const override { return QStringLiteral("THARTZorP350TrendWindow"); }
    QString StatusFormClass() const override { return QStringLiteral("TZorP350DeviceStatusANDErrorForm"); }
    QString EchoFormClass() const override { return QStringLiteral("TP350EchoListMapWForm"); }

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override;
    // The firmware feature sub-code of the factory identity tables; 0 while they are unread.
    uint16_t FirmwareFeatureSubCode() const;

private:
    TZorCheckedMember CheckedMember() const;
};
