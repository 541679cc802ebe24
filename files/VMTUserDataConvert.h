#pragma once
// The user's view of a linearisation table: source values as a distance or a
// level, output values as a volume or a free volume, each in a unit of the
// user's choice, and the conversions between them and the device's values
// through the maximum distance and the total tank volume.
#include "core/ParameterItemsPHV3.h"
#include "tables/VMTContainerV3.h"

#include <vector>

class TParameterHolderV3;
class THARTValueConverter;

namespace vmtpanel {
constexpr int ParamSourceKind = 700;  // 1 distance from the top, 2 level
constexpr int ParamOutputKind = 701;  // 1 volume, 2 free volume
constexpr int ParamSourceUnit = 702;  // unit code of the user's source column
constexpr int ParamOutputUnit = 703;  // unit code of the user's output column
constexpr int ParamMaxDist = 4;
constexpr int ParamTotalVolume = 47;
constexpr int ParamCalcMode = 40;     // digit D: 0 tank shape, 1 and 2 the table
constexpr TParamDigitSType CalcModeDigit = pdst_DigitD;
} // namespace vmtpanel

struct TVMTUnitPanelValues {
    int SourceKind = 0;
    int OutputKind = 0;
    int SourceUnitCode = 0;
    int OutputUnitCode = 0;
    double MaxDist = 0;
    int MaxDistUnitCode = 0;
    double TotalVolume = 0;
    int TotalVolumeUnitCode = 0;
};

// A status text the conversions give a point they could not convert.
bool IsVMTConversionStatus(const QString& status);

// P700 to P703 as whole numbers and P4, P47 as floats with their units; false
// when one of them is missing or of another type.
bool ReadVMTUnitPanelValues(const TParameterHolderV3* holder, TVMTUnitPanelValues& out);

// Why a calculation failed, for the user: the reason, the 1-based point it
// names (-1 none) and the column whose unit stood in the way (-1 none).
struct TVMTCalcOutcome {
    bool Ok = false;
    QString Reason;
    int Point = -1;
    int Column = -1; // a TVMTColumn
    // The points calculated, and those passed over (1-based) because their
    // user values are unknown: their device values stay as they are.
    int Calculated = 0;
    std::vector<int> Unknown;
};

// Each point's device values from its user values. A point whose value cannot
// be converted, or whose result is negative or whose kind is unknown, gets a
// status and is marked wrong; the others are converted. False when a value
// could not be converted, a kind is unknown or nothing could be done; with
// StopOnError the run ends after the first point that could not be converted.
bool CalcVMTDevDataFromUserData(TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                THARTValueConverter* converter, bool StopOnError, TVMTCalcOutcome* why = nullptr);
// The mirror: each point's user values from its device values.
bool CalcVMTUserDataFromDevData(TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                THARTValueConverter* converter, bool StopOnError);

// The device values the user values of every point stand for, the table left
// as it is; not Ok (with the reason) when a point cannot be calculated. With
// typedOnly only points whose user values were typed are calculated: the
// others give their device values as they are.
struct TVMTDevPair {
    double In = 0, Out = 0;
};
TVMTCalcOutcome VMTDevValuesOfUserValues(const TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                         THARTValueConverter* converter, std::vector<TVMTDevPair>& out,
                                         bool typedOnly = false);
// One point's user values from its device values (a point typed in device
// values); false, and the point untouched, when they cannot be calculated.
bool CalcVMTPointUserData(const TVMTableItems_V3* table, TVMTableItem_V3* point, const TVMTUnitPanelValues& values,
                          THARTValueConverter* converter);
// A point's device values are those its user values stand for.
bool VMTDevPairMatches(const TVMTDevPair& a, double in, double out);

// After a read of the table: the user's kinds (P700, P701) stay as chosen, only
// a kind outside 1 and 2 gets its default (source 2, output 1); the unit
// parameters (P702, P703) take the table's user units. Values written here are
// read values: they never count as changed by the user. False without the
// parameters.
bool ResetVMTPanelParamsFromTable(TParameterHolderV3* holder, const TVMTableItems_V3* table);

// A new unit code for a user column, converting its values when asked; false
// when a value could not be converted (that point keeps its value).
bool ChangeVMTUserColumnUnit(TVMTableItems_V3* table, TVMTColumn column, int unitCode, bool convertValues);
