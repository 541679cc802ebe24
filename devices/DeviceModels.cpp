#include "devices/DeviceModels.h"

#include "core/HARTDeviceCodes.h"
#include "devices/DevZorKR610.h"
#include "devices/DevZorP350.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorModelPrgRules.h"

namespace {

// The whole P350 family shares one node; it tells its member by the device's answers.
std::unique_ptr<TDev_HartZorModelNode> CreateP350FamilyNode(TBaseHARTNetwork* owner, int devID, int nodeID,
                                                            bool tessamount)
{
    if (tessamount)
        return std::make_unique<TDev_HARTZorTessamountP350>(owner, devID, nodeID);
    return std::make_unique<TDev_HARTZorP350>(owner, devID, nodeID);
}

std::unique_ptr<TDev_HartZorModelNode> CreateKR610Node(TBaseHARTNetwork* owner, int devID, int nodeID, bool tessamount)
{
    if (tessamount)
        return std::make_unique<TDev_HARTZorTessamountKR610>(owner, devID, nodeID);
    return std::make_unique<TDev_HARTZorKR610>(owner, devID, nodeID);
}

const TZorDeviceModel kZorDeviceModels[] = {
    { TZorPrgModel::P350, hartcodes::kDevTypeP350, "P350", "DevZorP350_ParameterList", TZorEchoModel::P350, true, true,
      dpk_P350, dpk_TessamountY45, TZorProgWindowKind::P350, TZorProgWindowKind::P350Tessamount, CreateP350FamilyNode },
    { TZorPrgModel::PL350, hartcodes::kDevTypePL350, "PL350", "DevZorP350_ParameterList", TZorEchoModel::P350, true,
      false, dpk_PL350, dpk_TessamountY45, TZorProgWindowKind::PL350, TZorProgWindowKind::PL350Tessamount,
      CreateP350FamilyNode },
    { TZorPrgModel::PQ450, hartcodes::kDevTypePQ450, "PQ450", "DevZorP350_ParameterList", TZorEchoModel::P350, true,
      false, dpk_PQ450, dpk_TessamountY45, TZorProgWindowKind::PQ450, TZorProgWindowKind::PQ450Tessamount,
      CreateP350FamilyNode },
    { TZorPrgModel::KR610, hartcodes::kDevTypeKR610, "KR610", "DevZorKR610_ParameterList", TZorEchoModel::KR610, true,
      false, dpk_KR610, dpk_TessamountKR610, TZorProgWindowKind::KR610, TZorProgWindowKind::KR610Tessamount,
      CreateKR610Node },
};

} // namespace

std::span<const TZorDeviceModel> ZorDeviceModels()
{
    return kZorDeviceModels;
}

const TZorDeviceModel& ZorDeviceModel(TZorPrgModel model)
{
    for (const TZorDeviceModel& m : kZorDeviceModels)
        if (m.Model == model)
            return m;
    // Every TZorPrgModel has its row (the models test walks them).
    return kZorDeviceModels[0];
}

const TZorDeviceModel* ZorDeviceModelByType(int devTypeID)
{
    for (const TZorDeviceModel& m : kZorDeviceModels)
        if (m.DevTypeID == devTypeID)
            return &m;
    return nullptr;
}

const TZorDeviceModel* ZorDeviceModelOf(uint16_t factoryID, uint16_t devTypeID)
{
    return hartcodes::IsMakerOrPartner(factoryID) ? ZorDeviceModelByType(devTypeID) : nullptr;
}

QString ZorProgWindowClassName(TZorProgWindowKind kind)
{
    switch (kind) {
    case TZorProgWindowKind::P350: return QStringLiteral("THARTZorP350PrgWForm");
    case TZorProgWindowKind::PL350: return QStringLiteral("THARTZorPL350PrgWForm");
    case TZorProgWindowKind::PQ450: return QStringLiteral("THARTZorPQ450PrgWForm");
    case TZorProgWindowKind::P350Tessamount: return QStringLiteral("THARTZorP350TessamountPrgWForm");
    case TZorProgWindowKind::PL350Tessamount: return QStringLiteral("THARTZorPL350TessamountPrgWForm");
    case TZorProgWindowKind::PQ450Tessamount: return QStringLiteral("THARTZorPQ450TessamountPrgWForm");
    case TZorProgWindowKind::KR610: return QStringLiteral("THARTZorKR610PrgWForm");
    case TZorProgWindowKind::KR610Tessamount: return QStringLiteral("THARTZorTessamountKR610PrgWForm");
    }
    return {};
}
