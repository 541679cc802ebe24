#pragma once
// The parameter-bound check box: three rules say which item values show
// checked, unchecked and grayed; a click writes a value that meets the rule
// of the new state. Showing a value never writes anything.
#include "controls/MyHintWindow.h"
#include "controls/MyPHCheckBoxRules.h"
#include "controls/PHControlBinding.h"

#include <QCheckBox>

class TMyPHCheckBoxCustom : public QCheckBox, public TObject {
public:
    explicit TMyPHCheckBoxCustom(QWidget* parent = nullptr);
    ~TMyPHCheckBoxCustom() override;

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
    TMyParamItemHintWindow* HintWindow() const { return FHintWindow; }

    TCheckOnOffMaxMinEqSettingsItem* ParameterCheckedValueSettings() const { return FCheckedValueSettings.get(); }
    TCheckOnOffMaxMinEqSettingsItem* ParameterUnCheckedValueSettings() const { return FUnCheckedValueSettings.get(); }
    TCheckOnOffMaxMinEqSettingsItem* ParamterGrayedValueSettings() const { return FGrayedValueSettings.get(); }
    // Copy the given rule into the owned one.
    void SetParameterCheckedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule);
    void SetParameterUnCheckedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule);
    void SetParamterGrayedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule);
    bool WrongNotValidValueGrayed() const { return FWrongNotValidValueGrayed; }
    void SetWrongNotValidValueGrayed(bool aOn);
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool aOn) { setTristate(aOn); }

    bool GetIsChecked() const { return isChecked(); }
    TCheckBoxState GetIsState() const;

    virtual void RefreshFromParameterItem();
    void WriteValueToParameterItem();

    TNotifyEvent OnClick;

protected:
    TCheckBoxRules Rules() const;
    void SetBoxState(TCheckBoxState aState);
    void CPHSettingsChanged();
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    TCheckBoxState FLastBeforeState = cbUnchecked;
    TPHControlBinding FBinding;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FCheckedValueSettings;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FUnCheckedValueSettings;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FGrayedValueSettings;
    bool FWrongNotValidValueGrayed = true;
    TMyParamItemHintWindow* FHintWindow;
    QString FLastRefusalReason;
};

class TMyPHCheckBox : public TMyPHCheckBoxCustom {
public:
    using TMyPHCheckBoxCustom::TMyPHCheckBoxCustom;
};
