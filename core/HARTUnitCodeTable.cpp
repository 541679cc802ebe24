/*
 * Turns HART unit codes into texts, unit classes and list lines. The free functions read one
 * constant table and need no object. THARTUnitCodeTableComp uses the same table only while its
 * version is hVerType_V5, and can pass a code on to an attached manufacturer table. Text lookups
 * settle the reserved codes 250 to 253 before either table is read. A row of class
 * hvucType_ManufacturerSpecific gives only a provisional text, which the attached table may
 * replace.
 */
#include "core/HARTUnitCodeTable.h"

#include "core/MSpecUnitCodeTable.h"

#include <array>

namespace {

constexpr THARTValueUnitClassType P = hvucType_Pressure, VF = hvucType_VolumetricFlow, VE = hvucType_Velocity,
                                  TE = hvucType_Temperature, EP = hvucType_ElectronicPotencial,
                                  RE = hvucType_Resistance, MI = hvucType_Miscellaneous,
                                  EC = hvucType_ElectronicCurrent, VO = hvucType_Volume, LE = hvucType_Length,
                                  TI = hvucType_Time, VI = hvucType_Viscosity, MA = hvucType_Mass,
                                  MF = hvucType_MassFlow, EN = hvucType_Energy, MV = hvucType_MassPerVolume,
                                  MS = hvucType_ManufacturerSpecific;

// Rows are grouped mostly by class, not sorted by code (163 follows 37), so a search must scan,
// and filled lists show this same order. Keep the array size equal to the number of rows: too many
// fail to compile, too few leave blank rows at the end.
constexpr std::array<THARTUnitCodeTableOneItemType, 142> kRows{{
    {1, "", P}, {2, "", P}, {3, "ftH2O", P}, {4, "mmH2O", P}, {5, "Hgmm", P}, {6, "psi", P}, {7, "Bar", P},
    {8, "mBar", P}, {9, "", P}, {10, "", P}, {11, "Pa", P}, {12, "kPa", P}, {13, "", P}, {14, "", P},
    {15, "cuft/min", VF}, {16, "gal/min", VF}, {17, "liter/min", VF}, {18, "gal/min", VF}, {19, "cum/hour", VF},
    {20, "ft/s", VE}, {21, "m/s", VE},
    {22, "gal/s", VF}, {23, "", VF}, {24, "liter/s", VF}, {25, "", VF}, {26, "cuft/sec", VF}, {27, "cuft/day", VF},
    {28, "CuMt/sec", VF}, {29, "CuMt/day", VF}, {30, "gal/hour", VF}, {31, "gal/day", VF},
    {32, "degC", TE}, {33, "degF", TE}, {34, "degR", TE}, {35, "gradK", TE},
    {36, "mV", EP},
    {37, "Ohm", RE}, {163, "kOhm", RE},
    {38, "Hz", MI},
    {39, "mA", EC},
    {40, "gal", VO}, {41, "liter", VO}, {42, "ImpGal", VO}, {43, "CuMt", VO},
    {44, "ft", LE}, {45, "m", LE},
    {46, "bbl", VO},
    {47, "inch", LE}, {48, "cm", LE}, {49, "mm", LE},
    {50, "min", TI}, {51, "sec", TI}, {52, "hour", TI}, {53, "day", TI},
    {54, "cSt", VI}, {55, "cP", VI},
    {56, "", MI}, {57, "%", MI},
    {58, "V", EP},
    {59, "pH", MI}, {66, "mSiemen", MI}, {67, "uSiemen", MI},
    {60, "gram", MA}, {61, "kg", MA}, {62, "t", MA}, {63, "lb", MA}, {64, "t", MA}, {65, "t", MA},
    {125, "ounce", MA},
    {70, "", MF}, {71, "", MF}, {72, "", MF}, {73, "", MF}, {74, "", MF}, {75, "", MF}, {76, "", MF},
    {77, "t/min", MF}, {78, "t/hour", MF}, {79, "t/day", MF}, {80, "lb/sec", MF}, {81, "lb/min", MF},
    {82, "lb/hour", MF}, {83, "lb/day", MF}, {84, "t/min", MF}, {85, "t/hour", MF}, {86, "t/day", MF},
    {87, "t/hour", MF}, {88, "t/day", MF},
    {89, "", EN},
    {90, "", MV}, {91, "g/cucm", MV}, {92, "kg/cum", MV}, {93, "lb/gal", MV}, {94, "lb/cuft", MV},
    {95, "g/ml", MV}, {96, "kg/l", MV}, {97, "g/l", MV}, {98, "lb/cuinch", MV}, {99, "", MV}, {100, "", MV},
    {101, "", MI},
    {102, "", MV}, {103, "", MV}, {104, "", MV},
    {105, "", MI}, {106, "", MI}, {107, "", MI}, {108, "", MI}, {109, "", MI},
    {110, "", VO}, {111, "", VO}, {112, "cuft", VO}, {113, "", VO}, {124, "bbl liq", VO},
    {120, "m/h", VE},
    {130, "", VF}, {131, "", VF}, {132, "", VF}, {133, "", VF}, {134, "", VF}, {135, "", VF}, {136, "", VF},
    {137, "", VF}, {138, "liter/hour", VF},
    {139, "ppm", MI}, {143, "\xC2\xB0", MI}, {150, "", MI}, {151, "", MI}, {152, "", MI}, {153, "", MI},
    {160, "", MI},
    {235, "", VF},
    {236, "hL", VO},
    {237, "", P}, {238, "InH2O", P}, {239, "mmH2O", P},
    {240, "liter/day", MS}, {241, "", MS}, {242, "ms", MS}, {243, "ft/h", MS}, {244, "dB", MS}, {245, "m/s2", MS},
}};

QString RowText(const THARTUnitCodeTableOneItemType& row)
{
    // The text is UTF-8: the two bytes in the row of code 143 become one character.
    return QString::fromUtf8(row.UnitStr);
}

} // namespace

std::span<const THARTUnitCodeTableOneItemType> HARTUnitCodeTableRows()
{
    // The span views the constant table, so it stays valid for the whole run and nothing is
    // copied.
    return kRows;
}

// Returns a pointer into the constant table, which the caller must not free, or null for a code
// without a row.
const THARTUnitCodeTableOneItemType* FindHARTUnitCodeRow(uint16_t aUnitCode)
{
    for (const auto& row : kRows)
        if (row.UnitCode == aUnitCode)
            return &row;
    return nullptr;
}

// The result tells whether the text is final, not whether one was found. Code 39 gives "mA" and
// true; code 242 gives "ms" but false, because its row is manufacturer specific. A code without a
// row gives false and leaves aUnitStr as it was.
bool HARTUnitTextByCode(uint16_t aUnitCode, QString& aUnitStr)
{
    if (THARTUnitCodeTableComp::GetReservedUnitStr(aUnitCode, aUnitStr))
        return true;
    const auto* row = FindHARTUnitCodeRow(aUnitCode);
    if (!row)
        return false;
    aUnitStr = RowText(*row);
    return row->UnitClassType != hvucType_ManufacturerSpecific;
}

QString HARTUnitTextByCode(uint16_t aUnitCode)
{
    QString text;
    // The result is ignored on purpose, so a provisional text such as "ms" for 242 is still
    // returned; an unknown code gives an empty string.
    HARTUnitTextByCode(aUnitCode, text);
    return text;
}

// Prefers the table's name and falls back to the caller's text when there is none. Code 250, for
// example, is reserved with an empty text, so aUnitStr is shown.
QString HARTUnitShownName(const QString& aUnitStr, uint16_t aUnitCode)
{
    if (aUnitCode != 0)
        if (const QString named = HARTUnitTextByCode(aUnitCode); !named.isEmpty())
            return named;
    return aUnitStr;
}

// With "mA", code 39 and separator '=', the line is "mA=39" in caption-value mode and "mA(Code:
// 39)" otherwise, where the separator is not used.
QString UnitCodeListLine(const QString& aUnitStr, uint16_t aUnitCode, bool aCaptionValueModeOn,
                         QChar aCaptionValueSeparator)
{
    if (aCaptionValueModeOn)
        return aUnitStr + aCaptionValueSeparator + QString::number(aUnitCode);
    return aUnitStr + QStringLiteral("(Code: ") + QString::number(aUnitCode) + QLatin1Char(')');
}

THARTValueUnitClassType HARTUnitClassByCode(uint16_t aUnitCode)
{
    // Reserved codes get no special treatment here: 250 to 253 have no row and so give
    // hvucType_Unknow.
    const auto* row = FindHARTUnitCodeRow(aUnitCode);
    return row ? row->UnitClassType : hvucType_Unknow;
}

// ---- TCustomUnitCodeTableComp

QString TCustomUnitCodeTableComp::GetUnitStrByUnitCode(uint16_t aUnitCode) const
{
    QString text;
    GetUnitStrByUnitCode(aUnitCode, text);
    return text;
}

// This form drops the manufacturer and device type and answers by code alone.
bool TCustomUnitCodeTableComp::GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t, uint16_t, QString& aUnitStr) const
{
    return GetUnitStrByUnitCode(aUnitCode, aUnitStr);
}

QString TCustomUnitCodeTableComp::GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                                       uint16_t aDevTypeID) const
{
    QString text;
    GetUnitStrByUnitCode(aUnitCode, aDevManufactoryID, aDevTypeID, text);
    return text;
}

bool TCustomUnitCodeTableComp::GetAndFillUnitCodeListTo(QStringList* aStrings) const
{
    // Caption-value lines with '=', manufacturer units included, and no clearing: the lines are
    // added after what the list already holds.
    return GetAndFillUnitCodeListTo(aStrings, true, QLatin1Char('='), true, false);
}

// ---- THARTUnitCodeTableComp

THARTUnitCodeTableComp::THARTUnitCodeTableComp(QObject* owner)
    : TCustomUnitCodeTableComp(owner)
{
}

THARTUnitCodeTableComp::~THARTUnitCodeTableComp()
{
    // Only the link is dropped; the attached table is not deleted here.
    SetManufacturerSpecificUnitCodeTable(nullptr);
}

THMSBaseUnitCodeTable* THARTUnitCodeTableComp::ManufacturerSpecificUnitCodeTable() const
{
    // The cast relies on the setter, which accepts nothing but a THMSBaseUnitCodeTable.
    return static_cast<THMSBaseUnitCodeTable*>(FMSpecificUnitCodeTable.data());
}

// Neither the old nor the new table is deleted, so their lifetime is managed by others. Null
// detaches.
void THARTUnitCodeTableComp::SetManufacturerSpecificUnitCodeTable(THMSBaseUnitCodeTable* value)
{
    FMSpecificUnitCodeTable = value;
}

bool THARTUnitCodeTableComp::AssignTo(TPersistent* dest) const
{
    // Only the HART version is carried over here, not the link to the manufacturer table. The base
    // class then does its part and decides the result, also for a target of another type.
    if (auto* table = dynamic_cast<THARTUnitCodeTableComp*>(dest))
        table->SetHARTVersion(FHARTVersionType);
    return TCustomUnitCodeTableComp::AssignTo(dest);
}

// True means the code is settled and no table need be asked, even though 250 and 251 yield an
// empty text.
bool THARTUnitCodeTableComp::GetReservedUnitStr(uint16_t aUnitCode, QString& aUnitStr)
{
    switch (aUnitCode) {
    case 250:
    case 251:
        aUnitStr.clear();
        return true;
    case 252:
        aUnitStr = QStringLiteral("Unknown");
        return true;
    case 253:
        aUnitStr = QStringLiteral("Special");
        return true;
    default:
        return false;
    }
}

// The one search order behind both text lookups, which differ only in how askTable queries the
// attached table. Being a template defined in this source file, it can be used only from here.
template <class FAsk>
bool THARTUnitCodeTableComp::LookupUnitStr(uint16_t aUnitCode, QString& aUnitStr, FAsk askTable) const
{
    if (GetReservedUnitStr(aUnitCode, aUnitStr))
        return true;
    // Under other versions the built-in rows are skipped, which leaves the reserved codes and the
    // attached table.
    const THARTUnitCodeTableOneItemType* row =
        FHARTVersionType == hVerType_V5 ? FindHARTUnitCodeRow(aUnitCode) : nullptr;
    if (row) {
        // The text is set before the class is tested, so a manufacturer-specific row leaves a
        // fallback. With V5, code 242 and no attached table, aUnitStr is "ms" and the result is
        // false.
        aUnitStr = RowText(*row);
        if (row->UnitClassType != hvucType_ManufacturerSpecific)
            return true;
    }
    THMSBaseUnitCodeTable* table = ManufacturerSpecificUnitCodeTable();
    return table ? askTable(table) : false;
}

bool THARTUnitCodeTableComp::GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const
{
    return LookupUnitStr(aUnitCode, aUnitStr, [&](THMSBaseUnitCodeTable* t) {
        return t->GetUnitStrByUnitCode(aUnitCode, aUnitStr);
    });
}

bool THARTUnitCodeTableComp::GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                                  uint16_t aDevTypeID, QString& aUnitStr) const
{
    return LookupUnitStr(aUnitCode, aUnitStr, [&](THMSBaseUnitCodeTable* t) {
        // Same search as above, but the attached table also gets the manufacturer and device type
        // to choose by.
        return t->GetUnitStrByUnitCode(aUnitCode, aDevManufactoryID, aDevTypeID, aUnitStr);
    });
}

THARTValueUnitClassType THARTUnitCodeTableComp::GetUnitClassTypeByUnitCodeATEnumerationType(uint16_t aUnitCode) const
{
    THARTValueUnitClassType result =
        FHARTVersionType == hVerType_V5 ? HARTUnitClassByCode(aUnitCode) : hvucType_Unknow;
    // The attached table is asked only while the class is unknown. Under V5, codes 240 to 245
    // therefore answer hvucType_ManufacturerSpecific without it.
    if (result == hvucType_Unknow) {
        if (THMSBaseUnitCodeTable* table = ManufacturerSpecificUnitCodeTable())
            if (const THMSUnitCodeTItem* item = table->FindItemByUnitCode(aUnitCode))
                result = item->UnitClassType();
    }
    return result;
}

int THARTUnitCodeTableComp::GetUnitClassTypeByUnitCode(uint16_t aUnitCode) const
{
    return GetUnitClassTypeByUnitCodeATEnumerationType(aUnitCode);
}

bool THARTUnitCodeTableComp::GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                                      QChar aCaptionValueSeparator, bool aIncludeMFSUnits,
                                                      bool aClearItemsBeforeFill) const
{
    if (!aStrings)
        return false;
    if (aClearItemsBeforeFill)
        aStrings->clear();
    // Built-in rows come first and the attached table's units follow, so the order of these two
    // steps is the order in the list.
    if (FHARTVersionType == hVerType_V5)
        for (const auto& row : kRows)
            aStrings->append(UnitCodeListLine(RowText(row), row.UnitCode, aCaptionValueModeOn,
                                              aCaptionValueSeparator));
    if (aIncludeMFSUnits)
        if (THMSBaseUnitCodeTable* table = ManufacturerSpecificUnitCodeTable())
            table->GetAndFillUnitCodeListTo(aStrings, aCaptionValueModeOn, aCaptionValueSeparator, false);
    // Tells whether the list holds anything at all: without clearing, earlier entries make this
    // true even if nothing was added.
    return !aStrings->isEmpty();
}
