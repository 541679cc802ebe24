#pragma once
// TDev_HARTZorP350: the node of a P350-family device (P350, PL350, PQ450).
#include "devices/DevZorModelNode.h"

class TDev_HARTZorP350 : public TDev_HartZorModelNode {
public:
    using TDev_HartZorModelNode::TDev_HartZorModelNode;

    QString GetClassName() const override { return QStringLiteral("ZorP350_Device"); }
    QString GetParameterResourceName() const override { return QStringLiteral("DevZorP350_ParameterList"); }
    // The family member's form: P350 when the device reports a sub-type, else PL350.
    QString ProgFormClass() const override;
    QString MeasFormClass() const override { return QStringLiteral("THARTZorP350MeasWForm"); }
    QString TrendFormClass() const override { return QStringLiteral("THARTZorP350TrendWindow"); }
    QString StatusFormClass() const override { return QStringLiteral("TZorP350DeviceStatusANDErrorForm"); }
    QString EchoFormClass() const override { return QStringLiteral("TP350EchoListMapWForm"); }

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override;
    // Names of the three family forms; the Tessamount node has its own.
    virtual QString ProgFormClassOf(bool p350) const
    {
        return p350 ? QStringLiteral("THARTZorP350PrgWForm") : QStringLiteral("THARTZorPL350PrgWForm");
    }
};
