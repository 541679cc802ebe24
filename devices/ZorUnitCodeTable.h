#pragma once
// The maker's manufacturer-specific units (240-249) and their conversions:
// the maker's default table, the table of the P350 family's and the KR610's
// programming windows, and the P350 family's conversion of its own units.
#include "core/MSpecUnitCodeTable.h"
#include "core/ValueConvert.h"

// The maker's default table: codes 240-246 under the maker's manufacturer code.
class TZorDefHMSUnitCodeTableOneDevice : public THMSUnitCodeTableOneDevice {
public:
    explicit TZorDefHMSUnitCodeTableOneDevice(QObject* owner = nullptr);

    // Replaces the units by the table kept with the programming windows of the
    // P350 family and the KR610 (240-246 and 249) for the given device type;
    // its caption names that type (ZorUnitTableCaption).
    void LoadProgrammingWindowTable(uint16_t aDevTypeID);
};

// The caption of a device type's unit table, as its document keeps it: the
// family of the type's model row ("P350 family specific units", "KR610
// specific units"), the type code for a type without a row.
QString ZorUnitTableCaption(uint16_t aDevTypeID);

// 245 "MLiters" and 246 "MGallons" through litres and gallons x 1e6; other
// codes as the table converts them (a temporary converter on aUnitCodeTable).
bool ConvertZorMillionVolumeUnits(TCustomUnitCodeTableComp* aUnitCodeTable, double aOValue, uint16_t aFrom,
                                  uint16_t aTo, double& aResult);

// Manufacturer-specific conversion of the P350 family's programming windows:
// 245 "MLiters" and 246 "MGallons" through litres and gallons x 1e6, and
// 120 "m/h" <-> 243 "ft/h" by their own factors. aUnitCodeTable is the window's table.
TCustomValueConvertEvent MakeZorP350ManufacturerSpecificValueConvert(TCustomUnitCodeTableComp* aUnitCodeTable);
