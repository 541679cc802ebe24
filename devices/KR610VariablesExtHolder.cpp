/*
 * Resets and copies the decoded values. The constructor and later resets share Init, which runs
 * the base reset first. AssignTo writes the fields directly and then notifies the target.
 */
#include "devices/KR610VariablesExtHolder.h"

TZorKR610VariablesExtHolder::TZorKR610VariablesExtHolder(QObject* owner)
    : TZorVariablesExtHolderBase(owner)
{
    Init();
}

void TZorKR610VariablesExtHolder::Init()
{
    TZorVariablesExtHolderBase::Init();
    FTOT1Int = FTOT1Fract = FTOT2Int = FTOT2Fract = 0;
    FRestartCounter = FWatchdogCounter = 0;
    FLastWatchdogReason = 0;
    FRCWCLWRValid = false;
}

bool TZorKR610VariablesExtHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TZorKR610VariablesExtHolder*>(dest);
    // A target of another type gets only what the base class can copy.
    if (!d)
        return TZorVariablesExtHolderBase::AssignTo(dest);
    CopyCommonTo(*d);
    d->FTOT1Int = FTOT1Int;
    d->FTOT1Fract = FTOT1Fract;
    d->FTOT2Int = FTOT2Int;
    d->FTOT2Fract = FTOT2Fract;
    d->FRestartCounter = FRestartCounter;
    d->FWatchdogCounter = FWatchdogCounter;
    d->FLastWatchdogReason = FLastWatchdogReason;
    d->FRCWCLWRValid = FRCWCLWRValid;
    d->DoChanged();
    return true;
}
