/*
 * Stores totals and a test result for one device; it does no counting itself, so a caller sets
 * each new total through a setter.
 */
#pragma once
// Communication counters of one device.
#include "core/BasePropertyHolders.h"

#include <cstdint>

// A new counter needs its line in Init and in AssignTo as well as here, or it survives a reset and
// is lost in a copy.
class TDeviceComStatisticDataHolder : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TDeviceComStatisticDataHolder(QObject* owner = nullptr);

    int64_t TxCount() const { return FTxCount; }
    void SetTxCount(int64_t value) { SetField(FTxCount, value); }
    int64_t RxCount() const { return FRxCount; }
    void SetRxCount(int64_t value) { SetField(FRxCount, value); }
    int64_t LostRxCount() const { return FLostRxCount; }
    void SetLostRxCount(int64_t value) { SetField(FLostRxCount, value); }
    int64_t WrongCRCErrorRxCount() const { return FWrongCRCErrorRxCount; }
    void SetWrongCRCErrorRxCount(int64_t value) { SetField(FWrongCRCErrorRxCount, value); }
    int64_t BusyDevCount() const { return FBusyDevCount; }
    void SetBusyDevCount(int64_t value) { SetField(FBusyDevCount, value); }
    // Replies to other requests (late ones, another device's) not taken as this device's answer.
    int64_t StrayRxCount() const { return FStrayRxCount; }
    void SetStrayRxCount(int64_t value) { SetField(FStrayRxCount, value); }
    int32_t TestResult() const { return FTestResult; }
    void SetTestResult(int32_t value) { SetField(FTestResult, value); }

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    int64_t FTxCount = 0;
    int64_t FRxCount = 0;
    int64_t FLostRxCount = 0;
    int64_t FWrongCRCErrorRxCount = 0;
    int64_t FBusyDevCount = 0;
    int64_t FStrayRxCount = 0;
    // Starts at -1, the same value Init restores, so a stored result of 0 can be told from the
    // starting state.
    int32_t FTestResult = -1;
};
