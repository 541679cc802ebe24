#include "devices/DeviceModels.h"

#include "core/HARTDeviceCodes.h"
#include "devices/DevZorKR610.h"
#include "devices/DevZorP350.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorModelPrgRules.h"

#include <QtGlobal>

#include <set>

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

// Members of the P350 family: the PQ450 by its firmware feature sub-code, else
// the P350 when the device reports a sub-type, else the PL350.
bool IsPQ450Member(const TZorFamilyAnswers& a)
{
    return TDev_HARTZorP350::IsPQ450FeatureSubCode(a.FeatureSubCode);
}

bool IsP350Member(const TZorFamilyAnswers& a)
{
    return !IsPQ450Member(a) && a.SubTypeID != 0;
}

bool IsPL350Member(const TZorFamilyAnswers& a)
{
    return !IsPQ450Member(a) && a.SubTypeID == 0;
}

// Window texts, translated in the programming window's context.
#define ZOR_WINDOW_TEXT(text) QT_TRANSLATE_NOOP("THARTZorModelPrgWForm", text)

// The P350 family under Tessamount's label is the Y45.
constexpr const char* kY45Title = ZOR_WINDOW_TEXT("Tessamount - Y45 Non-Contact Radar");
constexpr const char* kY45DevicePage = "Y45 - Non-Contact Radar";
constexpr const char* kY45InfoName = "Y45";
// The PL350's and PQ450's windows behave alike.
constexpr TZorModelFlags kPL350Flags { .AutoVMTConvertAtStart = true,
                                       .HasFlowMeasurementPage = true,
                                       .HasTotalizer = true,
                                       .HasSecondMeasConfigPage = true,
                                       .DeviceResetGroup = true };

const TZorDeviceModel kZorDeviceModels[] = {
    { .Model = TZorPrgModel::P350,
      .DevTypeID = hartcodes::kDevTypeP350,
      .Name = "P350",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .PartnerFilesFit = true,
      .Picture = dpk_P350,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindow = TZorProgWindowKind::P350,
      .TessamountProgWindow = TZorProgWindowKind::P350Tessamount,
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - RX527 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "RX527 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "RX-527",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "Y45",
      .IsFamilyMember = IsP350Member,
      .Flags = { .LoadFileGuard = true,
                 .HasFlowMeasurementPage = true,
                 .HasTotalizer = true,
                 .HasSecondMeasConfigPage = true,
                 .HasFactoryIdentityControls = true,
                 .RegionalCalculationSystems = true,
                 .DeviceResetGroup = true },
      .CreateNode = CreateP350FamilyNode },
    { .Model = TZorPrgModel::PL350,
      .DevTypeID = hartcodes::kDevTypePL350,
      .Name = "PL350",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .PartnerFilesFit = false,
      .Picture = dpk_PL350,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindow = TZorProgWindowKind::PL350,
      .TessamountProgWindow = TZorProgWindowKind::PL350Tessamount,
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - PL350 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "PL350 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "PL-350",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "",
      .IsFamilyMember = IsPL350Member,
      .Flags = kPL350Flags,
      .CreateNode = CreateP350FamilyNode },
    { .Model = TZorPrgModel::PQ450,
      .DevTypeID = hartcodes::kDevTypePQ450,
      .Name = "PQ450",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .PartnerFilesFit = false,
      .Picture = dpk_PQ450,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindow = TZorProgWindowKind::PQ450,
      .TessamountProgWindow = TZorProgWindowKind::PQ450Tessamount,
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - RZ538 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "RZ538 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "RZ-538",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "",
      .IsFamilyMember = IsPQ450Member,
      .Flags = kPL350Flags,
      .CreateNode = CreateP350FamilyNode },
    { .Model = TZorPrgModel::KR610,
      .DevTypeID = hartcodes::kDevTypeKR610,
      .Name = "KR610",
      .ParameterList = "DevZorKR610_ParameterList",
      .EchoModel = TZorEchoModel::KR610,
      .EchoAmplitudeInADIncrements = true,
      .PartnerFilesFit = false,
      .Picture = dpk_KR610,
      .TessamountPicture = dpk_TessamountKR610,
      .ProgWindow = TZorProgWindowKind::KR610,
      .TessamountProgWindow = TZorProgWindowKind::KR610Tessamount,
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - KR610 Kelvaro"),
      .TessamountProgWindowTitle = ZOR_WINDOW_TEXT("Tessamount - KR610 Kelvaro"),
      .DevicePageName = "KR610 - Kelvaro",
      .TessamountDevicePageName = "KR610 - Kelvaro",
      .InfoName = "KR610 - Kelvaro",
      .TessamountInfoName = "KR610 - Kelvaro",
      .IdentityName = "KR610",
      .IsFamilyMember = nullptr,
      .Flags = { .LoadFileGuard = true,
                 .HasSecondOutputsPage = true,
                 .HexHardwareCode = true,
                 .RelayDigit7 = true,
                 .KR610Frames = true,
                 .InterfaceThreshold = true,
                 .UserUnitPerMeter = true,
                 .SimulationGroupByLevel = true,
                 .FactoryResetOnly = true },
      .CreateNode = CreateKR610Node },
};

#undef ZOR_WINDOW_TEXT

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

const TZorDeviceModel& ZorFamilyMember(std::span<const TZorDeviceModel> rows, const TZorDeviceModel& family,
                                       const TZorFamilyAnswers& answers)
{
    for (const TZorDeviceModel& m : rows)
        if (m.CreateNode == family.CreateNode && m.IsFamilyMember && m.IsFamilyMember(answers))
            return m;
    return family;
}

int ZorProgWindowKindCount()
{
    std::set<TZorProgWindowKind> kinds;
    for (const TZorDeviceModel& m : kZorDeviceModels)
        kinds.insert({ m.ProgWindow, m.TessamountProgWindow });
    return int(kinds.size());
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
