#include "devices/ZorUnitCodeTable.h"

#include "core/HARTDeviceCodes.h"
#include "devices/DeviceModels.h"

#include <QPointer>

#include <algorithm>

// ---- TZorDefHMSUnitCodeTableOneDevice

TZorDefHMSUnitCodeTableOneDevice::TZorDefHMSUnitCodeTableOneDevice(QObject* owner)
    : THMSUnitCodeTableOneDevice(owner)
{
    THMSUnitCodeTableItem* table = UnitCodeTable();
    THMSUnitCodeTItems* items = table->TableItems();
    if (items->Count() != 0)
        return;
    table->SetDevManufactoryID(hartcodes::kMakerManufacturerCode);
    items->Clear();
    static const struct {
        uint16_t code;
        const char* text;
    } kDefaults[] = {{240, "liter/day"}, {241, "kg/m3"}, {242, "msec"}, {243, "ft/hour"},
                     {244, "dB"},        {245, "m/s2"},  {246, "ft/s2"}};
    for (const auto& d : kDefaults)
        items->AddNew(d.code, QString::fromLatin1(d.text), QString(), QString());
}

void TZorDefHMSUnitCodeTableOneDevice::LoadProgrammingWindowTable(uint16_t aDevTypeID)
{
    THMSUnitCodeTableItem temp;
    temp.SetDevManufactoryID(hartcodes::kMakerManufacturerCode);
    temp.SetDevTypeID(aDevTypeID);
    temp.SetCaption(ZorUnitTableCaption(aDevTypeID));
    THMSUnitCodeTItems* items = temp.TableItems();
    items->SetMaxItemsNum(10);
    items->SetDuplicates(dupIgnore);
    static const struct {
        uint16_t code;
        const char* text;
        const char* longName;
    } kUnits[] = {{240, "liter/day", ""},  {241, "kg/m3", ""},
                  {242, "msec", ""},       {243, "ft/hour", ""},
                  {244, "dB", ""},         {245, "MLiters", "million liters"},
                  {246, "MGallons", "million gallons"}, {249, "unit", ""}};
    for (const auto& u : kUnits)
        items->AddNew(u.code, QString::fromLatin1(u.text), QString::fromLatin1(u.longName), QString());
    UnitCodeTable()->Assign(&temp);
}

QString ZorUnitTableCaption(uint16_t aDevTypeID)
{
    const TZorDeviceModel* row = ZorDeviceModelByType(aDevTypeID);
    if (!row)
        return QStringLiteral("Device type %1 specific units").arg(aDevTypeID);
    // The type codes of a family are the family's, not a member's: the table
    // is named after the family's first row.
    const auto rows = ZorDeviceModels();
    const auto sameFamily = [row](const TZorDeviceModel& m) { return m.CreateNode == row->CreateNode; };
    const TZorDeviceModel& first = *std::find_if(rows.begin(), rows.end(), sameFamily);
    const bool family = std::count_if(rows.begin(), rows.end(), sameFamily) > 1;
    return QString::fromLatin1(first.Name) + (family ? QStringLiteral(" family specific units") : QStringLiteral(" specific units"));
}

// ---- manufacturer-specific conversions of the maker's device models

namespace {

constexpr uint16_t kLiter = 41, kGallon = 40, kMLiters = 245, kMGallons = 246;
constexpr uint16_t kMeterPerHour = 120, kFeetPerHour = 243;
constexpr double kMillion = 1000000;

} // namespace

bool ConvertZorMillionVolumeUnits(TCustomUnitCodeTableComp* aUnitCodeTable, double aOValue, uint16_t aFrom,
                                  uint16_t aTo, double& aResult)
{
    if (!aUnitCodeTable)
        return false;
    THARTValueConverter temp;
    temp.SetUnitCodeTable(aUnitCodeTable);
    double value = aOValue;
    uint16_t from = aFrom;
    if (from == kMLiters || from == kMGallons) {
        value *= kMillion;
        from = from == kMLiters ? kLiter : kGallon;
    }
    uint16_t to = aTo;
    if (to == kMLiters || to == kMGallons)
        to = to == kMLiters ? kLiter : kGallon;
    double converted = 0;
    if (!temp.ConvertValueByUnitCode(value, from, to, converted))
        return false;
    aResult = to != aTo ? converted / kMillion : converted;
    return true;
}

TCustomValueConvertEvent MakeZorP350ManufacturerSpecificValueConvert(TCustomUnitCodeTableComp* aUnitCodeTable)
{
    QPointer<TCustomUnitCodeTableComp> tablePtr(aUnitCodeTable);
    return [tablePtr](TObject*, double aOValue, uint16_t aFrom, uint16_t aTo, double& aResult, bool& aOk) {
        if (aFrom == kMeterPerHour || aFrom == kFeetPerHour) {
            if (aTo != kMeterPerHour && aTo != kFeetPerHour)
                return;
            aResult = aFrom == aTo ? aOValue : aOValue * (aFrom == kMeterPerHour ? 3.280839895 : 0.3048037064);
            aOk = true;
            return;
        }
        if (ConvertZorMillionVolumeUnits(tablePtr.data(), aOValue, aFrom, aTo, aResult))
            aOk = true;
    };
}
