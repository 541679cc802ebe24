#include "hart/HARTNetwork.h"

#include "core/HARTDeviceCodes.h"

TDev_HartBuiltInListNode::TDev_HartBuiltInListNode(TBaseHARTNetwork* owner, int DevID, int NodeID, QString resourceName,
                                                   QString className)
    : TDev_HartGeneric(owner, DevID, NodeID), FResourceName(std::move(resourceName)), FClassName(std::move(className))
{
}

bool THARTNetwork::ModelOf(const TDevice& record, TDeviceNodeModel& model)
{
    if (!hartcodes::IsMakerOrPartner(record.DevFactID))
        return false;
    if (hartcodes::IsP350FamilyType(record.DevTypeID)) {
        model = TDeviceNodeModel::P350Family;
        return true;
    }
    if (record.DevTypeID == hartcodes::kDevTypeKR610) {
        model = TDeviceNodeModel::KR610;
        return true;
    }
    return false;
}

std::unique_ptr<TDev_HartGeneric> THARTNetwork::CreateDeviceNode(const TDevice& record, int deviceIndex)
{
    TDeviceNodeModel model;
    if (!ModelOf(record, model))
        return nullptr;
    return CreateModelNode(model, deviceIndex);
}

std::unique_ptr<TDev_HartGeneric> THARTNetwork::CreateModelNode(TDeviceNodeModel model, int deviceIndex)
{
    const bool p350 = model == TDeviceNodeModel::P350Family;
    auto node = std::make_unique<TDev_HartBuiltInListNode>(
        this, deviceIndex, int(MyID()), p350 ? QStringLiteral("DevZorP350_ParameterList") : QStringLiteral("DevZorKR610_ParameterList"),
        p350 ? QStringLiteral("HARTZorTessamountP350") : QStringLiteral("HARTZorTessamountKR610"));
    if (!node->Setup())
        return nullptr;
    return node;
}
