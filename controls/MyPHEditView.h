#pragma once
// The parameter-bound edit: shows one parameter item as text, filters number
// keys, and writes what the user types back through the item's own checks.
#include "controls/MyHintWindow.h"
#include "controls/MyPHEditRules.h"
#include "controls/PHControlBinding.h"
#include "core/MyBaseComp.h"

#include <QLineEdit>

class TMyPHEditCustom : public QLineEdit, public TObject {
public:
    explicit TMyPHEditCustom(QWidget* parent = nullptr, bool aExternalSettings = false);
    ~TMyPHEditCustom() override;

    // IParamHolderComponent / IParamHolderComponentRW
    TParameterHolderV3* GetParameterHolder() const { return FBinding.ParameterHolder(); }
    void SetParameterHolder(TParameterHolderV3* aHolder) { FBinding.SetParameterHolder(aHolder); }
    TBaseParamItem* GetParameterItem() const { return FBinding.ParameterItem(); }
    void SetParameterItem(TBaseParamItem* aItem) { FBinding.SetParameterItem(aItem); }
    void FindParameterItem() { FBinding.FindParameterItem(); }
    bool GetEventLocked() const { return FBinding.EventLocked(); }
    void SetEventLocked(bool aLocked) { FBinding.SetEventLocked(aLocked); }
    bool GetAssigmentValueWrong() const { return FBinding.AssigmentValueWrong(); }
    void SetAssigmentValueWrong(bool aWrong) { FBinding.SetAssigmentValueWrong(aWrong); }

    TCompPHSettings* CPHSettings() const { return FBinding.CPHSettings(); }
    void SetCPHSettings(TCompPHSettings* aSettings) { FBinding.SetCPHSettings(aSettings); }
    bool UseExternalCPHSettings() const { return FBinding.UseExternalCPHSettings(); }
    void SetUseExternalCPHSettings(bool aExternal) { FBinding.SetUseExternalCPHSettings(aExternal); }
    TMyParamItemHintWindow* HintWindow() const { return FHintWindow; }
    // The reason of the last refused write; empty after an accepted one.
    QString LastRefusalReason() const { return FLastRefusalReason; }

    // The text without the unit suffix: what the key filter and the write see.
    QString GetText() const { return StripUnitSuffix(text(), FBinding.ParameterItem()); }

    void BeginLoading() { FBinding.SetLoading(true); }
    void Loaded() { FBinding.Loaded(); }

    virtual void RefreshFromParameterItem();
    void WriteValueToParameterItem();

    TNotifyEvent OnChange;

protected:
    virtual bool IsValidChar(QChar aKey) const { return IsValidNumberChar(EntryContext(), aKey); }
    TNumEntryContext EntryContext() const;
    void CPHSettingsChanged();
    void Change();

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    TPHControlBinding FBinding;
    TMyParamItemHintWindow* FHintWindow;
    QString FLastRefusalReason;
};

// The value object inside the edit composite: it uses the composite's settings.
class TValueEdit : public TMyPHEditCustom {
public:
    explicit TValueEdit(QWidget* parent = nullptr)
        : TMyPHEditCustom(parent, true)
    {
    }
};
