/*
 * Holds the settings of one network connection, together with two owned sub-settings objects, one
 * for Modbus and one for the serial interface. A change to the mode or port, or one reported by a
 * sub-settings object, ends in DoChanged, which tells the listener at once or leaves it to the
 * open update bracket. A chosen port is also passed to the sub-settings of the selected mode. Init
 * and Assign change many values inside one bracket, so BeginUpdate and EndUpdate must stay paired.
 */
#include "app/NodeNetworkSettingsHolder.h"

TMyVexloIntfSettings::TMyVexloIntfSettings(QObject* owner)
    : TSerialLineSettings(owner)
{
}

void TMyVexloIntfSettings::Init()
{
    BeginUpdate();
    SetLineDefaults();
    SetAutoBaudEnabled(true);
    EndUpdate();
}

// A source of another type goes to the base class, whose result is returned; assigning an object
// to itself succeeds without a notice.
bool TMyVexloIntfSettings::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TMyVexloIntfSettings*>(source);
    if (!src)
        return TSerialLineSettings::Assign(source);
    if (src == this)
        return true;
    CopyLineFields(*src);
    FAutoBaudEnabled = src->FAutoBaudEnabled;
    DoChanged();
    return true;
}

TNodeNetworkSettingsHolder::TNodeNetworkSettingsHolder(QObject* owner)
    : FOwner(owner)
    , FModBusSettingsHolder(std::make_unique<TMyCHModbusSettings>())
    , FVexloIntfSettingsHolder(std::make_unique<TMyVexloIntfSettings>())
{
    // An edit made directly in a sub-settings object thus counts as a change of the holder. These
    // lambdas keep a bare pointer to the holder.
    FModBusSettingsHolder->OnChanged = [this](TObject*) { DoChanged(); };
    FVexloIntfSettingsHolder->OnChanged = [this](TObject*) { DoChanged(); };
    Init(tComMode_SerialUsb);
}

TNodeNetworkSettingsHolder::~TNodeNetworkSettingsHolder()
{
    // The sub-settings must not call back into a half-destroyed holder.
    FModBusSettingsHolder->OnChanged = nullptr;
    FVexloIntfSettingsHolder->OnChanged = nullptr;
}

TPersistent* TNodeNetworkSettingsHolder::GetOwner() const
{
    // Gives null when the owner is null or is no TPersistent.
    return dynamic_cast<TPersistent*>(FOwner);
}

void TNodeNetworkSettingsHolder::Init(TCommunicationMode aSelComMode)
{
    BeginUpdate();
    // The mode comes before the port because port propagation picks its target by the current
    // mode.
    SetSelectedCommunicationMode(aSelComMode);
    SetSelectedComPort(QString());
    SetCycleTime(800);
    SetSpecialDetectOn(true);
    SetOnlyFirstDetect(true);
    SetSDEndAddress(kDefaultMaxSAddress);
    SetGapTime(800);
    SetSDStartAddress(0);
    SetMaxPossibleSAddress(kFullRangeMaxSAddress);
    SetMaxRetryCount(1);
    SetMoreModeOn(false);
    SetFullAddressRangeOn(false);
    SetAutoRefreshComportList(true);
    SetShowOnlyCompatible(false);
    SetUsedAndVisibleShortCaption(false);
    // The Modbus settings' own reset is theirs alone; a fresh copy's values are the same.
    const TMyCHModbusSettings modBusDefaults;
    FModBusSettingsHolder->Assign(&modBusDefaults);
    FVexloIntfSettingsHolder->Init();
    EndUpdate();
}

void TNodeNetworkSettingsHolder::BeginUpdate()
{
    FBracket.Open([this] { CallNotify(OnBeginUpdate, this); });
}

void TNodeNetworkSettingsHolder::EndUpdate()
{
    FBracket.Close([this] { CallNotify(OnChanged, this); }, [this] { CallNotify(OnEndUpdate, this); });
}

void TNodeNetworkSettingsHolder::DoChanged()
{
    // The change is marked first, so that an open bracket can report it when it closes; with no
    // bracket open, the listener is called right here.
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        CallNotify(OnChanged, this);
}

void TNodeNetworkSettingsHolder::PropagatePortToSubSettings()
{
    // In any other mode neither object is touched, and the one not selected keeps its earlier
    // port.
    if (FSelectedCommunicationMode == tComMode_ModBusOverCHub)
        FModBusSettingsHolder->SetPort(FSelectedComPort);
    else if (FSelectedCommunicationMode == tComMode_TQM721VexloConnect)
        FVexloIntfSettingsHolder->SetPort(FSelectedComPort);
}

void TNodeNetworkSettingsHolder::SetSelectedCommunicationMode(TCommunicationMode value)
{
    if (FSelectedCommunicationMode == value)
        return;
    // Must be stored before propagation, which reads it: with COM3 already chosen, switching to
    // Modbus hands COM3 to the Modbus settings.
    FSelectedCommunicationMode = value;
    PropagatePortToSubSettings();
    DoChanged();
}

void TNodeNetworkSettingsHolder::SetSelectedComPort(const QString& value)
{
    if (FSelectedComPort == value)
        return;
    FSelectedComPort = value;
    PropagatePortToSubSettings();
    DoChanged();
}

void TNodeNetworkSettingsHolder::SetModBusSettings(const TMyCHModbusSettings* value)
{
    // The values are copied into the holder's own object; null and that object itself are ignored.
    // The notice relies on the callback set in the constructor.
    if (value && value != FModBusSettingsHolder.get())
        FModBusSettingsHolder->Assign(value);
}

void TNodeNetworkSettingsHolder::SetVexloIntfSettings(const TMyVexloIntfSettings* value)
{
    if (value && value != FVexloIntfSettingsHolder.get())
        FVexloIntfSettingsHolder->Assign(value);
}

bool TNodeNetworkSettingsHolder::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TNodeNetworkSettingsHolder*>(source);
    if (!src)
        return TPersistent::Assign(source);
    if (src == this)
        return true;
    // Fields are copied directly: no per-field notices, no port propagation.
    BeginUpdate();
    FSelectedCommunicationMode = src->FSelectedCommunicationMode;
    FAutoRefreshComportList = src->FAutoRefreshComportList;
    FSelectedComPort = src->FSelectedComPort;
    FCycleTime = src->FCycleTime;
    FGapTime = src->FGapTime;
    FSpecialDetectOn = src->FSpecialDetectOn;
    FSDStartAddress = src->FSDStartAddress;
    FSDEndAddress = src->FSDEndAddress;
    FMaxRetryCount = src->FMaxRetryCount;
    FMoreModeOn = src->FMoreModeOn;
    FOnlyFirstDetect = src->FOnlyFirstDetect;
    FMaxPossibleSAddress = src->FMaxPossibleSAddress;
    FFullAddressRangeOn = src->FFullAddressRangeOn;
    FShowOnlyCompatible = src->FShowOnlyCompatible;
    FUsedAndVisibleShortCaption = src->FUsedAndVisibleShortCaption;
    // The sub-settings are copied into the existing objects, so pointers to them stay valid.
    FModBusSettingsHolder->Assign(src->FModBusSettingsHolder.get());
    FVexloIntfSettingsHolder->Assign(src->FVexloIntfSettingsHolder.get());
    // Marked even if the source held equal values.
    DoChanged();
    EndUpdate();
    return true;
}

uint8_t TNodeNetworkSettingsHolder::GetAktMaxSAddressBy() const
{
    // Special detection overrides the full range. Otherwise the end address can only raise the
    // limit: one above the default is returned as it is, one below yields the default.
    if (FFullAddressRangeOn && !FSpecialDetectOn)
        return FMaxPossibleSAddress;
    return std::max(FSDEndAddress, kDefaultMaxSAddress);
}

uint8_t TNodeNetworkSettingsHolder::GetAktMaxSAddressByFullRangeSettings() const
{
    // Looks at the full-range switch alone, whatever special detection or the stored maximum says.
    return FFullAddressRangeOn ? kFullRangeMaxSAddress : kDefaultMaxSAddress;
}
