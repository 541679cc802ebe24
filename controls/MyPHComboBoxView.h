#pragma once
// The parameter-bound combo box: offers the entries of its item's value-name
// list and writes the chosen entry's value into the item.
#include "controls/CaptionValueComboBoxView.h"
#include "controls/PHBoundControlView.h"

class TPHCustomComboBox : public TPHBoundControl<TMyBaseCustomComboBox> {
public:
    explicit TPHCustomComboBox(QWidget* parent = nullptr, bool aExternalSettings = false);

    bool UseValueNameList() const { return FUseValueNameList; }
    void SetUseValueNameList(bool aUse);

    void RefreshFromParameterItem() override;
    void WriteValueToParameterItem();
    void LoadItemsFromValueNameList();

    // Reports a change of the enabled state (the combo composite watches it).
    TNotifyEvent OnEnabledChanged;

protected:
    void DoCaptionValueChanged() override;
    QString ItemValueText(TBaseParamItem& aItem) const;
    void SelectItemValue(TBaseParamItem& aItem);
    void Change();
    void changeEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    bool FUseValueNameList = true;
    int FLoadedValueNameListIndex = -1;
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
