/*
 * Turns a device record into a node: the factory and type IDs pick the model, the model builds the
 * node, and a THART_ZorGeneric engine then gets the guard codes. An unknown model or a failed
 * Setup gives null.
 */
#include "devices/ZorHARTNetwork.h"

#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "hart/HARTZorGeneric.h"

std::unique_ptr<TDev_HartGeneric> TZorHARTNetwork::CreateDeviceNode(const TDevice& record, int deviceIndex)
{
    const TZorDeviceModel* model = ZorDeviceModelOf(record.DevFactID, record.DevTypeID);
    return model ? CreateModelNode(*model, deviceIndex) : nullptr;
}

std::unique_ptr<TDev_HartGeneric> TZorHARTNetwork::CreateModelNode(const TZorDeviceModel& model, int deviceIndex)
{
    std::unique_ptr<TDev_HartGeneric> node = model.CreateNode(this, deviceIndex, int(MyID()), true);
    if (!node->Setup())
        return nullptr;
    if (auto* engine = dynamic_cast<THART_ZorGeneric*>(node->DeviceHARTEngine()))
        engine->SetGuardCodes(FGuardCodes);
    return node;
}
