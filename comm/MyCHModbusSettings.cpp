/*
 * Moves a serial line's settings and one Modbus address from object to object, or the line
 * settings alone onto a port.
 */
#include "comm/MyCHModbusSettings.h"

TMyCHModbusSettings::TMyCHModbusSettings(QObject* owner)
    : TSerialLineSettings(owner)
{
}

void TMyCHModbusSettings::Init()
{
    FDeviceModbusAddress = 1;
    ResetLineFields();
}

bool TMyCHModbusSettings::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TMyCHModbusSettings*>(source);
    if (!src)
        return TSerialLineSettings::Assign(source);
    // Copying onto itself ends here, without a change notice.
    if (src == this)
        return true;
    FDeviceModbusAddress = src->FDeviceModbusAddress;
    CopyLineFields(*src);
    DoChanged();
    return true;
}

bool TMyCHModbusSettings::ApplyToComport(TCustomComPort* aComPort) const
{
    if (!aComPort)
        return false;
    aComPort->BeginUpdate();
    aComPort->SetBaudRate(FBaudRate);
    aComPort->SetCustomBaudRate(FCustomBaudRate);
    aComPort->SetParity(FParity);
    aComPort->SetStopBits(FStopBits);
    aComPort->SetDataBits(FDataBits);
    if (FPortAutoApplyOn)
        ApplyPortNameToComport(aComPort);
    aComPort->EndUpdate();
    return true;
}

void TMyCHModbusSettings::ApplyPortNameToComport(TCustomComPort* aComPort) const
{
    if (!aComPort)
        return;
    // This method can be called alone, so it has its own update bracket; ApplyToComport calls it
    // while a bracket is already open.
    aComPort->BeginUpdate();
    aComPort->SetPort(FPort);
    aComPort->EndUpdate();
}
