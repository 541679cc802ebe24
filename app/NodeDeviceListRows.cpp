#include "app/NodeDeviceListRows.h"

#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"

TDeviceRowState IdentityRowState(const THART_Generic* engine)
{
    if (!engine)
        return drs_InvalidDevID;
    if (engine->DeviceIdentData()->DevID() != 0)
        return drs_Valid;
    return engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID;
}
