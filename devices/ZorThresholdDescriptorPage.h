#pragma once
// The threshold-curve descriptor as one page of wire table 12 (read with
// command 144, written with 145): 95 bytes, every multi-byte field
// little-endian. Page 0 carries the user set, page 1 the calibration set.
// Also the mirror of the descriptor into the echo-map info parameters.
#include "devices/ZorEchoPages.h"

#include <QString>
#include <array>
#include <cstdint>

class TBaseThresholdCurveDescriptorSettings;
class TEchoInfoStorageHolder;
class TEchoMapInfoParamItems;
class TThresholdSettingsItem;
class TTHSettingsType;

namespace zordescriptor {
constexpr uint8_t kTable = 12;
constexpr int kPageDataBytes = 95;
// Status bytes, error/status pair, table and page index, then the page.
constexpr int kReadReplyBytes = 8 + kPageDataBytes;
constexpr double kDefaultMultipliers[4] = { 1.0, 2.111, 4.4, 8.927 };
// A multiplier above its default by more than this is no multiplier.
constexpr double kMultiplierSpan = 20.0;
// Distances and widths the device can take, in metres.
constexpr double kMinMetres = -10.0;
constexpr double kMaxMetres = 250.0;
constexpr int kMaxLevel = 4095;
constexpr int kFirstMaskID = 4;
constexpr int kMaskCount = 4;
constexpr int kMainCount = 3;
} // namespace zordescriptor

using TZorDescriptorPage = std::array<uint8_t, zordescriptor::kPageDataBytes>;

// What the descriptor works with besides itself.
struct TZorDescriptorContext {
    TBaseThresholdCurveDescriptorSettings* Descriptor = nullptr;
    TEchoInfoStorageHolder* Storage = nullptr;
    const IZorSampleDistance* Conversions = nullptr;
    TZorUnitText UnitText;
};

enum class TZorDescriptorWriteResult {
    Ok,
    NoDescriptor,
    NoSuchPage,
    MultiplierOutOfRange, // not above 0, or above its default + 20
    DistanceOutOfRange,   // outside -10 m .. 250 m, or no number
    WidthOutOfRange,
    LevelOutOfRange,      // the device level would leave 0 .. 4095
    UnitNotConvertible,   // a point's distance unit does not convert to the page's
};

// Why a page cannot be written, naming the multiplier (1-4) or point ID.
struct TZorDescriptorWriteCheck {
    TZorDescriptorWriteResult Result = TZorDescriptorWriteResult::Ok;
    int Multiplier = 0;
    int PointID = 0;
    bool Ok() const { return Result == TZorDescriptorWriteResult::Ok; }
    QString Text() const;
};

// The displayed level of a device level: Trunc(gain × raw + offset) within
// 0 .. 4095, 0 when it is no number.
uint16_t ZorDisplayedThresholdLevel(double gain, double raw, double offset);
bool ZorMultiplierInRange(int index, double multiplier);
// The device level Send writes for a point shown at aLevel: a level left as
// read goes back as the device sent it, any other as Trunc((level - offset) /
// gain). False when that is no device level (0 .. 4095).
bool ZorDeviceThresholdLevel(const TThresholdSettingsItem& point, double aLevel, double gain, double offset,
                             uint16_t& raw);
// The level a point of the user set shows after Send and a read, for a level
// typed now: the device level through the gain and offset there and back.
// False (aHeld untouched) when the device cannot hold it.
bool ZorThresholdLevelTheDeviceHolds(const TBaseThresholdCurveDescriptorSettings& descriptor,
                                     const TThresholdSettingsItem& point, double aLevel, uint16_t& aHeld);

// d: the command 144 reply from the response code on, n bytes. False (the
// descriptor unchanged) for a short reply; true for a page it does not know.
bool DecodeZorDescriptorPage(const uint8_t* d, int n, const TZorDescriptorContext& ctx);
// The page to send; nothing is replaced or clamped: a value the device cannot
// take refuses the whole page.
TZorDescriptorWriteCheck EncodeZorDescriptorPage(const TBaseThresholdCurveDescriptorSettings* descriptor, int page,
                                                 const IZorSampleDistance& conversions, TZorDescriptorPage& aOut);
// The device took page `page`: its points count as sent.
void AcknowledgeZorDescriptorPage(const TZorDescriptorContext& ctx, int page);

// Coarse sample distance and width of a point from its distance and width,
// as drawn; a point that is not modified keeps its stored values.
struct TZorCoarse {
    int Dist = zorecho::kNoSample;
    int Width = 0;
};
TZorCoarse ZorCoarseOf(const TThresholdSettingsItem& point, bool mask, const IZorSampleDistance& conversions);

// Info parameters 3000 to 3056 (not 3014), captions as the device tools name them.
void AddZorDescriptorMirrorInfoParams(TEchoMapInfoParamItems& items);
void CopyZorDescriptorToEchoInfoParams(const TBaseThresholdCurveDescriptorSettings& descriptor,
                                       TEchoMapInfoParamItems& items, bool withCalSet);
