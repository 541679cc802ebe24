#pragma once
// What a measurement window decides without pixels: its caption, identity
// field texts, polling LED colour, and which flag changes call a refresher.
#include "windows/TColorTable.h"

#include <QString>

#include <cstdint>

struct TMeasIdentity {
    int NodeID = -1;
    int FactoryID = 0;
    int TypeID = 0;
    uint32_t DeviceID = 0;
    QString Tag;
    QString Descriptor;
};

// "Node [NN] - [ff.tt.dddddd] tag".
QString MeasWindowCaption(const TMeasIdentity& id);
QString MeasDeviceIDText(uint32_t deviceID);  // six hex digits
QString MeasFactoryOrTypeText(int code);      // four hex digits

struct TPollingLed {
    bool Lit = false;
    TColor Color = TColors::clBtnFace;
};
// 1 yellow, 2 green, 3 lime, 5 and 6 red, lit; any other state: off.
TPollingLed PollingLedFor(int pollingState);

// The error mode and text of a measurement window: each setter says whether
// the window must refresh its error display.
class TMeasErrorState {
public:
    bool ModeOn() const { return FModeOn; }
    QString Message() const { return FMessage; }
    bool SetModeOn(bool on);
    bool SetMessage(const QString& text);
    bool SetModeAndMessage(bool on, const QString& text);

private:
    bool FModeOn = false;
    QString FMessage;
};
