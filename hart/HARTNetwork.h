#pragma once
// THARTNetwork: the kind of network the program creates (windows and nodes
// test for it). Which detected devices become nodes, and which node each gets,
// is the device models' business one layer up (TZorHARTNetwork reads the
// model table of devices/DeviceModels.h); this layer knows no model.
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"

// A node that loads one built-in parameter list.
class TDev_HartBuiltInListNode : public TDev_HartGeneric {
public:
    TDev_HartBuiltInListNode(TBaseHARTNetwork* owner, int DevID, int NodeID, QString resourceName, QString className);
    QString GetParameterResourceName() const override { return FResourceName; }
    QString GetClassName() const override { return FClassName; }

private:
    QString FResourceName;
    QString FClassName;
};

class THARTNetwork : public TBaseHARTNetwork {
public:
    using TBaseHARTNetwork::TBaseHARTNetwork;

protected:
    // No model node at this layer: a detected device is not added.
    std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex) override;
};
