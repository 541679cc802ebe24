#pragma once
// TZorHARTNetwork: the program's network with the model nodes: a
// P350-family device gets a TDev_HARTZorTessamountP350, a KR610 a
// TDev_HARTZorTessamountKR610.
#include "hart/HARTNetwork.h"

class TZorHARTNetwork : public THARTNetwork {
public:
    using THARTNetwork::THARTNetwork;

protected:
    std::unique_ptr<TDev_HartGeneric> CreateModelNode(TDeviceNodeModel model, int deviceIndex) override;
};
