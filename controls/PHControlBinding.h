#pragma once
// What every parameter-bound control shares, without a display: the holder,
// the item its settings name, the links that report their changes, the
// re-entry lock, the wrong-assignment flag, and the rules that turn the item,
// the user's level and the firmware version into what the control shows.
#include "core/CompPHSettings.h"

#include <QEvent>
#include <QPointer>
#include <functional>
#include <memory>

class TBaseParamItem;
class TParameterHolderV3;

// Item-state icons at fixed indices of the icon list.
enum TMyImageIndexType { tmi_Empty, tmi_Valid, tmi_NotValid, tmi_Changed, tmi_Insecure, tmi_Refused };

// Not valid before refused by the device before changed before insecure; else valid.
TMyImageIndexType StateIconFor(const TBaseParamItem& aItem);

// Visibility and enabling by the user's level, the item's Used/Enabled flags
// and the firmware version; a flag no rule decides keeps its value.
void ApplyBoundAccessRules(const TCompPHSettingsBase& aSettings, const TParameterHolderV3& aHolder,
                           const TBaseParamItem& aItem, bool& aVisible, bool& aEnabled);
// Enabling alone by the Enabled flag and the firmware version (the combo's list load).
bool EnabledByItemAndVersion(const TCompPHSettingsBase& aSettings, const TParameterHolderV3& aHolder,
                             const TBaseParamItem& aItem);
// May a control write into the item now (read-only and level guards)?
bool ItemWriteAllowed(const TCompPHSettingsBase* aSettings, const TParameterHolderV3& aHolder,
                      const TBaseParamItem& aItem);

// The value text an edit shows (custom format, decimal count or the text last given).
QString BoundValueText(TCompPHSettingsVisualCustom* aSettings, TBaseParamItem& aItem);
// The unit a control with its own settings appends after a blank; empty for none.
QString BoundUnitSuffix(const TCompPHSettingsBase& aSettings, const TBaseParamItem& aItem);
// The unit label of a composite.
QString BoundUnitLabelText(const TCompPHSettingsBase& aSettings, const TBaseParamItem& aItem);
// The text without the item's stored unit (its first occurrence and the blank before it).
QString StripUnitSuffix(const QString& aText, const TBaseParamItem* aItem);

class TPHControlBinding {
public:
    explicit TPHControlBinding(bool aExternalSettings = false);
    ~TPHControlBinding();
    TPHControlBinding(const TPHControlBinding&) = delete;
    TPHControlBinding& operator=(const TPHControlBinding&) = delete;

    TParameterHolderV3* ParameterHolder() const { return FParameterHolder; }
    void SetParameterHolder(TParameterHolderV3* aHolder);
    TBaseParamItem* ParameterItem() const { return FParameterItem; }
    void SetParameterItem(TBaseParamItem* aItem);
    void FindParameterItem();

    bool EventLocked() const { return FEventLocked; }
    void SetEventLocked(bool aLocked) { FEventLocked = aLocked; }

    // The settings in use: the own ones, or another component's.
    TCompPHSettings* CPHSettings() const;
    // External mode: follow aSettings; own mode: copy them into the own ones.
    void SetCPHSettings(TCompPHSettings* aSettings);
    bool UseExternalCPHSettings() const { return FUseExternalCPHSettings; }
    void SetUseExternalCPHSettings(bool aExternal);

    bool AssigmentValueWrong() const { return FAssigmentValueWrong; }
    // Reports every setting, also an unchanged one.
    void SetAssigmentValueWrong(bool aWrong);

    // While a form is being built nothing refreshes on binding.
    bool Loading() const { return FLoading; }
    void SetLoading(bool aLoading) { FLoading = aLoading; }
    // Looks the item up and refreshes once more with InitAtLoad.
    void Loaded();

    // Composites refresh also when the same item is bound again.
    bool RefreshOnSameItem = false;

    std::function<void()> OnRefresh;
    std::function<void()> OnSettingsChanged;
    std::function<void(bool aWrong)> OnAssigmentValueWrong;
    std::function<void(TBaseParamItem* aItem)> OnItemBound;

    // Locks refresh and write for its life (nested locks keep the outer one).
    class TLock {
    public:
        explicit TLock(TPHControlBinding& aBinding)
            : FBinding(aBinding)
            , FWasLocked(aBinding.FEventLocked)
        {
            FBinding.FEventLocked = true;
        }
        ~TLock() { FBinding.FEventLocked = FWasLocked; }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        TPHControlBinding& FBinding;
        bool FWasLocked;
    };

    void Refresh()
    {
        if (OnRefresh)
            OnRefresh();
    }

private:
    void SettingsChanged();

    QPointer<TParameterHolderV3> FParameterHolder;
    std::unique_ptr<TParameterItemsPHV3EventLink> FPHItemsLink;
    TBaseParamItem* FParameterItem = nullptr;
    std::unique_ptr<TParamItemEventLink> FParameterItemLink;
    bool FEventLocked = false;
    std::unique_ptr<TCompPHSettings> FOwnSettings;
    QPointer<TCompPHSettings> FExternalSettings;
    std::unique_ptr<TCompPHSettingsEventLink> FCPHSettingsEventLink;
    bool FUseExternalCPHSettings = false;
    bool FAssigmentValueWrong = false;
    bool FLoading = false;
};

// A bound control tells its owner window each time its wrong-assignment flag
// is set (synchronously): WParam true when the last write was refused or the
// value is not valid. Reason is the input check's text of a refusal.
constexpr int WM_PARAM_ASSIGNMENT_WRONG = 3011;

class TParamAssignmentWrongEvent : public QEvent {
public:
    static QEvent::Type EventType() { return QEvent::Type(QEvent::User + WM_PARAM_ASSIGNMENT_WRONG); }
    TParamAssignmentWrongEvent(bool aWParam, const QString& aReason)
        : QEvent(EventType())
        , WParam(aWParam)
        , Reason(aReason)
    {
    }
    const bool WParam;
    const QString Reason;
};
