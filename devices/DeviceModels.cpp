/*
 * Holds the table of model rows and answers the questions asked of it: which row has a type code,
 * and which member of a family a device's answers name. A family is the set of rows that share one
 * CreateNode function, so that pointer serves as the family key as well as the node factory.
 * Lookups walk the table in order and hand out pointers or references into it, which stay good
 * while the program runs. The HART layer gets its identity names and busy rules through a lookup
 * function registered when the program starts.
 */
#include "devices/DeviceModels.h"

#include "core/HARTDeviceCodes.h"
#include "devices/DevZorKR610.h"
#include "devices/DevZorP350.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorModelPrgRules.h"
#include "hart/DeviceIdentData.h"

#include <QtGlobal>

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

// Members of the P350 family: the P350 when the device reports a sub-type, the
// PL350 when it reports none; a member told by its firmware feature sub-code
// (the PQ450) goes before both.
constexpr int kBySubType = 0;
// Must stay above kBySubType. The two sub-type rules between them take every answer, so at equal
// precedence the PQ450, whose row comes after theirs, would never be chosen.
constexpr int kByFeature = 1;

bool IsP350Member(const TZorFamilyAnswers& a)
{
    // The exact opposite of the PL350's rule: one of the two holds for whatever sub-type is given,
    // so a device of this family always finds a member. Keep them complementary when changing
    // either.
    return a.SubTypeID != 0;
}

bool IsPL350Member(const TZorFamilyAnswers& a)
{
    return a.SubTypeID == 0;
}

// The PQ450 is told by its firmware feature sub-code; bits 1, 2 and 11-15 do not tell it.
bool IsPQ450Member(const TZorFamilyAnswers& a)
{
    // The mask keeps bits 0 and 3 to 10, of which just bits 5 and 8 must be set. So 0x126 and
    // 0x8120 both reduce to 0x120 and match, while 0x128 keeps bit 3 and does not.
    return (a.FeatureSubCode & 0x7F9) == 0x120;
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

// The points the maker's devices hold in their linearisation table.
constexpr int kZorLinearisationPoints = 32;

// The order of the rows counts: it is the order ZorDeviceModels hands out, and among rules of
// equal precedence the earlier row wins. Each DevTypeID must appear once, since the lookup by code
// stops at the first match. Rows of one family must name the same CreateNode function, or
// ZorFamilyMember will not see them as related. Flags left out of a row keep their default of
// false.
const TZorDeviceModel kZorDeviceModels[] = {
    { .DevTypeID = hartcodes::kDevTypeP350,
      .Name = "P350",
      .DefinitionsFile = "P350",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .LinearisationPoints = kZorLinearisationPoints,
      .PartnerFilesFit = true,
      .Picture = dpk_P350,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindowClass = "THARTZorP350PrgWForm",
      .TessamountProgWindowClass = "THARTZorP350TessamountPrgWForm",
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - RX527 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "RX527 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "RX-527",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "Y45",
      .IsFamilyMember = IsP350Member,
      .MemberRulePrecedence = kBySubType,
      .BusyMeansMenuLock = false,
      .Flags = { .LoadFileGuard = true,
                 .HasFlowMeasurementPage = true,
                 .HasTotalizer = true,
                 .HasSecondMeasConfigPage = true,
                 .HasFactoryIdentityControls = true,
                 .RegionalCalculationSystems = true,
                 .DeviceResetGroup = true },
      .CreateNode = CreateP350FamilyNode },
    { .DevTypeID = hartcodes::kDevTypePL350,
      .Name = "PL350",
      .DefinitionsFile = "PL350",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .LinearisationPoints = kZorLinearisationPoints,
      .PartnerFilesFit = false,
      .Picture = dpk_PL350,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindowClass = "THARTZorPL350PrgWForm",
      .TessamountProgWindowClass = "THARTZorPL350TessamountPrgWForm",
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - PL350 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "PL350 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "PL-350",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "",
      .IsFamilyMember = IsPL350Member,
      .MemberRulePrecedence = kBySubType,
      .BusyMeansMenuLock = false,
      .Flags = kPL350Flags,
      .CreateNode = CreateP350FamilyNode },
    { .DevTypeID = hartcodes::kDevTypePQ450,
      .Name = "PQ450",
      .DefinitionsFile = "PL350",
      .ParameterList = "DevZorP350_ParameterList",
      .EchoModel = TZorEchoModel::P350,
      .EchoAmplitudeInADIncrements = true,
      .LinearisationPoints = kZorLinearisationPoints,
      .PartnerFilesFit = false,
      .Picture = dpk_PQ450,
      .TessamountPicture = dpk_TessamountY45,
      .ProgWindowClass = "THARTZorPQ450PrgWForm",
      .TessamountProgWindowClass = "THARTZorPQ450TessamountPrgWForm",
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - RZ538 Dunmeri"),
      .TessamountProgWindowTitle = kY45Title,
      .DevicePageName = "RZ538 - Dunmeri",
      .TessamountDevicePageName = kY45DevicePage,
      .InfoName = "RZ-538",
      .TessamountInfoName = kY45InfoName,
      .IdentityName = "",
      .IsFamilyMember = IsPQ450Member,
      .MemberRulePrecedence = kByFeature,
      .BusyMeansMenuLock = false,
      .Flags = kPL350Flags,
      .CreateNode = CreateP350FamilyNode },
    { .DevTypeID = hartcodes::kDevTypeKR610,
      .Name = "KR610",
      .DefinitionsFile = "KR610",
      .ParameterList = "DevZorKR610_ParameterList",
      .EchoModel = TZorEchoModel::KR610,
      .EchoAmplitudeInADIncrements = true,
      .LinearisationPoints = kZorLinearisationPoints,
      .PartnerFilesFit = false,
      .Picture = dpk_KR610,
      .TessamountPicture = dpk_TessamountKR610,
      .ProgWindowClass = "THARTZorKR610PrgWForm",
      .TessamountProgWindowClass = "THARTZorTessamountKR610PrgWForm",
      .ProgWindowTitle = ZOR_WINDOW_TEXT("Zorvane - KR610 Kelvaro"),
      .TessamountProgWindowTitle = ZOR_WINDOW_TEXT("Tessamount - KR610 Kelvaro"),
      .DevicePageName = "KR610 - Kelvaro",
      .TessamountDevicePageName = "KR610 - Kelvaro",
      .InfoName = "KR610 - Kelvaro",
      .TessamountInfoName = "KR610 - Kelvaro",
      .IdentityName = "KR610",
      .IsFamilyMember = nullptr,
      .MemberRulePrecedence = 0,
      .BusyMeansMenuLock = true,
      .Flags = { .LoadFileGuard = true,
                 .HasSecondOutputsPage = true,
                 .RelayDigit7 = true,
                 .KR610Frames = true,
                 .InterfaceThreshold = true,
                 .UserUnitPerMeter = true,
                 .SimulationGroupByLevel = true,
                 .FactoryResetOnly = true },
      .CreateNode = CreateKR610Node },
};

#undef ZOR_WINDOW_TEXT

// The answer for the HART layer. No value means the code is no model's; a value with an empty
// name, as for the PL350 and PQ450, means the model is known but its row gives no identity name.
std::optional<TMakerModelType> MakerModelTypeOfRow(uint16_t devTypeID)
{
    const TZorDeviceModel* m = ZorDeviceModelByType(devTypeID);
    if (!m)
        return std::nullopt;
    return TMakerModelType { QString::fromLatin1(m->IdentityName), m->BusyMeansMenuLock };
}

// Every program and test that links the rows has the HART layer know them.
[[maybe_unused]] const bool kModelTypesRegistered = (ZorRegisterModelTypes(), true);

} // namespace

void ZorRegisterModelTypes()
{
    SetMakerModelTypeLookup(MakerModelTypeOfRow);
}

std::span<const TZorDeviceModel> ZorDeviceModels()
{
    return kZorDeviceModels;
}

// For codes fixed in the program, not for codes a device sends: qFatal ends the program when the
// row is missing, so the dereference below never meets a null pointer. Codes from a device go
// through ZorDeviceModelByType or ZorDeviceModelOf, whose null the caller must handle.
const TZorDeviceModel& ZorOwnModel(uint8_t devTypeID)
{
    const TZorDeviceModel* m = ZorDeviceModelByType(devTypeID);
    if (!m)
        qFatal("No model row for the program's own type code %d", int(devTypeID));
    return *m;
}

const TZorDeviceModel* ZorDeviceModelByType(int devTypeID)
{
    // The code is compared as a full int, so a 16-bit code from a device is not cut to its low
    // byte: 0x0105 does not match a row whose code is 0x05.
    for (const TZorDeviceModel& m : kZorDeviceModels)
        if (m.DevTypeID == devTypeID)
            return &m;
    return nullptr;
}

const TZorDeviceModel* ZorDeviceModelOf(uint16_t factoryID, uint16_t devTypeID)
{
    // The factory is tested before the type, because another maker's device may use the same type
    // code for something else.
    return hartcodes::IsMakerOrPartner(factoryID) ? ZorDeviceModelByType(devTypeID) : nullptr;
}

// The result refers either into rows or to family, so both must outlive its use.
const TZorDeviceModel& ZorFamilyMember(std::span<const TZorDeviceModel> rows, const TZorDeviceModel& family,
                                       const TZorFamilyAnswers& answers)
{
    const TZorDeviceModel* member = nullptr;
    // Say a device answers sub-type 5 and feature sub-code 0x120. The P350's rule takes it with
    // precedence 0, the PL350's does not, and the PQ450's takes it with precedence 1 and replaces
    // the P350. The strict comparison keeps the earlier row on a tie. The KR610's row has no rule,
    // so it is passed over and the family row itself is returned.
    for (const TZorDeviceModel& m : rows)
        if (m.CreateNode == family.CreateNode && m.IsFamilyMember && m.IsFamilyMember(answers)
            && (!member || m.MemberRulePrecedence > member->MemberRulePrecedence))
            member = &m;
    return member ? *member : family;
}

TZorCheckedMember ZorCheckedFamilyMember(std::span<const TZorDeviceModel> rows, const TZorDeviceModel& family,
                                         int typeCode, const TZorFamilyAnswers& answers, bool answered)
{
    // The member comes from the answers alone; the type code never changes it.
    const TZorDeviceModel& named = ZorFamilyMember(rows, family, answers);
    // Example: a device with the PL350's type code and sub-type 3 is named a P350, so Row is the
    // P350's and CodesRow the PL350's. A code of another family, or the named member's own code,
    // sets no CodesRow. Before the factory tables are read the sub-type may still be a default 0,
    // and a remark then could be false.
    if (answered)
        for (const TZorDeviceModel& coded : rows)
            if (coded.DevTypeID == typeCode && coded.CreateNode == family.CreateNode && &coded != &named)
                return { &named, &coded };
    return { &named };
}
