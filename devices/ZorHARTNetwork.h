#pragma once
// TZorHARTNetwork: the program's network with the model nodes: a device of
// one of the models of devices/DeviceModels.h (the maker's or the partner's)
// gets its model's node, with Tessamount's label.
#include "hart/HARTNetwork.h"
#include "hart/ZorGuardCodes.h"

struct TZorDeviceModel;

class TZorHARTNetwork : public THARTNetwork {
public:
    using THARTNetwork::THARTNetwork;

    // The codes the nodes' engines send before protected commands; a node
    // created from now on takes them.
    const TZorGuardCodes& GuardCodes() const { return FGuardCodes; }
    void SetGuardCodes(const TZorGuardCodes& codes) { FGuardCodes = codes; }

protected:
    std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex) override;
    virtual std::unique_ptr<TDev_HartGeneric> CreateModelNode(const TZorDeviceModel& model, int deviceIndex);

private:
    TZorGuardCodes FGuardCodes;
};
