#pragma once
// The check a linearisation table must pass before it is sent to the device,
// for both table generations, and the texts a host shows for its codes.
#include <QString>
#include <vector>

class TVMTHolder;
class TVMTableItems_V3;

namespace vmtcheck {
constexpr int NoTable = -255;
constexpr int Empty = 255;          // nothing to send; the host says nothing
constexpr int SourceNotRising = 1;
constexpr int OutputNotRising = 2;
constexpr int PointWrong = 3;       // a point whose values could not be converted
constexpr int NotCalculated = 4;    // the device values do not stand for the values typed
// What the device refuses or takes otherwise than meant:
constexpr int TooFewPoints = 5;     // it reports a table of fewer than 2 points as an error
constexpr int TooManyPoints = 6;    // it holds no more than its maximum
constexpr int EndPair = 7;          // it takes (0, 0) for the end of its table
constexpr int NotDeviceUnit = 8;    // a point's device value is in another unit than the device's table, or
                                    // in a file's while the device's table units are not known
constexpr int kDeviceMinPoints = 2;
} // namespace vmtcheck

struct TVMTCheckPoint {
    int Row = 0; // 1-based row of the point in its table, the number the check blames
    double Source = 0;
    double Output = 0;
    bool Wrong = false;
    bool Unknown = false; // device values not worked out of the values typed
};

// The check over the points in order. ErrorHely is the blamed point's Row, -1
// when none. maxPoints: the most the device holds, -1 without a limit.
bool CheckVMTPoints(const std::vector<TVMTCheckPoint>& points, bool LehetNullaKetOutElem, int& ErrorCode,
                    int& ErrorHely, int maxPoints = -1);
// The filled (valid) points of a table, wherever they stand in it.
bool CheckVMTTable(const TVMTHolder* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely);
// Device values; a point marked wrong by a conversion refuses the table.
bool CheckVMTTable(const TVMTableItems_V3* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely);

// The host's message for a failed check; empty for a pass and for an empty table.
QString VMTCheckErrorText(int ErrorCode, int ErrorHely);

// The blamed point and the one before it as the user sees them: the values
// of the device columns or, with userValues, of the user columns, with their
// units, and which way they must go. A source kind 1 (distance from the top)
// and an output kind 2 (free volume) fall where the device's values rise.
// Empty for a pass and for an empty table.
QString VMTCheckDetailText(const TVMTableItems_V3* table, int ErrorCode, int ErrorHely, bool userValues,
                           int sourceKind = 2, int outputKind = 1);
