/*
 * Ties components to one parameter item of a TParameterHolderV3 and keeps the look and checks that
 * go with it. The holder-bound classes look the item up by number and digit, follow it through two
 * event links and react in ItemChanged. The descriptive classes keep no holder: FindItem is given
 * one, and changes travel up from fonts, styles and hints to the owning settings and on to their
 * links. The functions at the end turn an item's state or value into an enabled flag.
 */
#include "core/CompPHSettings.h"

#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"

#include <cmath>

// ---- TCompSettingsPBase

TCompSettingsPBase::TCompSettingsPBase(QObject* owner)
    : TMyComponent(owner)
{
}

void TCompSettingsPBase::DoChanged()
{
    CallNotify(OnChanged, this);
}

// ---- holder-bound settings

TParameterHolderBoundSettingsCustom::TParameterHolderBoundSettingsCustom(QObject* owner)
    : TCompSettingsPBase(owner)
    , FParameterItemLink(std::make_unique<TParamItemEventLink>(this))
    , FItemsLink(std::make_unique<TParameterItemsPHV3EventLink>(this))
{
    FParameterItemLink->OnChanged = [this](TObject*) { ItemChanged(); };
    FParameterItemLink->OnValueChanged = [this](TObject*) { ItemChanged(); };
    // The dying item is only forgotten, not unregistered from. The test keeps a notice from
    // another item from clearing the current binding.
    FParameterItemLink->OnBeforeDestroy = [this](TObject* sender) {
        if (sender == FParameterItem)
            FParameterItem = nullptr;
    };
    // A reloaded model holds new items: look ours up again.
    FItemsLink->OnEndUpdate = [this](TObject*) { BindItem(LookUp(), true); };
    // BindItem does nothing when the lookup yields the item already bound, so OnChanged and
    // OnEndUpdate in a row do not react twice.
    FItemsLink->OnChanged = [this](TObject*) { BindItem(LookUp(), true); };
    // BindItem unregisters from the item, so the items must still exist when this event comes. The
    // holder is dropped afterwards, and LookUp gives null from then on.
    FItemsLink->OnBeforeDestroy = [this](TObject*) {
        BindItem(nullptr, false);
        FParameterHolder = nullptr;
    };
}

TParameterHolderBoundSettingsCustom::~TParameterHolderBoundSettingsCustom()
{
    // Qualified because no override can run here: the derived parts are already gone. After an
    // earlier BeforeDestroy this does nothing.
    TParameterHolderBoundSettingsCustom::BeforeDestroy();
}

void TParameterHolderBoundSettingsCustom::BeforeDestroy()
{
    if (FDestroyProgressing)
        return;
    // Set before the holder is released, so that SetParameterHolder asks for no reaction:
    // ItemChanged is pure virtual in this class and must not be reached from its destructor.
    FDestroyProgressing = true;
    SetParameterHolder(nullptr);
}

TBaseParamItem* TParameterHolderBoundSettingsCustom::LookUp() const
{
    if (!FParameterHolder)
        return nullptr;
    return FParameterHolder->Parameters()->GetItemByParamNumberIDAndParamDigitSType(FSParameterNumberID,
                                                                                     FSParameterDigit);
}

void TParameterHolderBoundSettingsCustom::SetParameterHolder(TParameterHolderV3* value)
{
    if (value == FParameterHolder)
        return;
    // The old item is let go silently before the holder changes, so no reaction sees an item of
    // one holder beside another holder. The binding at the end reacts only if the new holder has
    // the item.
    BindItem(nullptr, false);
    if (FParameterHolder)
        FParameterHolder->UnRegisterLink(FItemsLink.get());
    FParameterHolder = value;
    if (value)
        value->RegisterLink(FItemsLink.get());
    BindItem(LookUp(), !FDestroyProgressing);
}

void TParameterHolderBoundSettingsCustom::BindItem(TBaseParamItem* item, bool react)
{
    // Same item, no reaction, even with react set. This also keeps the link from being registered
    // again at the same item.
    if (item == FParameterItem)
        return;
    if (FParameterItem)
        FParameterItem->UnRegisterLink(FParameterItemLink.get());
    FParameterItem = item;
    if (item)
        item->RegisterLink(FParameterItemLink.get());
    if (react)
        ItemChanged();
}

void TParameterHolderBoundSettingsCustom::DoChanged()
{
    // OnChanged fires first, so its handlers may still see the previously bound item. The lookup
    // follows, since number or digit may be what changed.
    TCompSettingsPBase::DoChanged();
    if (FDestroyProgressing)
        return;
    // Bound without reacting, as ItemChanged is called next in any case; otherwise a new item
    // would be handled twice.
    BindItem(LookUp(), false);
    ItemChanged();
}

void TParameterHolderBoundSettingsCustom::Loaded()
{
    BindItem(LookUp(), false);
    if (FSInitAtLoad)
        ItemChanged();
}

bool TParameterHolderBoundSettingsCustom::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TParameterHolderBoundSettingsCustom*>(dest);
    if (!d)
        return TCompSettingsPBase::AssignTo(dest);
    // Written straight to the fields, with no DoChanged or lookup at this level. The holder is not
    // copied: the destination keeps its own.
    d->FSParameterNumberID = FSParameterNumberID;
    d->FSParameterID = FSParameterID;
    d->FSParameterDigit = FSParameterDigit;
    d->FSInitAtLoad = FSInitAtLoad;
    return true;
}

TParameterHolderCompPHSettingsCustom::TParameterHolderCompPHSettingsCustom(QObject* owner)
    : TParameterHolderBoundSettingsCustom(owner)
{
}

void TParameterHolderBoundSettingsCustom::RunLocked(const std::function<void()>& fn)
{
    // FEventLocked ends the loop ItemChanged, TakeVersionFromItem, DoChanged, ItemChanged: the
    // inner call returns here. Without a bound item nothing runs and values taken earlier stay.
    if (!FParameterHolder || !FParameterItem || FEventLocked)
        return;
    FEventLocked = true;
    fn();
    FEventLocked = false;
}

void TParameterHolderCompPHSettingsCustom::ItemChanged()
{
    RunLocked([this] { TakeVersionFromItem(); });
}

void TParameterHolderCompPHSettingsCustom::TakeVersionFromItem()
{
    double v = 0;
    uint32_t version = FVersionValueFromParam;
    bool has = true;
    switch (FParameterItem->ParameterType()) {
    case pvt_Integer:
    case pvt_Byte:
        FParameterItem->GetValueAsFloat(v);
        version = v < 0 ? 0 : uint32_t(v);
        break;
    case pvt_Float:
        FParameterItem->GetValueAsFloat(v);
        // 3.9 gives 3, -2.5 and NaN give 0, 5e9 gives 4294967295. The limits come before the cast
        // because converting an out-of-range double to uint32_t is undefined; NaN needs its own
        // test, as v < 0 is false for it.
        version = (std::isnan(v) || v < 0) ? 0 : v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(std::trunc(v));
        break;
    default:
        // Other types, such as strings, give no version: the last number stays and nothing is
        // announced.
        has = false;
        break;
    }
    if (has && version != FVersionValueFromParam) {
        FVersionValueFromParam = version;
        DoChanged();
    }
}

bool TParameterHolderCompPHSettingsCustom::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TParameterHolderCompPHSettingsCustom*>(dest);
    if (!d)
        return TParameterHolderBoundSettingsCustom::AssignTo(dest);
    d->FActualVersionValue = FActualVersionValue;
    // The base fields have to be in place before DoChanged, which makes the destination look its
    // item up by the new number and digit.
    TParameterHolderBoundSettingsCustom::AssignTo(dest);
    d->DoChanged();
    return true;
}

TParameterHolderOneParamSettingsCustom::TParameterHolderOneParamSettingsCustom(QObject* owner)
    : TParameterHolderBoundSettingsCustom(owner)
{
}

void TParameterHolderOneParamSettingsCustom::ItemChanged()
{
    RunLocked([this] { RefreshFromParameter(); });
}

// ---- description settings

TCompPHSettingsBase::TCompPHSettingsBase(QObject* owner)
    : TCompSettingsPBase(owner)
{
    setObjectName(QStringLiteral("CompPHSettings"));
}

TCompPHSettingsBase::~TCompPHSettingsBase()
{
    TCompPHSettingsBase::BeforeDestroy();
}

void TCompPHSettingsBase::BeforeDestroy()
{
    // The notice goes out once, although the destructors here and in TCompPHSettingsVisualCustom
    // both ask for it.
    if (FDestroyProgressing)
        return;
    FDestroyProgressing = true;
    FEventLinks.Notify(&TBaseEventLink::OnBeforeDestroy, this);
}

void TCompPHSettingsBase::DoChanged()
{
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

TBaseParamItem* TCompPHSettingsBase::FindItem(const TParameterHolderV3* aHolder) const
{
    // A negative number, as at the start, names no parameter, so the holder is not searched.
    if (!aHolder || FSParameterNumberID < 0)
        return nullptr;
    return aHolder->Parameters()->GetItemByParamNumberIDAndParamDigitSType(FSParameterNumberID, FSParameterDigit);
}

bool TCompPHSettingsBase::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCompPHSettingsBase*>(dest);
    if (!d)
        return TCompSettingsPBase::AssignTo(dest);
    // Copied past the setters, which would announce each field; DoChanged follows once at the end,
    // even if nothing differed.
    d->FSParameterNumberID = FSParameterNumberID;
    d->FSParameterID = FSParameterID;
    d->FSParameterDigit = FSParameterDigit;
    d->FSInitAtLoad = FSInitAtLoad;
    d->FCheckUsedState = FCheckUsedState;
    d->FCheckEnabledState = FCheckEnabledState;
    d->FCheckUserSecurityLevel = FCheckUserSecurityLevel;
    d->FCheckVersionCInfo = FCheckVersionCInfo;
    d->DoChanged();
    return true;
}

// ---- hint and style settings

bool TBaseNotValidHintSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseNotValidHintSettings*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    d->FShowOnNotValidHint = FShowOnNotValidHint;
    d->FColor = FColor;
    d->FFont = FFont;
    d->FMaxWidth = FMaxWidth;
    d->FAlignTo = FAlignTo;
    d->FShowUnitStr = FShowUnitStr;
    d->FShowUnitStrInParamItemUnit = FShowUnitStrInParamItemUnit;
    d->DoChanged();
    return true;
}

TPersistent* TNotValidHintSettings::GetOwner() const
{
    return FOwner;
}

void TNotValidHintSettings::DoChanged()
{
    TBaseNotValidHintSettings::DoChanged();
    if (FOwner)
        FOwner->DoChanged();
}

TCompPHSytleProperty::TCompPHSytleProperty(TCompPHSettingsStyleSettings* AOwner, TColor aFontColor)
    : FOwner(AOwner)
{
    // Set directly, not through SetFont: the owner is still being constructed and must not receive
    // DoChanged.
    FFontSettings.Color = aFontColor;
}

void TCompPHSytleProperty::SetFont(const TCompPHFont& value)
{
    if (value == FFontSettings)
        return;
    FFontSettings = value;
    CallNotify(OnChanged, this);
    if (FOwner)
        FOwner->DoChanged();
}

bool TCompPHSytleProperty::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCompPHSytleProperty*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    // SetFont rather than a plain copy, so that the destination tells its own owner, and only when
    // the font differs.
    d->SetFont(FFontSettings);
    return true;
}

TCompPHSettingsStyleSettings::TCompPHSettingsStyleSettings(TCompPHSettingsVisualCustom* AOwner)
    : FOwner(AOwner)
    , FValidStyleSettings(std::make_unique<TCompPHSytleProperty>(this, CompPHColors::clWindowText))
    , FNotValidStyleSettings(std::make_unique<TCompPHSytleProperty>(this, CompPHColors::clRed))
{
}

void TCompPHSettingsStyleSettings::SetValid(const TCompPHSytleProperty* value)
{
    FValidStyleSettings->Assign(value);
    // Announced even for an equal font. If it differed, SetFont has already sent one DoChanged up,
    // so the owner hears two and handlers must bear repeats.
    DoChanged();
}

void TCompPHSettingsStyleSettings::SetNotValid(const TCompPHSytleProperty* value)
{
    FNotValidStyleSettings->Assign(value);
    DoChanged();
}

void TCompPHSettingsStyleSettings::DoChanged()
{
    if (FOwner)
        FOwner->DoChanged();
}

bool TCompPHSettingsStyleSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCompPHSettingsStyleSettings*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    d->FValidStyleSettings->Assign(FValidStyleSettings.get());
    d->FNotValidStyleSettings->Assign(FNotValidStyleSettings.get());
    return true;
}

// ---- visual settings

TCompPHSettingsVisualCustom::TCompPHSettingsVisualCustom(QObject* owner)
    : TCompPHSettingsBase(owner)
    , FStyleSettings(std::make_unique<TCompPHSettingsStyleSettings>(this))
    , FNotValidHintSettings(std::make_unique<TNotValidHintSettings>(this))
{
}

TCompPHSettingsVisualCustom::~TCompPHSettingsVisualCustom()
{
    // Called while the style and hint objects still exist, so links told of the end can still read
    // them. The base destructor then finds FDestroyProgressing set.
    BeforeDestroy();
}

void TCompPHSettingsVisualCustom::SetStyleSettings(const TCompPHSettingsStyleSettings* value)
{
    FStyleSettings->Assign(value);
    DoChanged();
}

void TCompPHSettingsVisualCustom::SetNotValidHintSettings(const TBaseNotValidHintSettings* value)
{
    FNotValidHintSettings->Assign(value);
    DoChanged();
}

QString TCompPHSettingsVisualCustom::ExecuteCustomFormatFunction(const QString& aInputValue, TBaseParamItem* aParamItem)
{
    QString result = aInputValue;
    if (!aParamItem)
        return result;
    if (OnCustomFormat) {
        OnCustomFormat(this, aParamItem, result);
        return result;
    }
    // The argument takes the item's kind, because Format checks it against the specifier: text for
    // %s, double for %f, and the remaining kinds, read through double, as qint64 for %d.
    QVariant arg;
    double v = 0;
    if (aParamItem->ParameterType() == pvt_String)
        arg = aParamItem->ValueInStr();
    else if (!aParamItem->GetValueAsFloat(v))
        return result;
    else if (aParamItem->ParameterType() == pvt_Float)
        arg = v;
    else
        arg = qint64(v);
    // An unchanged format counts as failed only if it holds a '%'. A plain text such as "n/a" has
    // nothing to fill in and is itself the result.
    const QString formatted = Format(FSCustomFormatSettings, {arg});
    // The formatter copies a specifier it cannot apply: that is a failed format.
    return formatted == FSCustomFormatSettings && FSCustomFormatSettings.contains(QLatin1Char('%')) ? result
                                                                                                     : formatted;
}

QString TCompPHSettingsVisualCustom::ExecuteCustomFormatFunction(const QString& aInputValue,
                                                                 TRealParamItem* aRealParamItem)
{
    QString result = aInputValue;
    if (!aRealParamItem)
        return result;
    if (OnRealCustomFormat) {
        OnRealCustomFormat(this, aRealParamItem, result);
        return result;
    }
    const QString formatted = Format(FSCustomFormatSettings, {aRealParamItem->Value()});
    return formatted == FSCustomFormatSettings && FSCustomFormatSettings.contains(QLatin1Char('%')) ? result
                                                                                                     : formatted;
}

bool TCompPHSettingsVisualCustom::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TCompPHSettingsVisualCustom*>(dest)) {
        d->FSCustomFormatModeOn = FSCustomFormatModeOn;
        d->FSCustomFormatSettings = FSCustomFormatSettings;
        d->FCheckDecimalState = FCheckDecimalState;
        d->FStyleSettings->Assign(FStyleSettings.get());
        d->FNotValidHintSettings->Assign(FNotValidHintSettings.get());
        d->OnCustomFormat = OnCustomFormat;
    }
    // Last on purpose: the base copies its fields and then calls DoChanged, so the closing notice
    // finds the copy done. The style and hint objects above may have sent earlier ones.
    return TCompPHSettingsBase::AssignTo(dest);
}

// ---- enabled/used mode

bool TCompPHSEnabledUsedMode::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TCompPHSEnabledUsedMode*>(dest)) {
        d->FUsedMode = FUsedMode;
        d->FParamOnValue = FParamOnValue;
        d->FParamOffValue = FParamOffValue;
    }
    return TCompPHSettingsBase::AssignTo(dest);
}

namespace {

// The first '.' may stand for the program's separator; both are read.
bool ReadOnOffNumber(const QString& text, QChar sep, double& value)
{
    // A blank or unreadable text counts as not given, which moves OnOff to its one-text or no-text
    // case.
    return !text.trimmed().isEmpty() && TryTextToFloat(text, value, sep);
}

// Equal to on: enabled; equal to off: disabled; with one text only, the
// other state for every other value; else unchanged (false).
template <class T>
bool OnOff(const T& value, bool hasOn, const T& on, bool hasOff, const T& off, bool& enabled)
{
    // With on 1 and off 0, a value of 2 matches neither and leaves enabled alone. If both are
    // equal, on wins.
    if (hasOn && hasOff) {
        if (value == on)
            enabled = true;
        else if (value == off)
            enabled = false;
        else
            return false;
        return true;
    }
    if (hasOn) {
        enabled = value == on;
        return true;
    }
    // With only off 0 given, 0 disables; 1, 2 and even NaN enable, as NaN differs from every
    // number.
    if (hasOff) {
        enabled = value != off;
        return true;
    }
    return false;
}

} // namespace

bool EvaluateEnabledUsedMode(const TCompPHSEnabledUsedMode& aSettings, const TParameterHolderV3& aHolder,
                             const TBaseParamItem& aItem, bool& aEnabled, QChar aDecimalSeparator)
{
    switch (aSettings.UsedMode()) {
    case tcpeUMode_UsedEnabledState:
        aEnabled = aItem.Enabled() && aHolder.GetVersionEditable(&aItem);
        return true;
    case tcpeUMode_UsedUsedState:
        aEnabled = aItem.Used() && aHolder.GetVersionUseable(&aItem);
        return true;
    case tcpeUMode_UsedParamOnOffValueState: {
        // Strings are compared as text: "1" does not match an on text of "1.0", while a numeric
        // item of 1 does.
        if (aItem.ParameterType() == pvt_String)
            return EnabledUsedModeOnOffText(aSettings, aItem.ValueInStr(), aEnabled);
        double value = 0;
        return aItem.GetValueAsFloat(value) && EnabledUsedModeOnOffNumber(aSettings, value, aEnabled, aDecimalSeparator);
    }
    default:
        return false;
    }
}

bool EnabledUsedModeOnOffNumber(const TCompPHSEnabledUsedMode& aSettings, double aValue, bool& aEnabled,
                                QChar aDecimalSeparator)
{
    double on = 0, off = 0;
    const bool hasOn = ReadOnOffNumber(aSettings.ParamOnValue(), aDecimalSeparator, on);
    // The comparison that follows is exact, without tolerance: the text 0.1 matches the double
    // 0.1, but not a 0.1 that was rounded to a 32-bit float on the way.
    const bool hasOff = ReadOnOffNumber(aSettings.ParamOffValue(), aDecimalSeparator, off);
    return OnOff(aValue, hasOn, on, hasOff, off, aEnabled);
}

bool EnabledUsedModeOnOffText(const TCompPHSEnabledUsedMode& aSettings, const QString& aValue, bool& aEnabled)
{
    // No trimming here: a single space is a given text, and only an empty one means not given.
    const QString on = aSettings.ParamOnValue(), off = aSettings.ParamOffValue();
    return OnOff(aValue, !on.isEmpty(), on, !off.isEmpty(), off, aEnabled);
}
