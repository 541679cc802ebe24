#pragma once
// A node window's network on a simulated line, set up as the program sets up
// a network: a serial transport on the line's port, a detection of the
// addresses 0 to endAddress.
#include "app/NodeListForm.h"
#include "comm/LogForm.h"

#include <string>

inline void PutNodeOnSimLine(TNodeListForm& form, TBaseHARTNetwork* network, const std::string& port, TLogForm& log,
                             int endAddress)
{
    auto* engine = new TComEngine;
    engine->SetComMode(tComM_SerialPort);
    engine->SetPort(QString::fromStdString(port));
    // Long enough that a loaded machine never takes a late answer for silence.
    engine->SetWaitTimeout(1000);
    engine->SetGapTime(60);
    engine->SetLogForm(log.Log());
    network->SetComEngine(engine);
    network->SetOnlyFirstDetect(false);
    network->SetCancelTimeOutMs(2000);

    TNodeNetworkSettingsHolder settings;
    settings.SetSelectedComPort(engine->Port());
    settings.SetSpecialDetectOn(true);
    settings.SetSDStartAddress(0);
    settings.SetSDEndAddress(uint8_t(endAddress));
    settings.SetMaxRetryCount(1);
    settings.SetOnlyFirstDetect(false);

    form.SetFormTitleComName(engine->Port());
    form.SetHartNetwork(network);
    form.SetLogForm(&log);
    form.SetMyNodeNetworkSettings(&settings);
}

// A new network's defaults for the simulated line with devices at 0 and 1:
// only those addresses, an answer time-out well above a loaded machine's delays.
inline void UseTwoAddressDefaults(TNodeNetworkSettingsHolder& d)
{
    d.SetSpecialDetectOn(true);
    d.SetSDStartAddress(0);
    d.SetSDEndAddress(1);
    d.SetOnlyFirstDetect(false);
    d.SetCycleTime(1000);
    d.SetGapTime(20);
}
