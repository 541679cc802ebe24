#pragma once
// THARTNetwork: the network the program creates. It only decides which
// detected devices become nodes: the maker's and the partner's P350 family
// and KR610. The device-model subsystem replaces CreateModelNode with its own
// node classes; here each model gets a node with its built-in parameter list.
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"

enum class TDeviceNodeModel { P350Family, KR610 };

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

    // The model a device record calls for; false when this program has no node for it.
    static bool ModelOf(const TDevice& record, TDeviceNodeModel& model);

protected:
    std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex) override;
    virtual std::unique_ptr<TDev_HartGeneric> CreateModelNode(TDeviceNodeModel model, int deviceIndex);
};
