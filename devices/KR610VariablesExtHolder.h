/*
 * Keeps the model's own values from the reply on top of those in the common base. Every setter
 * hands its field to SetField, while Init and AssignTo write the fields directly. A new field
 * therefore needs a line in both of them, or it survives a reset or is lost in a copy.
 */
#pragma once
// The KR610's decoded command-141 reply.
#include "devices/ZorVariablesExtCommon.h"

class TZorKR610VariablesExtHolder : public TZorVariablesExtHolderBase {
public:
    explicit TZorKR610VariablesExtHolder(QObject* owner = nullptr);

    uint32_t TOT1Int() const { return FTOT1Int; }
    uint32_t TOT1Fract() const { return FTOT1Fract; }
    uint32_t TOT2Int() const { return FTOT2Int; }
    uint32_t TOT2Fract() const { return FTOT2Fract; }
    uint16_t RestartCounter() const { return FRestartCounter; }
    uint16_t WatchdogCounter() const { return FWatchdogCounter; }
    uint8_t LastWatchdogReason() const { return FLastWatchdogReason; }
    // A separate flag: the getters return the stored numbers whatever its state, so a caller has
    // to ask for it.
    bool RCWCLWRValid() const { return FRCWCLWRValid; }

    void SetTOT1Int(uint32_t v) { SetField(FTOT1Int, v); }
    void SetTOT1Fract(uint32_t v) { SetField(FTOT1Fract, v); }
    void SetTOT2Int(uint32_t v) { SetField(FTOT2Int, v); }
    void SetTOT2Fract(uint32_t v) { SetField(FTOT2Fract, v); }
    void SetRestartCounter(uint16_t v) { SetField(FRestartCounter, v); }
    void SetWatchdogCounter(uint16_t v) { SetField(FWatchdogCounter, v); }
    void SetLastWatchdogReason(uint8_t v) { SetField(FLastWatchdogReason, v); }
    void SetRCWCLWRValid(bool v) { SetField(FRCWCLWRValid, v); }

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    uint32_t FTOT1Int = 0, FTOT1Fract = 0, FTOT2Int = 0, FTOT2Fract = 0;
    uint16_t FRestartCounter = 0, FWatchdogCounter = 0;
    uint8_t FLastWatchdogReason = 0;
    bool FRCWCLWRValid = false;
};
