#pragma once
// The program's network of model nodes, with the node a maker's device
// without a model of its own gets (the maker's generic node, through the
// network's maker set with SetMakerGenericNodeMaker).
#include "devices/ZorHARTNetwork.h"

class TMakerGenericNetwork : public TZorHARTNetwork {
public:
    using TZorHARTNetwork::TZorHARTNetwork;

protected:
    std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex) override
    {
        if (auto node = TZorHARTNetwork::CreateDeviceNode(record, deviceIndex))
            return node;
        return TBaseHARTNetwork::CreateDeviceNode(record, deviceIndex);
    }
};
