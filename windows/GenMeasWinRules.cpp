#include "windows/GenMeasWinRules.h"

#include "core/TextFormat.h"

#include <QCoreApplication>

QString MeasWindowCaption(const TMeasIdentity& id)
{
    return Format(QCoreApplication::translate("TGenericMeasWFormGenGraphic", "Node [%0.2d] - [%0.2x.%0.2x.%0.6x] %s"),
                  { id.NodeID, id.FactoryID, id.TypeID, qlonglong(id.DeviceID), id.Tag });
}

QString MeasDeviceIDText(uint32_t deviceID)
{
    return Format(QStringLiteral("%0.6x"), { qlonglong(deviceID) });
}

QString MeasFactoryOrTypeText(int code)
{
    return Format(QStringLiteral("%0.4x"), { code });
}

TPollingLed PollingLedFor(int pollingState)
{
    switch (pollingState) {
    case 1: return { true, TColors::clYellow };
    case 2: return { true, TColors::clGreen };
    case 3: return { true, TColors::clLime };
    case 5:
    case 6: return { true, TColors::clRed };
    default: return {};
    }
}

bool TMeasErrorState::SetModeOn(bool on)
{
    if (on == FModeOn)
        return false;
    FModeOn = on;
    return true;
}

bool TMeasErrorState::SetMessage(const QString& text)
{
    if (text == FMessage)
        return false;
    FMessage = text;
    return true;
}

bool TMeasErrorState::SetModeAndMessage(bool on, const QString& text)
{
    const bool mode = SetModeOn(on);
    const bool message = SetMessage(text);
    return mode || message;
}
