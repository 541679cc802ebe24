/*
 * Resets and copies the communication counters, writing the fields directly so that a whole copy
 * raises one change on the destination instead of one per field.
 */
#include "hart/DeviceComStatisticDataHolder.h"

TDeviceComStatisticDataHolder::TDeviceComStatisticDataHolder(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
}

void TDeviceComStatisticDataHolder::Init()
{
    FTxCount = FRxCount = FLostRxCount = FWrongCRCErrorRxCount = FBusyDevCount = FStrayRxCount = 0;
    FTestResult = -1;
}

bool TDeviceComStatisticDataHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDeviceComStatisticDataHolder*>(dest);
    // Another type is refused here without asking the base class.
    if (!d)
        return false;
    d->FTxCount = FTxCount;
    d->FRxCount = FRxCount;
    d->FLostRxCount = FLostRxCount;
    d->FWrongCRCErrorRxCount = FWrongCRCErrorRxCount;
    d->FBusyDevCount = FBusyDevCount;
    d->FStrayRxCount = FStrayRxCount;
    d->FTestResult = FTestResult;
    d->DoChanged();
    return true;
}
