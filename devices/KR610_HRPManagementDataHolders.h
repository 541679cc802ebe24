/*
 * Stores the reported values as a tree of property holders with a management holder at the top.
 * Plain values are changed through setters that use SetField; the sub-holders are created with
 * their owner, live as long as it does and are filled by copying. Each level has its own Valid
 * flag, and setting one leaves the others as they are, so a reader must check the flag of the
 * level it reads. A new field must also be added to its class's Init and AssignTo.
 */
#pragma once
// What the KR610's internal processor (HRP) reports through command 229:
// voltages, communication and relay counters, the calibration records of the
// two current outputs and the status and control flag words.
#include "core/BasePropertyHolders.h"

#include <array>
#include <cstdint>
#include <memory>

// Voltages are whole millivolts in 16 bits, so 65535 mV is the largest that fits; the temperature
// is a double. Valid stands apart from the values: no value setter raises or drops it.
class THRPMeasedValuesDataHolder_KR610 : public TBasePropertyHolderObj {
public:
    explicit THRPMeasedValuesDataHolder_KR610(QObject* owner = nullptr);

    bool Valid() const { return FValid; }
    double Temperature() const { return FTemperature; }
    uint16_t LoopVoltageInmV() const { return FLoopVoltageInmV; }
    uint16_t InternalSupplyVoltageInmV() const { return FInternalSupplyVoltageInmV; }
    uint16_t VrefVoltageInmV() const { return FVrefVoltageInmV; }
    uint16_t VrefVoltageREF1V5InmV() const { return FVrefVoltageREF1V5InmV; }
    uint16_t CurrentOutSenseInmV() const { return FCurrentOutSenseInmV; }
    uint16_t RelaySenseInmV() const { return FRelaySenseInmV; }

    void SetValid(bool v) { SetField(FValid, v); }
    void SetTemperature(double v) { SetField(FTemperature, v); }
    void SetLoopVoltageInmV(uint16_t v) { SetField(FLoopVoltageInmV, v); }
    void SetInternalSupplyVoltageInmV(uint16_t v) { SetField(FInternalSupplyVoltageInmV, v); }
    void SetVrefVoltageInmV(uint16_t v) { SetField(FVrefVoltageInmV, v); }
    void SetVrefVoltageREF1V5InmV(uint16_t v) { SetField(FVrefVoltageREF1V5InmV, v); }
    void SetCurrentOutSenseInmV(uint16_t v) { SetField(FCurrentOutSenseInmV, v); }
    void SetRelaySenseInmV(uint16_t v) { SetField(FRelaySenseInmV, v); }

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    double FTemperature = 0;
    uint16_t FLoopVoltageInmV = 0;
    uint16_t FInternalSupplyVoltageInmV = 0;
    uint16_t FVrefVoltageInmV = 0;
    uint16_t FVrefVoltageREF1V5InmV = 0;
    uint16_t FCurrentOutSenseInmV = 0;
    uint16_t FRelaySenseInmV = 0;
};

class THRPCountersDataHolder_KR610 : public TBasePropertyHolderObj {
public:
    // The enumerators are the indexes into FCounters, from hcHARTRx = 0 to hcRelayFault = 8.
    // hcCount is therefore 9, the array's size and not a counter; a new counter has to go before
    // it.
    enum TCounter : int {
        hcHARTRx,
        hcHARTTx,
        hcHARTError,
        hcSPITxRx,
        hcSPIError,
        hcHRPWdt,
        hcEXTR,
        hcRelayCycle,
        hcRelayFault,
        hcCount
    };

    explicit THRPCountersDataHolder_KR610(QObject* owner = nullptr);

    bool Valid() const { return FValid; }
    // The index is not checked: which must be below hcCount, because hcCount itself would read one
    // element past the end.
    uint16_t Counter(TCounter which) const { return FCounters[which]; }
    uint16_t HARTRxCounter() const { return FCounters[hcHARTRx]; }
    uint16_t HARTTxCounter() const { return FCounters[hcHARTTx]; }
    uint16_t HARTErrorCounter() const { return FCounters[hcHARTError]; }
    uint16_t SPITxRxCounter() const { return FCounters[hcSPITxRx]; }
    uint16_t SPIErrorCounter() const { return FCounters[hcSPIError]; }
    uint16_t HRPWdtCounter() const { return FCounters[hcHRPWdt]; }
    uint16_t EXTRCounter() const { return FCounters[hcEXTR]; }
    uint16_t RelayCycleCounter() const { return FCounters[hcRelayCycle]; }
    uint16_t RelayFaultCounter() const { return FCounters[hcRelayFault]; }

    void SetValid(bool v) { SetField(FValid, v); }
    // The named setters below all come through here. As with Counter(), which must be a real
    // counter and not hcCount.
    void SetCounter(TCounter which, uint16_t v) { SetField(FCounters[which], v); }
    void SetHARTRxCounter(uint16_t v) { SetCounter(hcHARTRx, v); }
    void SetHARTTxCounter(uint16_t v) { SetCounter(hcHARTTx, v); }
    void SetHARTErrorCounter(uint16_t v) { SetCounter(hcHARTError, v); }
    void SetSPITxRxCounter(uint16_t v) { SetCounter(hcSPITxRx, v); }
    void SetSPIErrorCounter(uint16_t v) { SetCounter(hcSPIError, v); }
    void SetHRPWdtCounter(uint16_t v) { SetCounter(hcHRPWdt, v); }
    void SetEXTRCounter(uint16_t v) { SetCounter(hcEXTR, v); }
    void SetRelayCycleCounter(uint16_t v) { SetCounter(hcRelayCycle, v); }
    void SetRelayFaultCounter(uint16_t v) { SetCounter(hcRelayFault, v); }

    // All nine to 0 (Valid too when asked), then one change notice even when nothing changed.
    void ClearAllCounters(bool aClearValidState);

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    // Sized by the enum, so the two cannot drift apart. Init and ClearAllCounters zero it with
    // fill, which needs no change when a counter is added.
    std::array<uint16_t, hcCount> FCounters {};
};

// The calibration record of one current output.
class THRPCurrentCalibrationDataHolder : public TBasePropertyHolderObj {
public:
    explicit THRPCurrentCalibrationDataHolder(QObject* owner = nullptr);

    // Belongs to this one output's record: one output can be valid while the other is not.
    bool Valid() const { return FValid; }
    double SetPoint4mA() const { return FSetPoint4mA; }
    double SetPoint20mA() const { return FSetPoint20mA; }
    double CurrentByHART() const { return FCurrentByHART; }
    double CurrentBySPI() const { return FCurrentBySPI; }
    // Kept as a 16-bit integer, unlike the set points and currents, which are doubles; a setter
    // argument with a fraction would lose it.
    uint16_t us4mA() const { return Fus4mA; }
    uint16_t us20mA() const { return Fus20mA; }

    void SetValid(bool v) { SetField(FValid, v); }
    void SetSetPoint4mA(double v) { SetField(FSetPoint4mA, v); }
    void SetSetPoint20mA(double v) { SetField(FSetPoint20mA, v); }
    void SetCurrentByHART(double v) { SetField(FCurrentByHART, v); }
    void SetCurrentBySPI(double v) { SetField(FCurrentBySPI, v); }
    void Setus4mA(uint16_t v) { SetField(Fus4mA, v); }
    void Setus20mA(uint16_t v) { SetField(Fus20mA, v); }

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    double FSetPoint4mA = 0;
    double FSetPoint20mA = 0;
    double FCurrentByHART = 0;
    double FCurrentBySPI = 0;
    uint16_t Fus4mA = 0;
    uint16_t Fus20mA = 0;
};

// Puts the two output records together with further SV values that belong to this level. Those
// values are not part of the SV record, so copying a record through SetSVCurrentOutCal leaves them
// unchanged.
class THRPCalibrationDataHolder_KR610 : public TBasePropertyHolderObj {
public:
    explicit THRPCalibrationDataHolder_KR610(QObject* owner = nullptr);
    ~THRPCalibrationDataHolder_KR610() override;

    bool Valid() const { return FValid; }
    // The record stays owned by this holder: callers must not delete it or use it after the holder
    // is gone. It can be changed through the pointer although the getter is const.
    THRPCurrentCalibrationDataHolder* PVCurrentOutCal() const { return FPVCurrentOutCal.get(); }
    THRPCurrentCalibrationDataHolder* SVCurrentOutCal() const { return FSVCurrentOutCal.get(); }
    double SVFixedCurrentValue() const { return FSVFixedCurrentValue; }
    // Independent of the fixed current value: switching it does not clear or change that number.
    bool SVFixedCurrentModeOff() const { return FSVFixedCurrentModeOff; }
    double SV4mAValue() const { return FSV4mAValue; }
    double SV20mAValue() const { return FSV20mAValue; }

    void SetValid(bool v) { SetField(FValid, v); }
    // Copies the given record into the owned one; the owned object stays.
    void SetPVCurrentOutCal(const THRPCurrentCalibrationDataHolder* v);
    // Same copying rule as for the PV record: null or the owned record itself is ignored.
    void SetSVCurrentOutCal(const THRPCurrentCalibrationDataHolder* v);
    void SetSVFixedCurrentValue(double v) { SetField(FSVFixedCurrentValue, v); }
    void SetSVFixedCurrentModeOff(bool v) { SetField(FSVFixedCurrentModeOff, v); }
    void SetSV4mAValue(double v) { SetField(FSV4mAValue, v); }
    void SetSV20mAValue(double v) { SetField(FSV20mAValue, v); }

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    // Created in the constructor and not replaced afterwards; AssignTo counts on both being
    // present in the target as well.
    std::unique_ptr<THRPCurrentCalibrationDataHolder> FPVCurrentOutCal;
    std::unique_ptr<THRPCurrentCalibrationDataHolder> FSVCurrentOutCal;
    double FSVFixedCurrentValue = 0;
    bool FSVFixedCurrentModeOff = false;
    double FSV4mAValue = 0;
    double FSV20mAValue = 0;
};

// The root of the tree, and the object to assign when everything is to be copied at once. Its
// Valid speaks for this level only; the three sub-holders carry flags of their own.
class THRPManagementDataHolder_KR610 : public TBasePropertyHolderObj {
public:
    explicit THRPManagementDataHolder_KR610(QObject* owner = nullptr);
    ~THRPManagementDataHolder_KR610() override;

    bool Valid() const { return FValid; }
    uint8_t FWVersion() const { return FFWVersion; }
    uint16_t StatusFlags() const { return FStatusFlags; }
    uint16_t ControlFlags() const { return FControlFlags; }
    // Like the two getters below, this gives access to the owned object. Setting a value through
    // it works on the sub-holder, whereas SetMeasedValues also calls DoChanged on this holder.
    THRPMeasedValuesDataHolder_KR610* MeasedValues() const { return FMeasedValues.get(); }
    THRPCountersDataHolder_KR610* Counters() const { return FCounters.get(); }
    THRPCalibrationDataHolder_KR610* CalibrationsSettings() const { return FCalibrationsSettings.get(); }

    void SetValid(bool v) { SetField(FValid, v); }
    void SetFWVersion(uint8_t v) { SetField(FFWVersion, v); }
    void SetStatusFlags(uint16_t v) { SetField(FStatusFlags, v); }
    void SetControlFlags(uint16_t v) { SetField(FControlFlags, v); }
    // Copy into the owned sub-holders; nil or the owned object itself changes nothing.
    void SetMeasedValues(const THRPMeasedValuesDataHolder_KR610* v);
    void SetCounters(const THRPCountersDataHolder_KR610* v);
    void SetCalibrationsSettings(const THRPCalibrationDataHolder_KR610* v);

    // Both words in one bracket that always notifies once.
    void SetStatusAndControlFlagsValues(uint16_t aStatusFlags, uint16_t aControlFlags);
    // Keeps the low byte only: 0x123 is stored as 0x23, and -1 as 255.
    void SetFWVersionValue(int aValue) { SetFWVersion(uint8_t(aValue & 0xFF)); }
    // Passing false leaves the counters' Valid flag alone. The change notice comes from the
    // counter holder, not from this one.
    void InitAllCounters() { FCounters->ClearAllCounters(false); }

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    uint8_t FFWVersion = 0;
    uint16_t FStatusFlags = 0;
    uint16_t FControlFlags = 0;
    // These three are not null from construction on, so the getters, InitAllCounters and AssignTo
    // use them without a test.
    std::unique_ptr<THRPMeasedValuesDataHolder_KR610> FMeasedValues;
    std::unique_ptr<THRPCountersDataHolder_KR610> FCounters;
    std::unique_ptr<THRPCalibrationDataHolder_KR610> FCalibrationsSettings;
};
