/*
 * Resets and copies a tree of value holders. The management holder owns the measured values, the
 * counters and the calibration holder, which in turn owns one record for each of its two outputs.
 * Init and AssignTo go down this tree and work on the owned objects in place, so pointers from the
 * getters stay valid. Each AssignTo fills its target's fields directly and calls DoChanged last,
 * when the whole state is there; a target of another type is left to the base class.
 */
#include "devices/KR610_HRPManagementDataHolders.h"

namespace {
// A sub-holder property never replaces its owned object: it takes the values.
template <class T, class FChanged>
void AssignOwned(T* owned, const T* value, FChanged changed)
{
    // Neither a null source nor the owned object itself leads to a copy or a notice, so passing a
    // getter's result back to its own setter does nothing.
    if (!value || value == owned)
        return;
    owned->Assign(value);
    // Tells the outer holder's listeners, since the copy above was made on the inner object.
    changed();
}
} // namespace

// Measured values ----------------------------------------------------------------------------------

THRPMeasedValuesDataHolder_KR610::THRPMeasedValuesDataHolder_KR610(QObject* owner)
    : TBasePropertyHolderObj(owner)
{
    // A virtual call in a constructor runs this class's own Init, not that of a class derived from
    // it.
    Init();
}

void THRPMeasedValuesDataHolder_KR610::Init()
{
    // Fields are written without SetField, and no DoChanged follows here; a caller that needs
    // listeners to know about the reset must notify them itself.
    FValid = false;
    FTemperature = 0;
    FLoopVoltageInmV = FInternalSupplyVoltageInmV = FVrefVoltageInmV = 0;
    FVrefVoltageREF1V5InmV = FCurrentOutSenseInmV = FRelaySenseInmV = 0;
}

bool THRPMeasedValuesDataHolder_KR610::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THRPMeasedValuesDataHolder_KR610*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    d->FTemperature = FTemperature;
    d->FLoopVoltageInmV = FLoopVoltageInmV;
    d->FInternalSupplyVoltageInmV = FInternalSupplyVoltageInmV;
    d->FVrefVoltageInmV = FVrefVoltageInmV;
    d->FVrefVoltageREF1V5InmV = FVrefVoltageREF1V5InmV;
    d->FCurrentOutSenseInmV = FCurrentOutSenseInmV;
    d->FRelaySenseInmV = FRelaySenseInmV;
    d->DoChanged();
    return true;
}

// Counters ----------------------------------------------------------------------------------------------

THRPCountersDataHolder_KR610::THRPCountersDataHolder_KR610(QObject* owner)
    : TBasePropertyHolderObj(owner)
{
    Init();
}

void THRPCountersDataHolder_KR610::Init()
{
    FValid = false;
    FCounters.fill(0);
}

void THRPCountersDataHolder_KR610::ClearAllCounters(bool aClearValidState)
{
    FCounters.fill(0);
    // With false the zeroed counters keep their Valid state: counters that were valid now count as
    // valid zeros. Init, by contrast, drops Valid as well and gives no notice.
    if (aClearValidState)
        FValid = false;
    DoChanged();
}

bool THRPCountersDataHolder_KR610::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THRPCountersDataHolder_KR610*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    // Copies the whole array, so a counter added to the enum is carried along without a change
    // here.
    d->FCounters = FCounters;
    d->DoChanged();
    return true;
}

// One output's calibration ------------------------------------------------------------------------

THRPCurrentCalibrationDataHolder::THRPCurrentCalibrationDataHolder(QObject* owner)
    : TBasePropertyHolderObj(owner)
{
    Init();
}

void THRPCurrentCalibrationDataHolder::Init()
{
    FValid = false;
    FSetPoint4mA = FSetPoint20mA = FCurrentByHART = FCurrentBySPI = 0;
    Fus4mA = Fus20mA = 0;
}

bool THRPCurrentCalibrationDataHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THRPCurrentCalibrationDataHolder*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    d->FSetPoint4mA = FSetPoint4mA;
    d->FSetPoint20mA = FSetPoint20mA;
    d->FCurrentByHART = FCurrentByHART;
    d->FCurrentBySPI = FCurrentBySPI;
    d->Fus4mA = Fus4mA;
    d->Fus20mA = Fus20mA;
    d->DoChanged();
    return true;
}

// Calibration of both outputs ---------------------------------------------------------------------------

THRPCalibrationDataHolder_KR610::THRPCalibrationDataHolder_KR610(QObject* owner)
    : TBasePropertyHolderObj(owner)
    , FPVCurrentOutCal(std::make_unique<THRPCurrentCalibrationDataHolder>())
    , FSVCurrentOutCal(std::make_unique<THRPCurrentCalibrationDataHolder>())
{
    Init();
}

THRPCalibrationDataHolder_KR610::~THRPCalibrationDataHolder_KR610() = default;

void THRPCalibrationDataHolder_KR610::Init()
{
    FValid = false;
    FSVFixedCurrentValue = FSV4mAValue = FSV20mAValue = 0;
    FSVFixedCurrentModeOff = false;
    // The records are reset, not created anew, so a pointer obtained from PVCurrentOutCal() still
    // points to the live record afterwards.
    if (FPVCurrentOutCal)
        FPVCurrentOutCal->Init();
    if (FSVCurrentOutCal)
        FSVCurrentOutCal->Init();
}

void THRPCalibrationDataHolder_KR610::SetPVCurrentOutCal(const THRPCurrentCalibrationDataHolder* v)
{
    // The copy goes into the existing record, and the callback then raises this holder's own
    // notice.
    AssignOwned(FPVCurrentOutCal.get(), v, [this] { DoChanged(); });
}

void THRPCalibrationDataHolder_KR610::SetSVCurrentOutCal(const THRPCurrentCalibrationDataHolder* v)
{
    AssignOwned(FSVCurrentOutCal.get(), v, [this] { DoChanged(); });
}

bool THRPCalibrationDataHolder_KR610::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THRPCalibrationDataHolder_KR610*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    // Copies the contents, not the pointers: source and target each keep their own two records,
    // and later changes to one do not reach the other.
    d->FPVCurrentOutCal->Assign(FPVCurrentOutCal.get());
    d->FSVCurrentOutCal->Assign(FSVCurrentOutCal.get());
    d->FSVFixedCurrentValue = FSVFixedCurrentValue;
    d->FSVFixedCurrentModeOff = FSVFixedCurrentModeOff;
    d->FSV4mAValue = FSV4mAValue;
    d->FSV20mAValue = FSV20mAValue;
    d->DoChanged();
    return true;
}

// Management data -----------------------------------------------------------------------------------------

THRPManagementDataHolder_KR610::THRPManagementDataHolder_KR610(QObject* owner)
    : TBasePropertyHolderObj(owner)
    , FMeasedValues(std::make_unique<THRPMeasedValuesDataHolder_KR610>())
    , FCounters(std::make_unique<THRPCountersDataHolder_KR610>())
    , FCalibrationsSettings(std::make_unique<THRPCalibrationDataHolder_KR610>())
{
    // The sub-holders already exist here, as the initialiser list runs before the body, so they
    // are reset too.
    Init();
}

THRPManagementDataHolder_KR610::~THRPManagementDataHolder_KR610() = default;

void THRPManagementDataHolder_KR610::Init()
{
    FValid = false;
    FFWVersion = 0;
    FStatusFlags = FControlFlags = 0;
    // The reset passes through to the lowest level: resetting the calibration holder also resets
    // both of its output records.
    if (FMeasedValues)
        FMeasedValues->Init();
    if (FCounters)
        FCounters->Init();
    if (FCalibrationsSettings)
        FCalibrationsSettings->Init();
}

void THRPManagementDataHolder_KR610::SetMeasedValues(const THRPMeasedValuesDataHolder_KR610* v)
{
    AssignOwned(FMeasedValues.get(), v, [this] { DoChanged(); });
}

void THRPManagementDataHolder_KR610::SetCounters(const THRPCountersDataHolder_KR610* v)
{
    AssignOwned(FCounters.get(), v, [this] { DoChanged(); });
}

void THRPManagementDataHolder_KR610::SetCalibrationsSettings(const THRPCalibrationDataHolder_KR610* v)
{
    AssignOwned(FCalibrationsSettings.get(), v, [this] { DoChanged(); });
}

void THRPManagementDataHolder_KR610::SetStatusAndControlFlagsValues(uint16_t aStatusFlags, uint16_t aControlFlags)
{
    BeginUpdate();
    SetStatusFlags(aStatusFlags);
    SetControlFlags(aControlFlags);
    // Does not depend on the setters above: listeners are also told when both words equal the
    // stored ones. It has to stand before EndUpdate to fall within the same bracket.
    DoChanged();
    EndUpdate();
}

bool THRPManagementDataHolder_KR610::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THRPManagementDataHolder_KR610*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    d->FFWVersion = FFWVersion;
    d->FStatusFlags = FStatusFlags;
    d->FControlFlags = FControlFlags;
    // Each sub-holder copies itself, nested records included; the outer DoChanged comes after all
    // three, so its listeners find the complete tree.
    d->FMeasedValues->Assign(FMeasedValues.get());
    d->FCounters->Assign(FCounters.get());
    d->FCalibrationsSettings->Assign(FCalibrationsSettings.get());
    d->DoChanged();
    return true;
}
