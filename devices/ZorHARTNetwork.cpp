#include "devices/ZorHARTNetwork.h"

#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"

std::unique_ptr<TDev_HartGeneric> TZorHARTNetwork::CreateModelNode(TDeviceNodeModel model, int deviceIndex)
{
    std::unique_ptr<TDev_HartGeneric> node;
    if (model == TDeviceNodeModel::KR610)
        node = std::make_unique<TDev_HARTZorTessamountKR610>(this, deviceIndex, int(MyID()));
    else
        node = std::make_unique<TDev_HARTZorTessamountP350>(this, deviceIndex, int(MyID()));
    if (!node->Setup())
        return nullptr;
    return node;
}
