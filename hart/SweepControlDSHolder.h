/*
 * Pairs a device-side record of 16 sweep settings with a user-side record of the same settings.
 * Both store each setting as a double in an array indexed by TUSwChangedType, so comparing and
 * copying are loops over ids, while some typed getters cast single entries back to integers. The
 * holder also carries data with no user counterpart, such as status, window distances, sampling
 * offsets and the update time. Values can be copied to the user side, compared as a set of changed
 * ids, and copied back one by one or all together.
 */
#pragma once
// The sweep control settings of an echo-processing device: the device's side
// as last read with command 202 and the user's wanted values, which of the 16
// settings differ, and copies between the two sides.
#include "core/BasePropertyHolders.h"
#include "core/DelphiTypes.h"
#include "hart/HARTTypes.h"

#include <array>
#include <memory>

// The numbers are indexes into TSweepValues and bit positions in TUSwChangedTypes, so they must
// stay contiguous from 0 and below kUSwSettingCount. The Long entries 2 to 8 have Short
// counterparts 9 to 15 in the same order, each 7 higher.
enum TUSwChangedType : uint8_t {
    tUSwC_Frequency = 0,
    tUSC_AverageNumber = 1,
    tUSwC_LongSweepLengthInMSec = 2,
    tUSwC_LongWindowPosInSampleCount = 3,
    tUSwC_LongEOSweepDampingInUSec = 4,
    tUSwC_LongDrivePulseCount = 5,
    tUSwC_LongDeplPulseCount = 6,
    tUSwC_LongSweepEnergyInPercent = 7,
    tUSwC_LongFixGain = 8,
    tUSwC_ShortSweepLengthInMSec = 9,
    tUSwC_ShortWindowPosInSampleCount = 10,
    tUSwC_ShortEOSweepDampingInUSec = 11,
    tUSwC_ShortDrivePulseCount = 12,
    tUSwC_ShortDeplPulseCount = 13,
    tUSwC_ShortSweepEnergyInPercent = 14,
    tUSwC_ShortFixGain = 15,
};
// Must match the enum; raising it past 16 also needs a wider TUSwChangedTypes.
constexpr int kUSwSettingCount = 16;
// A set of TUSwChangedType, one bit per member.
using TUSwChangedTypes = uint16_t;
// Setting 3 gives 1u << 3 = 8, and setting 15 gives 32768, the highest bit that fits in 16 bits.
constexpr TUSwChangedTypes USwBit(TUSwChangedType t) { return TUSwChangedTypes(1u << t); }

// The 16 values by setting; each holds what its typed property holds
// (integers and bytes exactly, the millisecond and microsecond values as doubles).
using TSweepValues = std::array<double, kUSwSettingCount>;

class TUserSweepControlDataSettings : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TUserSweepControlDataSettings(QObject* owner = nullptr);

    bool EditModeEnabled() const { return FEditModeEnabled; }
    void SetEditModeEnabled(bool v) { SetField(FEditModeEnabled, v); }
    // The id must be below 16, as it indexes the array directly.
    double Value(TUSwChangedType id) const { return FValues[id]; }
    void SetValue(TUSwChangedType id, double v);

    // The cast cuts off any fraction, and the stored value must fit the target type: 0 to
    // 4294967295 here, 0 to 255 for AverageNumber.
    uint32_t FrequencyInHz() const { return uint32_t(FValues[tUSwC_Frequency]); }
    uint8_t AverageNumber() const { return uint8_t(FValues[tUSC_AverageNumber]); }
    double LongSweepLengthInMSec() const { return FValues[tUSwC_LongSweepLengthInMSec]; }
    uint32_t LongWindowPosInSampleCount() const { return uint32_t(FValues[tUSwC_LongWindowPosInSampleCount]); }

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    // Not touched by Init, but copied by AssignTo.
    bool FEditModeEnabled = false;
    TSweepValues FValues {};
};

class TSweepControlDataSettingsHolder : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TSweepControlDataSettingsHolder(QObject* owner = nullptr);
    ~TSweepControlDataSettingsHolder() override;

    THART_ERRSTAT ErrorAndStatusBits() const { return FErrorAndStatusBits; }
    void SetErrorAndStatusBits(THART_ERRSTAT v);
    uint8_t SensorIndex() const { return FSensorIndex; }
    void SetSensorIndex(uint8_t v) { SetField(FSensorIndex, v); }
    double Value(TUSwChangedType id) const { return FValues[id]; }
    void SetValue(TUSwChangedType id, double v);

    uint32_t FrequencyInHz() const { return uint32_t(FValues[tUSwC_Frequency]); }
    uint8_t AverageNumber() const { return uint8_t(FValues[tUSC_AverageNumber]); }
    uint32_t LongWindowPosInSampleCount() const { return uint32_t(FValues[tUSwC_LongWindowPosInSampleCount]); }
    uint32_t ShortWindowPosInSampleCount() const { return uint32_t(FValues[tUSwC_ShortWindowPosInSampleCount]); }

    // Window positions as distances (from echo maps 1 and 2).
    double LongWindowPosInDistance() const { return FLongWindowPosInDistance; }
    uint8_t LongWindowDistanceUnitCode() const { return FLongWindowDistanceUnitCode; }
    bool LongWindowPosDistanceValueValid() const { return FLongWindowPosDistanceValueValid; }
    // Sets the distance apart from the window position in samples, which is an entry of its own in
    // the array; neither is computed from the other here.
    void SetLongWindowDistance(double dist, uint8_t unitCode, bool valid);
    double ShortWindowPosInDistance() const { return FShortWindowPosInDistance; }
    uint8_t ShortWindowDistanceUnitCode() const { return FShortWindowDistanceUnitCode; }
    bool ShortWindowPosDistanceValueValid() const { return FShortWindowPosDistanceValueValid; }
    void SetShortWindowDistance(double dist, uint8_t unitCode, bool valid);

    double LongSamplingOffsetInUSec() const { return FLongSamplingOffseInUSec; }
    void SetLongSamplingOffsetInUSec(double v) { SetField(FLongSamplingOffseInUSec, v); }
    double ShortSamplingOffsetInUSec() const { return FShortSamplingOffsetInUSec; }
    void SetShortSamplingOffsetInUSec(double v) { SetField(FShortSamplingOffsetInUSec, v); }
    TDateTime LastUpdateTime() const { return FLastUpdateTime; }
    bool UplDwlChecked() const { return FUplDwnChecked; }
    void SetUplDwlChecked(bool v) { SetField(FUplDwnChecked, v); }

    // The holder keeps ownership; the pointer stays the same for the holder's lifetime, as later
    // assignments copy into the existing object.
    TUserSweepControlDataSettings* UserSweepControlSettings() const { return FUserSettings.get(); }
    void SetUserSweepControlSettings(const TUserSweepControlDataSettings* v) { FUserSettings->Assign(v); }

    bool IsThisUserSettingsChanged(int aUserSettingsID) const;
    // Compares all 16 settings again on each call; nothing is cached.
    bool IsAnyUserSettingsChanged() const { return GetChangedUserSettingsList() != 0; }
    TUSwChangedTypes GetChangedUserSettingsList() const;
    void SetSelectedUserSettingsToDev(int aUserSettingsID);
    void SetAllUserSettingsToDev();
    void SetSelectedDevSettingsToUser(int aUserSettingsID);
    void SetAllDevSettingsToUser();

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void DoEndUpdate() override;

private:
    THART_ERRSTAT FErrorAndStatusBits;
    uint8_t FSensorIndex = 0;
    TSweepValues FValues {};
    double FLongWindowPosInDistance = 0;
    uint8_t FLongWindowDistanceUnitCode = 0;
    bool FLongWindowPosDistanceValueValid = false;
    double FShortWindowPosInDistance = 0;
    uint8_t FShortWindowDistanceUnitCode = 0;
    bool FShortWindowPosDistanceValueValid = false;
    double FLongSamplingOffseInUSec = 0;
    double FShortSamplingOffsetInUSec = 0;
    // Written by DoEndUpdate, and by AssignTo from another holder; there is no setter.
    TDateTime FLastUpdateTime = 0;
    bool FUplDwnChecked = true;
    std::unique_ptr<TUserSweepControlDataSettings> FUserSettings;
};
