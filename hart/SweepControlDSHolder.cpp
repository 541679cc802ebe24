/*
 * Keeps two sets of 16 sweep values, the device's in the holder and the user's wanted ones in an
 * object it owns, and moves values between them. Writes by setting id go through SetValue, which
 * drops ids outside the table. The copy methods work one setting at a time, and the variants for
 * all settings wrap that in an update bracket on the side being written. Differences are worked
 * out on demand from the two arrays, so no changed flags have to be kept in step.
 */
#include "hart/SweepControlDSHolder.h"

TUserSweepControlDataSettings::TUserSweepControlDataSettings(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
    // The qualified call makes plain that a constructor runs this class's Init, not a derived
    // override.
    TUserSweepControlDataSettings::Init();
}

void TUserSweepControlDataSettings::Init()
{
    FValues.fill(0);
}

void TUserSweepControlDataSettings::SetValue(TUSwChangedType id, double v)
{
    // The enum's underlying type is unsigned, so one upper test covers the range; other ids are
    // ignored.
    if (id < kUSwSettingCount)
        SetField(FValues[id], v);
}

bool TUserSweepControlDataSettings::AssignTo(TPersistent* dest) const
{
    auto* other = dynamic_cast<TUserSweepControlDataSettings*>(dest);
    if (!other)
        return TBasePropertyHolderToSubCommandEngine::AssignTo(dest);
    // Fields are written directly, then one DoChanged reports the whole copy.
    other->FValues = FValues;
    other->FEditModeEnabled = FEditModeEnabled;
    other->DoChanged();
    return true;
}

TSweepControlDataSettingsHolder::TSweepControlDataSettingsHolder(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
    , FUserSettings(std::make_unique<TUserSweepControlDataSettings>())
{
    TSweepControlDataSettingsHolder::Init();
}

TSweepControlDataSettingsHolder::~TSweepControlDataSettingsHolder() = default;

// Resets both sides together, so no setting counts as changed afterwards; FLastUpdateTime keeps
// its value.
void TSweepControlDataSettingsHolder::Init()
{
    FUplDwnChecked = true;
    FErrorAndStatusBits = {};
    FSensorIndex = 0;
    FValues.fill(0);
    FLongWindowPosInDistance = FShortWindowPosInDistance = 0;
    FLongWindowDistanceUnitCode = FShortWindowDistanceUnitCode = 0;
    FLongWindowPosDistanceValueValid = FShortWindowPosDistanceValueValid = false;
    FLongSamplingOffseInUSec = FShortSamplingOffsetInUSec = 0;
    if (FUserSettings)
        FUserSettings->Init();
}

void TSweepControlDataSettingsHolder::SetErrorAndStatusBits(THART_ERRSTAT v)
{
    if (v.error == FErrorAndStatusBits.error && v.status == FErrorAndStatusBits.status)
        return;
    FErrorAndStatusBits = v;
    DoChanged();
}

void TSweepControlDataSettingsHolder::SetValue(TUSwChangedType id, double v)
{
    if (id < kUSwSettingCount)
        SetField(FValues[id], v);
}

void TSweepControlDataSettingsHolder::SetLongWindowDistance(double dist, uint8_t unitCode, bool valid)
{
    SetField(FLongWindowPosInDistance, dist);
    SetField(FLongWindowDistanceUnitCode, unitCode);
    SetField(FLongWindowPosDistanceValueValid, valid);
}

void TSweepControlDataSettingsHolder::SetShortWindowDistance(double dist, uint8_t unitCode, bool valid)
{
    SetField(FShortWindowPosInDistance, dist);
    SetField(FShortWindowDistanceUnitCode, unitCode);
    SetField(FShortWindowPosDistanceValueValid, valid);
}

bool TSweepControlDataSettingsHolder::IsThisUserSettingsChanged(int id) const
{
    if (id < 0 || id >= kUSwSettingCount || !FUserSettings)
        return false;
    // An exact comparison of doubles with no tolerance: the smallest difference counts as a
    // change, and so does a NaN on either side.
    return FUserSettings->Value(TUSwChangedType(id)) != FValues[size_t(id)];
}

TUSwChangedTypes TSweepControlDataSettingsHolder::GetChangedUserSettingsList() const
{
    TUSwChangedTypes set = 0;
    // If only settings 0 and 8 differ, the result is 1 | 256 = 257.
    for (int id = 0; id < kUSwSettingCount; ++id)
        if (IsThisUserSettingsChanged(id))
            set |= USwBit(TUSwChangedType(id));
    return set;
}

void TSweepControlDataSettingsHolder::SetSelectedUserSettingsToDev(int id)
{
    // Checked as int before the cast, since the enum is 8 bits wide: 256 would turn into 0 and
    // overwrite the frequency.
    if (id >= 0 && id < kUSwSettingCount)
        SetValue(TUSwChangedType(id), FUserSettings->Value(TUSwChangedType(id)));
}

void TSweepControlDataSettingsHolder::SetAllUserSettingsToDev()
{
    BeginUpdate();
    for (int id = 0; id < kUSwSettingCount; ++id)
        SetSelectedUserSettingsToDev(id);
    EndUpdate();
}

void TSweepControlDataSettingsHolder::SetSelectedDevSettingsToUser(int id)
{
    if (id >= 0 && id < kUSwSettingCount)
        FUserSettings->SetValue(TUSwChangedType(id), FValues[size_t(id)]);
}

void TSweepControlDataSettingsHolder::SetAllDevSettingsToUser()
{
    // The bracket is on the user object, as that is the side whose fields change here.
    FUserSettings->BeginUpdate();
    for (int id = 0; id < kUSwSettingCount; ++id)
        SetSelectedDevSettingsToUser(id);
    FUserSettings->EndUpdate();
}

void TSweepControlDataSettingsHolder::DoEndUpdate()
{
    // Stamped before the base class runs, so code it calls already sees the new time.
    FLastUpdateTime = NowDateTime();
    TBasePropertyHolderToSubCommandEngine::DoEndUpdate();
}

bool TSweepControlDataSettingsHolder::AssignTo(TPersistent* dest) const
{
    auto* other = dynamic_cast<TSweepControlDataSettingsHolder*>(dest);
    if (!other)
        return TBasePropertyHolderToSubCommandEngine::AssignTo(dest);
    other->FErrorAndStatusBits = FErrorAndStatusBits;
    other->FSensorIndex = FSensorIndex;
    other->FValues = FValues;
    other->FLongWindowPosInDistance = FLongWindowPosInDistance;
    other->FLongWindowDistanceUnitCode = FLongWindowDistanceUnitCode;
    other->FLongWindowPosDistanceValueValid = FLongWindowPosDistanceValueValid;
    other->FShortWindowPosInDistance = FShortWindowPosInDistance;
    other->FShortWindowDistanceUnitCode = FShortWindowDistanceUnitCode;
    other->FShortWindowPosDistanceValueValid = FShortWindowPosDistanceValueValid;
    other->FLongSamplingOffseInUSec = FLongSamplingOffseInUSec;
    other->FShortSamplingOffsetInUSec = FShortSamplingOffsetInUSec;
    other->FLastUpdateTime = FLastUpdateTime;
    other->FUplDwnChecked = FUplDwnChecked;
    // The user side is copied before DoChanged, so a listener on the target finds both sides in
    // place.
    other->FUserSettings->Assign(FUserSettings.get());
    other->DoChanged();
    return true;
}
