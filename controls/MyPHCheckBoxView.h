#pragma once
// The parameter-bound check box: three rules say which item values show
// checked, unchecked and grayed; a click writes a value that meets the rule
// of the new state. Showing a value never writes anything.
#include "controls/MyPHCheckBoxRules.h"
#include "controls/PHBoundControlView.h"

#include <QCheckBox>

class TMyPHCheckBoxCustom : public TPHBoundControl<QCheckBox>, public TObject {
public:
    explicit TMyPHCheckBoxCustom(QWidget* parent = nullptr);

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

    void RefreshFromParameterItem() override;
    void WriteValueToParameterItem();

    TNotifyEvent OnClick;

protected:
    TCheckBoxRules Rules() const;
    void SetBoxState(TCheckBoxState aState);
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* e) override;

    TCheckBoxState FLastBeforeState = cbUnchecked;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FCheckedValueSettings;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FUnCheckedValueSettings;
    std::unique_ptr<TCheckOnOffMaxMinEqSettingsItem> FGrayedValueSettings;
    bool FWrongNotValidValueGrayed = true;
};

class TMyPHCheckBox : public TMyPHCheckBoxCustom {
public:
    using TMyPHCheckBoxCustom::TMyPHCheckBoxCustom;
};
