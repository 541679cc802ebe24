#pragma once
// Echo data of the maker's model transmitters (P350 family, KR610): the
// distance calibration of the first echo map (command 202), the pages of that
// map (command 144, wire table 4), the conversions between a sample index and
// a distance, and the info parameters shown beside the map.
#include "core/HARTUnitCodeTable.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

class TEchoInfoStorageHolder;
class TEchoMapInfoParameters;
class TEchoMapInfoParamItems;
class THARTValueConverter;

enum class TZorEchoModel { P350, KR610 };

// Unit text of a HART unit code, as the engine shows it.
using TZorUnitText = std::function<QString(uint8_t)>;

namespace zorecho {
using ::kUnitDB;
using ::kUnitMetre;
constexpr int kMapPageSamples = 80;
constexpr int kMapPageReplyBytes = 130;
// The KR610 sends the calibration without the P350's display multiplier.
constexpr int kCmd202ReplyBytesP350 = 26;
constexpr int kCmd202ReplyBytesKR610 = 22;
// Info parameters of the calibration.
constexpr int kTxRise = 2026, kSampleDistance = 2027, kSecondCorrection = 2028, kDistanceOffset = 2029,
              kDisplayMultiplier = 2030;
// A sample index that names no sample (what a 16-bit coarse distance holds then).
constexpr int kNoSample = 65535;
} // namespace zorecho

// Sample index and distance on echo map 0, in any length unit.
class IZorSampleDistance {
public:
    virtual ~IZorSampleDistance() = default;
    virtual double SampleIndexToDistance(int index, uint8_t unitCode) const = 0;
    // Nearest sample index, -1 when it cannot be computed.
    virtual int DistanceToSampleIndex(uint8_t unitCode, double distance) const = 0;
    // Samples a width spans, 0 when it cannot be computed.
    virtual int DistanceWidthToSampleCount(uint8_t unitCode, double width) const = 0;
    // false (aOut untouched) when the two units do not convert.
    virtual bool ConvertDistance(double value, uint8_t fromUnit, uint8_t toUnit, double& aOut) const = 0;
};

// Works on the echo storage of one engine; cheap to construct per call.
class TZorEchoPages : public IZorSampleDistance {
public:
    TZorEchoPages(TEchoInfoStorageHolder& storage, THARTValueConverter* converter, TZorEchoModel model);

    double SampleIndexToDistance(int index, uint8_t unitCode) const override;
    int DistanceToSampleIndex(uint8_t unitCode, double distance) const override;
    int DistanceWidthToSampleCount(uint8_t unitCode, double width) const override;
    bool ConvertDistance(double value, uint8_t fromUnit, uint8_t toUnit, double& aOut) const override;

    static int MinCmd202ReplyBytes(TZorEchoModel model);
    // d: reply data from the response code on, n bytes. The error/status pair
    // is the engine's business. False (nothing stored) for a short reply.
    bool DecodeCmd202(const uint8_t* d, int n) const;
    // The values a command 202 reply brings count as unknown until it comes;
    // the other calibration-group entries (the threshold descriptor's
    // mirror) keep what their own reads gave.
    void MarkCmd202ValuesUnknown() const;
    // One page of echo map 0. aPageCount is set on the first page only.
    bool DecodeLFEchoMapPage(const uint8_t* d, int n, const TZorUnitText& dim, int& aPageCount) const;
    void RecalcOneSampleDistance() const;
    // Every sample's distance from the calibration (only with a valid one).
    void RecalcEchoMap0Distances() const;
    // The P350's display multiplier of AD values: Trunc(P2030) when above 1, else 1.
    int DisplayMultiplier() const;
    // Highest AD value of echo map 0, -1 for an empty map.
    int MaxEchoMap0ADValue() const;

private:
    struct TCalibration {
        bool Present = false; // 2026 to 2029 all exist
        double TxRise = 0, SampleDistance = 0, Offset = 0;
        bool Valid = false; // 2026, 2027 and 2029 hold read values
    };
    TCalibration Calibration() const;
    bool Calibrated(TCalibration& cal) const;

    TEchoInfoStorageHolder& FStorage;
    THARTValueConverter* FConverter;
    TZorEchoModel FModel;
};

// The info-parameter list of a model engine, configured once at creation.
void ConfigureZorEchoInfoParams(TEchoMapInfoParameters& params, TZorEchoModel model);
// One name for one parameter: every entry of a parameter the model's built-in
// list holds takes the name its Parameters page shows (not the default
// entries' "Far block", "Treshold" or "Level Amplitude"); the others keep
// theirs. The engine's list is named so, and the viewer names a file's so.
void NameZorEchoInfoParams(TEchoMapInfoParamItems& items, TZorEchoModel model);

// The decimals each parameter of a model's built-in list is shown with
// (whole-number parameters 0): the info list writes a value as the pages do.
std::map<int, int> ZorEchoInfoParamDecimals(TZorEchoModel model);
// The device parameters of a model's info list that the device holds as
// integers (attribute 17: their decimal digits go on the wire as hexadecimal
// digits), in ascending order.
std::span<const int> ZorEchoInfoIntegerParams(TZorEchoModel model);
