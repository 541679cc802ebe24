/*
 * Provides a node that reports the resource and class names it was given, and a network whose own
 * node factory creates nothing.
 */
#include "hart/HARTNetwork.h"

TDev_HartBuiltInListNode::TDev_HartBuiltInListNode(TBaseHARTNetwork* owner, int DevID, int NodeID, QString resourceName,
                                                   QString className)
    : TDev_HartGeneric(owner, DevID, NodeID), FResourceName(std::move(resourceName)), FClassName(std::move(className))
{
}

std::unique_ptr<TDev_HartGeneric> THARTNetwork::CreateDeviceNode(const TDevice&, int)
{
    return nullptr;
}
