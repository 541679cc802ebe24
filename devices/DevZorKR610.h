/*
 * Gives the model node base what is particular to the KR610: its engine, its model entry and its
 * form names. WindowName in the base asks for the measurement, trend, status and echo names
 * through these overrides, while the programming form name is left to the base.
 */
#pragma once
// TDev_HARTZorKR610: the node of a KR610; it creates the KR610 engine.
#include "devices/DevZorModelNode.h"

class TDev_HARTZorKR610 : public TDev_HartZorModelNode {
public:
    using TDev_HartZorModelNode::TDev_HartZorModelNode;

    QString GetClassName() const override { return QStringLiteral("ZorKR610_Device"); }
    QString GetParameterResourceName() const override;
    const TZorDeviceModel& DeviceModel() const override;
    QString MeasFormClass() const override { return QStringLiteral("THARTZorKR610MeasWForm"); }
    QString TrendFormClass() const override { return QStringLiteral("THARTZorKR610TrendWindow"); }
    QString StatusFormClass() const override { return QStringLiteral("TZorKR610DeviceStatusANDErrorForm"); }
    QString EchoFormClass() const override { return QStringLiteral("TKR610EchoListMapWForm"); }

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override;
};
