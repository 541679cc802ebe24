#pragma once
// The parameter-bound combo box: offers the entries of its item's value-name
// list and writes the chosen entry's value into the item.
#include "controls/CaptionValueComboBoxView.h"
#include "controls/MyHintWindow.h"
#include "controls/PHControlBinding.h"

class TPHCustomComboBox : public TMyBaseCustomComboBox {
public:
    explicit TPHCustomComboBox(QWidget* parent = nullptr, bool aExternalSettings = false);
    ~TPHCustomComboBox() override;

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

    bool UseValueNameList() const { return FUseValueNameList; }
    void SetUseValueNameList(bool aUse);

    virtual void RefreshFromParameterItem();
    void WriteValueToParameterItem();
    void LoadItemsFromValueNameList();

    // Reports a change of the enabled state (the combo composite watches it).
    TNotifyEvent OnEnabledChanged;

protected:
    void DoCaptionValueChanged() override;
    QString ItemValueText(TBaseParamItem& aItem) const;
    void SelectItemValue(TBaseParamItem& aItem);
    void Change();
    void CPHSettingsChanged();
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    TPHControlBinding FBinding;
    TMyParamItemHintWindow* FHintWindow;
    bool FUseValueNameList = true;
    int FLoadedValueNameListIndex = -1;
    QString FLastRefusalReason;
};

// Placed directly on frames, with its own settings.
class TMyPHComboBox : public TPHCustomComboBox {
public:
    explicit TMyPHComboBox(QWidget* parent = nullptr)
        : TPHCustomComboBox(parent, false)
    {
    }
};

// The value object of the combo composite.
class TValueComboBox : public TPHCustomComboBox {
public:
    explicit TValueComboBox(QWidget* parent = nullptr)
        : TPHCustomComboBox(parent, true)
    {
    }
    QString GetTextOut() const { return Text(); }
};
