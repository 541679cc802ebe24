#include "comm/MyCHModbusSettings.h"

TMyCHModbusSettings::TMyCHModbusSettings(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
}

void TMyCHModbusSettings::Init()
{
    FDeviceModbusAddress = 1;
    FTimeOutTimeInMiliSec = 3000;
    FGapTimeInMiliSec = 400;
    FMaxRetryCount = 1;
    FBaudRate = br9600;
    FCustomBaudRate = 0;
    FParity = prOdd;
    FStopBits = sbOneStopBit;
    FDataBits = dbEight;
    FPort.clear();
}

bool TMyCHModbusSettings::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TMyCHModbusSettings*>(source);
    if (!src)
        return TBasePropertyHolderToSubCommandEngine::Assign(source);
    if (src == this)
        return true;
    FDeviceModbusAddress = src->FDeviceModbusAddress;
    FTimeOutTimeInMiliSec = src->FTimeOutTimeInMiliSec;
    FGapTimeInMiliSec = src->FGapTimeInMiliSec;
    FMaxRetryCount = src->FMaxRetryCount;
    FBaudRate = src->FBaudRate;
    FCustomBaudRate = src->FCustomBaudRate;
    FParity = src->FParity;
    FStopBits = src->FStopBits;
    FDataBits = src->FDataBits;
    FPort = src->FPort;
    FPortAutoApplyOn = src->FPortAutoApplyOn;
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
    aComPort->BeginUpdate();
    aComPort->SetPort(FPort);
    aComPort->EndUpdate();
}
