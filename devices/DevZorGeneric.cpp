/*
 * Connects the maker's engine to the windows and the parameter table of a node. Parameter answers
 * are copied into the table by EngineAnswered, while EngineFrameError writes a failure text to the
 * one parameter concerned. The window updates take their cue from the engine's last reply and add
 * to what the base class does.
 */
#include "devices/DevZorGeneric.h"

#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/HARTNetwork.h"

TDev_HartZorGeneric::TDev_HartZorGeneric(TBaseHARTNetwork* owner, int DevID, int NodeID)
    : TDev_HartGeneric(owner, DevID, NodeID)
{
}

std::unique_ptr<THART_Generic> TDev_HartZorGeneric::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorGeneric>();
}

QString TDev_HartZorGeneric::WindowName(TDevWindowKind kind) const
{
    switch (kind) {
    case TDevWindowKind::Programming: return QStringLiteral("THARTZorGenericPrgWForm");
    case TDevWindowKind::Measurement: return QStringLiteral("THARTZorGenericMeasWForm");
    case TDevWindowKind::Trend: return QStringLiteral("THARTZorGenTrendWindow");
    case TDevWindowKind::Status: return QStringLiteral("TZorGenDeviceStatusANDErrorForm");
    default: break;
    }
    return TDev_HartGeneric::WindowName(kind);
}

void TDev_HartZorGeneric::RequestDeviceStatus()
{
    // The offline viewer's nodes (and networks of other kinds) read nothing.
    if (dynamic_cast<THARTNetwork*>(Network()))
        TDev_HartGeneric::RequestDeviceStatus();
}

void TDev_HartZorGeneric::UpdateDevStatusWinFields()
{
    // A status window without this interface, or no window at all, gives null here and gets only
    // the base update.
    auto* window = dynamic_cast<IZorDevStatusWindow*>(DeviceStatusWin());
    if (window && ZorGenericEngine())
        window->SetDeviceErrorAndStatus(ZorGenericEngine()->ErrStat());
    // A window with an additional-status roll-out takes the engine's holder.
    TDev_HartGeneric::UpdateDevStatusWinFields();
}

void TDev_HartZorGeneric::UpdateDevMeasWinFields()
{
    TDev_HartGeneric::UpdateDevMeasWinFields();
    // Without an engine the command counts as 0, which matches none of the commands tested below.
    const THART_Generic* engine = DeviceHARTEngine();
    const uint16_t cmd = engine ? engine->CmdReceived() : 0;
    const bool measOption = UpdateSettingOptions().count(uAutoUpdateMeasWinFields) > 0;
    // Without the option the base has refreshed already. The models read
    // their measured values with 141 (after 128 and 129 on the KR610).
    if ((cmd == 128 || cmd == 129 || cmd == 141) && measOption && DeviceMeasWin())
        DeviceMeasWin()->UpdateMeasValueInWindow();
}

void TDev_HartZorGeneric::EngineAnswered()
{
    const THART_ZorGeneric* zor = ZorGenericEngine();
    TParameterHolder* holder = DeviceParameterHolder();
    if (!zor || !holder)
        return;
    const uint16_t cmd = zor->CmdReceived();
    if (cmd != 131 && cmd != 132 && cmd != 144)
        return;
    // A read by pages (144) brings ten parameters at once, a single read or write one.
    ZorTakeReportedParams(zor, holder->Parameters());
}

void TDev_HartZorGeneric::EngineFrameError()
{
    const THART_ZorGeneric* zor = ZorGenericEngine();
    TParameterHolder* holder = DeviceParameterHolder();
    // Only the low byte is compared, and a missing engine gives 0; the test below then returns, so
    // zor is not null after it.
    const int cmd = zor ? zor->CmdTransmitted() & 0xFF : 0;
    if (!holder || (cmd != 131 && cmd != 132))
        return;
    // The device's own error text is used only when the frame error text is OK; otherwise the
    // frame error is shown, so a frame error X gives "HART: X error". If the table has no
    // parameter with that number, nothing is marked.
    if (TParameterItem* item = holder->Parameters()->GetItemByPID(zor->LastRDWRIndex()))
        item->SetStatus(zor->HARTErrorStr() != QLatin1String("OK!") && zor->LastFrameErrorStr() == QLatin1String("OK")
                            ? zor->HARTErrorStr()
                            : QStringLiteral("HART: ") + zor->LastFrameErrorStr() + QStringLiteral(" error"));
}
