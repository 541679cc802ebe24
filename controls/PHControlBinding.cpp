/*
 * Keeps a control tied to a holder, an item and a settings object, and turns every change reported
 * by one of them into a refresh or a settings callback. The settings name the item, so a new
 * holder leads to a new lookup, then to binding, then to the refresh. Each link object is
 * registered with at most one source at a time and must be unregistered before it is destroyed.
 * The free functions work out icon, access, value text and unit from the item and the settings
 * without touching the binding.
 */
#include "controls/PHControlBinding.h"

#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

TMyImageIndexType StateIconFor(const TBaseParamItem& aItem)
{
    if (!aItem.ValueValid())
        return tmi_NotValid;
    // A value the device refused waits to be sent again, marked apart from the others.
    if (aItem.ValueChanged() && !aItem.ValueRefusal().isEmpty())
        return tmi_Refused;
    if (aItem.ValueChanged())
        return tmi_Changed;
    if (aItem.ValueInsecure())
        return tmi_Insecure;
    return tmi_Valid;
}

namespace {

// Overwrites the flag and does not merge with it: an item that becomes used again makes a hidden
// control visible. With CheckUsedState off the caller's value stays.
void UsedRule(const TCompPHSettingsBase& s, const TParameterHolderV3& h, const TBaseParamItem& item, bool& visible)
{
    if (s.CheckUsedState())
        visible = item.Used() && (!s.CheckVersionCInfo() || h.GetVersionUseable(&item));
}

void EnabledRule(const TCompPHSettingsBase& s, const TParameterHolderV3& h, const TBaseParamItem& item, bool& enabled)
{
    if (s.CheckEnabledState())
        enabled = EnabledByItemAndVersion(s, h, item);
}

} // namespace

bool EnabledByItemAndVersion(const TCompPHSettingsBase& aSettings, const TParameterHolderV3& aHolder,
                             const TBaseParamItem& aItem)
{
    return aItem.Enabled() && (!aSettings.CheckVersionCInfo() || aHolder.GetVersionEditable(&aItem));
}

void ApplyBoundAccessRules(const TCompPHSettingsBase& aSettings, const TParameterHolderV3& aHolder,
                           const TBaseParamItem& aItem, bool& aVisible, bool& aEnabled)
{
    // The level counts only when both the settings and the holder ask for it. An item that is
    // readable but not writeable at this level is then shown by its Used flag and disabled,
    // whatever its Enabled flag says.
    if (aSettings.CheckUserSecurityLevel() && aHolder.CheckOnUserSecurityLevel()) {
        const uint16_t level = aHolder.ActualUserSecurityLevel();
        if (!aItem.IsReadableMe(level))
            aVisible = false;
        else
            UsedRule(aSettings, aHolder, aItem, aVisible);
        if (!aItem.IsWriteableMe(level))
            aEnabled = false;
        else
            EnabledRule(aSettings, aHolder, aItem, aEnabled);
        // Both flags are settled here. Running the plain rules below as well would let the Used
        // and Enabled flags overwrite a false that came from the level.
        return;
    }
    UsedRule(aSettings, aHolder, aItem, aVisible);
    EnabledRule(aSettings, aHolder, aItem, aEnabled);
}

// Without settings the level is not checked here and just the read-only flag can refuse. The
// firmware version plays no part in this answer.
bool ItemWriteAllowed(const TCompPHSettingsBase* aSettings, const TParameterHolderV3& aHolder,
                      const TBaseParamItem& aItem)
{
    if (aItem.ReadOnly())
        return false;
    if (aSettings && aSettings->CheckUserSecurityLevel() && aHolder.CheckOnUserSecurityLevel()
        && !aItem.IsWriteableMe(aHolder.ActualUserSecurityLevel()))
        return false;
    return true;
}

QString BoundValueText(TCompPHSettingsVisualCustom* aSettings, TBaseParamItem& aItem)
{
    if (aSettings && aSettings->CustomFormatModeOn())
        return aSettings->ExecuteCustomFormatFunction(aItem.ValueInStr(), &aItem);
    // Without settings a float counts as one whose decimals are not checked, so it takes
    // ValueInString; the other types go on to ValueInStr.
    if (aItem.ParameterType() == pvt_Float && !(aSettings && aSettings->CheckDecimalState()))
        return aItem.ValueInString();
    return aItem.ValueInStr();
}

QString BoundUnitSuffix(const TCompPHSettingsBase& aSettings, const TBaseParamItem& aItem)
{
    switch (aSettings.DimUnitShowMode()) {
    case pdum_ShowUnitAuto:
        return aItem.ValueUnitVisible() ? aItem.ValueUnit() : QString();
    case pdum_ShowUnitOn:
        return aItem.GetValueUnitForced();
    case pdum_ShowUnitOff:
    case pdum_ShowOnlyUnitOn:
        break;
    }
    return {};
}

QString BoundUnitLabelText(const TCompPHSettingsBase& aSettings, const TBaseParamItem& aItem)
{
    return BoundUnitSuffix(aSettings, aItem);
}

// For "12.5 bar" with the unit "bar" the unit is found at 5; the blank before it moves the start
// to 4 and the length to 4, which leaves "12.5". Text behind the unit is kept.
QString StripUnitSuffix(const QString& aText, const TBaseParamItem* aItem)
{
    if (!aItem)
        return aText;
    const QString unit = aItem->GetValueUnitForced();
    if (unit.isEmpty())
        return aText;
    qsizetype at = aText.indexOf(unit);
    if (at < 0)
        return aText;
    qsizetype len = unit.size();
    if (at > 0 && aText.at(at - 1) == QLatin1Char(' ')) {
        --at;
        ++len;
    }
    QString text = aText;
    text.remove(at, len);
    return text;
}

TPHControlBinding::TPHControlBinding(bool aExternalSettings)
    : FPHItemsLink(std::make_unique<TParameterItemsPHV3EventLink>())
    , FParameterItemLink(std::make_unique<TParamItemEventLink>())
    , FCPHSettingsEventLink(std::make_unique<TCompPHSettingsEventLink>())
    , FUseExternalCPHSettings(aExternalSettings)
{
    FPHItemsLink->OnUserSecurityLevelChanged = [this](TObject*) { Refresh(); };
    FPHItemsLink->OnVersionCInfoChanged = [this](TObject*) { Refresh(); };
    FParameterItemLink->OnChanged = [this](TObject*) { Refresh(); };
    // The item goes with its model: forget it without unregistering.
    FParameterItemLink->OnBeforeDestroy = [this](TObject*) {
        // No refresh follows, since there is no item left to show; OnItemBound lets the owner drop
        // its own pointer to the item.
        FParameterItem = nullptr;
        if (OnItemBound)
            OnItemBound(nullptr);
    };
    FCPHSettingsEventLink->OnChanged = [this](TObject*) { SettingsChanged(); };
    FCPHSettingsEventLink->OnBeforeDestroy = [this](TObject*) { FExternalSettings = nullptr; };
    if (!FUseExternalCPHSettings) {
        FOwnSettings = std::make_unique<TCompPHSettings>();
        FOwnSettings->OnChanged = [this](TObject*) { SettingsChanged(); };
    }
}

// The callbacks are cleared first, because letting go of the holder unbinds the item and would
// otherwise call back into an owner that is itself being destroyed.
TPHControlBinding::~TPHControlBinding()
{
    OnRefresh = nullptr;
    OnItemBound = nullptr;
    OnSettingsChanged = nullptr;
    SetParameterHolder(nullptr);
    // Still needed after the holder is released: with no holder set, SetParameterHolder returns at
    // once, and an item bound directly through SetParameterItem is still registered.
    if (FParameterItem)
        FParameterItem->UnRegisterLink(FParameterItemLink.get());
    if (FExternalSettings)
        FExternalSettings->UnRegisterLink(FCPHSettingsEventLink.get());
}

void TPHControlBinding::SettingsChanged()
{
    if (OnSettingsChanged)
        OnSettingsChanged();
}

void TPHControlBinding::SetParameterHolder(TParameterHolderV3* aHolder)
{
    if (FParameterHolder == aHolder)
        return;
    if (FParameterHolder)
        FParameterHolder->UnRegisterLink(FPHItemsLink.get());
    FParameterHolder = aHolder;
    if (FParameterHolder)
        FParameterHolder->RegisterLink(FPHItemsLink.get());
    // FindParameterItem refreshes by itself when the item changes, so the old pointer is kept just
    // for comparing and is not dereferenced.
    const TBaseParamItem* before = FParameterItem;
    FindParameterItem();
    // Same item (or none on both sides): the holder's rules may still differ.
    if (before == FParameterItem && !FLoading)
        Refresh();
}

void TPHControlBinding::SetParameterItem(TBaseParamItem* aItem)
{
    if (FParameterItem == aItem) {
        if (RefreshOnSameItem && !FLoading)
            Refresh();
        return;
    }
    if (FParameterItem)
        FParameterItem->UnRegisterLink(FParameterItemLink.get());
    FParameterItem = aItem;
    if (FParameterItem)
        FParameterItem->RegisterLink(FParameterItemLink.get());
    // Comes before the refresh, so that whatever the refresh shows already works with the new
    // item. It is also called while loading, when the refresh is held back.
    if (OnItemBound)
        OnItemBound(FParameterItem);
    if (!FLoading)
        Refresh();
}

// Without settings or without a holder the item is unbound, even one that was set directly.
void TPHControlBinding::FindParameterItem()
{
    TCompPHSettings* s = CPHSettings();
    SetParameterItem(s && FParameterHolder ? s->FindItem(FParameterHolder) : nullptr);
}

TCompPHSettings* TPHControlBinding::CPHSettings() const
{
    return FUseExternalCPHSettings ? FExternalSettings.data() : FOwnSettings.get();
}

void TPHControlBinding::SetCPHSettings(TCompPHSettings* aSettings)
{
    // In own mode null is ignored and the own object stays in place; the owner hears of new values
    // through that object's OnChanged.
    if (!FUseExternalCPHSettings) {
        if (aSettings && FOwnSettings)
            FOwnSettings->Assign(aSettings);
        return;
    }
    if (FExternalSettings == aSettings)
        return;
    if (FExternalSettings)
        FExternalSettings->UnRegisterLink(FCPHSettingsEventLink.get());
    FExternalSettings = aSettings;
    if (FExternalSettings)
        FExternalSettings->RegisterLink(FCPHSettingsEventLink.get());
    SettingsChanged();
}

// Going external deletes the own settings with their values, and CPHSettings gives null until
// SetCPHSettings is called. Going back starts with a new settings object, not with the former
// values. Neither way calls SettingsChanged, and pointers taken from CPHSettings earlier must not
// be used afterwards.
void TPHControlBinding::SetUseExternalCPHSettings(bool aExternal)
{
    if (FUseExternalCPHSettings == aExternal)
        return;
    if (aExternal) {
        FOwnSettings.reset();
    } else {
        if (FExternalSettings)
            FExternalSettings->UnRegisterLink(FCPHSettingsEventLink.get());
        FExternalSettings = nullptr;
        FOwnSettings = std::make_unique<TCompPHSettings>();
        FOwnSettings->OnChanged = [this](TObject*) { SettingsChanged(); };
    }
    FUseExternalCPHSettings = aExternal;
}

void TPHControlBinding::SetAssigmentValueWrong(bool aWrong)
{
    // Stored before the report, so a listener that asks back reads the new state.
    FAssigmentValueWrong = aWrong;
    if (OnAssigmentValueWrong)
        OnAssigmentValueWrong(aWrong);
}

void TPHControlBinding::Loaded()
{
    // Must be cleared before the lookup, or binding the item would not refresh. An item already
    // bound during loading counts as unchanged in the lookup, so with RefreshOnSameItem off it is
    // the InitAtLoad refresh that shows it.
    FLoading = false;
    FindParameterItem();
    if (CPHSettings() && CPHSettings()->InitAtLoad())
        Refresh();
}
