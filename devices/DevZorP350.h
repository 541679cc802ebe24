#pragma once
// TDev_HARTZorP350: the node of a P350-family device (P350, PL350, PQ450).
#include "devices/DevZorModelNode.h"

class TDev_HARTZorP350 : public TDev_HartZorModelNode {
public:
    using TDev_HartZorModelNode::TDev_HartZorModelNode;

    QString GetClassName() const override { return QStringLiteral("ZorP350_Device"); }
    QString GetParameterResourceName() const override;
    // The family member the device's sub-type and firmware feature sub-code
    // name (each member's row says which answers are its own).
    const TZorDeviceModel& DeviceModel() const override;
    QString MeasFormClass() const override { return QStringLiteral("THARTZorP350MeasWForm"); }
    QString TrendFormClass() const override { return QStringLiteral("THARTZorP350TrendWindow"); }
    QString StatusFormClass() const override { return QStringLiteral("TZorP350DeviceStatusANDErrorForm"); }
    QString EchoFormClass() const override { return QStringLiteral("TP350EchoListMapWForm"); }
    // Bits 1, 2 and 11-15 of the sub-code do not tell the PQ450.
    static bool IsPQ450FeatureSubCode(uint16_t subCode) { return (subCode & 0x7F9) == 0x120; }

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override;
    // The firmware feature sub-code of the factory identity tables; 0 while they are unread.
    uint16_t FirmwareFeatureSubCode() const;
};
