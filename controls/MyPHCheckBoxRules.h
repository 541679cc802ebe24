#pragma once
// The three rules of a bound check box (which item values count as checked,
// unchecked and grayed), the state they give a value, and the value a click
// writes. No display needed.
#include "core/BaseItem.h"
#include "core/ParamTypeAccessHelpers.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TBaseCheckOnOffMaxMinEqSettingsItem : public TBaseItem {
public:
    explicit TBaseCheckOnOffMaxMinEqSettingsItem(TMyCollection* collection = nullptr);

    bool LimitCheckOnEnabled() const { return FLimitCheckOnEnabled; }
    void SetLimitCheckOnEnabled(bool value) { SetField(FLimitCheckOnEnabled, value); }
    bool LimitCheckOn() const { return FLimitCheckOnEnabled && (FMaxValueCheckOn || FMinValueCheckOn); }
    // Acts only in equality mode, where it switches both checks.
    void SetLimitCheckOn(bool value);
    bool EqModeOn() const { return FEqModeOn; }
    bool MaxValueCheckOn() const { return FMaxValueCheckOn; }
    void SetMaxValueCheckOn(bool value) { SetField(FMaxValueCheckOn, value); }
    bool MinValueCheckOn() const { return FMinValueCheckOn; }
    void SetMinValueCheckOn(bool value) { SetField(FMinValueCheckOn, value); }
    bool IsValueCheckOkAtLast() const { return FIsValueCheckOkAtLast; }
    int NoIndex() const { return FNoIndex; }

    TNotifyEvent FOnChangedEvent;
    void DoChanged(bool allItems) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

    int FNoIndex = -1;
    bool FLimitCheckOnEnabled = true;
    bool FIsValueCheckOkAtLast = false;
    bool FMaxValueCheckOn = false;
    bool FMinValueCheckOn = false;
    bool FEqModeOn = false;
};

class TNumStrTypeCheckOnOffMaxMinEqSettingsItem : public TBaseCheckOnOffMaxMinEqSettingsItem {
public:
    using TBaseCheckOnOffMaxMinEqSettingsItem::TBaseCheckOnOffMaxMinEqSettingsItem;

    double MaxValue() const { return FMaxValue; }
    // Also stores the number's text (locale separator); in equality mode the minimum follows.
    void SetMaxValue(double value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value);
    QString MaxValueStr() const { return FMaxValueInStr; }
    // Also stores the number when the text reads as one ('.' or the locale separator).
    void SetMaxValueStr(const QString& value);
    QString MinValueStr() const { return FMinValueInStr; }
    void SetMinValueStr(const QString& value);

    bool IsValueInLimit(double aValue);
    bool IsValueInLimit(const QString& aValue);
    // The value a write uses for this rule's state; false (and -1) when no check is on.
    bool GetFirstLimitInOkValue(double& aValue) const;
    double GetFirstLimitInOkValue() const;
    QString GetFirstLimitInOkValueStr() const;

protected:
    bool AssignTo(TPersistent* dest) const override;

    double FMaxValue = 0;
    QString FMaxValueInStr = QStringLiteral("0");
    double FMinValue = 0;
    QString FMinValueInStr = QStringLiteral("0");
};

class TCheckOnOffMaxMinEqSettingsItem : public TNumStrTypeCheckOnOffMaxMinEqSettingsItem {
public:
    using TNumStrTypeCheckOnOffMaxMinEqSettingsItem::TNumStrTypeCheckOnOffMaxMinEqSettingsItem;
};

struct TCheckBoxRules {
    TCheckOnOffMaxMinEqSettingsItem* Checked = nullptr;
    TCheckOnOffMaxMinEqSettingsItem* UnChecked = nullptr;
    TCheckOnOffMaxMinEqSettingsItem* Grayed = nullptr;
    bool AllowGrayed = false;
    bool WrongNotValidValueGrayed = true;
};

// The state a value shows. Showing never writes anything back.
TCheckBoxState CheckStateForNumber(const TCheckBoxRules& aRules, double aValue);
TCheckBoxState CheckStateForText(const TCheckBoxRules& aRules, const QString& aValue);

struct TCheckBoxWrite {
    bool Write = false;          // false: the item keeps its value
    bool RuleActive = false;     // the state's rule is on (without it the click only changes the box)
    TCheckBoxState State = cbUnchecked; // the box's state after the click (grayed may become unchecked)
    double Number = 0;
    QString Text;
};

// What a click into aState writes into an item of aType. A candidate is
// written only when the rule of the state is active and the candidate meets
// it: whole-number items take the first whole number that does.
TCheckBoxWrite CheckBoxWriteCandidate(const TCheckBoxRules& aRules, TCheckBoxState aState, TParamValueType aType);
