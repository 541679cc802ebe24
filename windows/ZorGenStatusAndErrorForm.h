#pragma once
// TZorGenDeviceStatusANDErrorForm: the maker's 16 status and 16 error bits as
// coloured lists in two roll-outs, with "Collapse all" and Refresh.
#include "devices/DevZorGeneric.h"
#include "windows/GenDevStatusANDErrorGraphForm.h"
#include "windows/ZorGenStatusAndErrorItems.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class TRollOutView;

class TZorGenDeviceStatusANDErrorForm : public TGenDeviceStatusANDErrorForm, public IZorDevStatusWindow {
    Q_OBJECT

public:
    TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID);

    THART_ERRSTAT DeviceErrorAndStatus() const { return FDeviceStatusAndErrors; }
    // Stores and repaints only a pair that differs from the stored one.
    void SetDeviceErrorAndStatus(const THART_ERRSTAT& value) override;

    virtual void SetAllFieldsCollapsed(bool value);
    virtual bool IsAllFieldsCollapsed() const;
    virtual bool IsAllFieldsExpanded() const;
    void SetStatusFieldsCollapsedState(bool value);
    void SetErrorFieldsCollapsedState(bool value);
    void SetAllFieldsCollapsedState(bool value) { SetAllFieldsCollapsed(value); }

    // Counts repaints of the lists (a test sees that an equal pair repaints nothing).
    int RepaintCount() const { return FRepaintCount; }

    QCheckBox* Collapse_CheckBox = nullptr;
    QPushButton* RefreshGomb = nullptr;
    TRollOutView* DeviceStatus_Roll = nullptr;
    TRollOutView* DeviceErrors_Roll = nullptr;
    QListWidget* Status_CheckListBox = nullptr;
    QListWidget* Errors_CheckListBox = nullptr;

protected:
    // The texts and colours of the bits; a model window gives its own.
    explicit TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID,
                                             const TStatusErrorItemTable& items);
    void UpdateDeviceErrorAndStatusFields() override;
    void RefreshEnabledChanged(bool value) override;
    void InitStatusColors() override;
    // Where derived forms add their roll-outs (above the bottom panel).
    QVBoxLayout* RollOutLayout() const { return FRollOutLayout; }
    // Keeps "Collapse all" in line after a roll-out changed.
    void RollOutCollapsedChanged();

private:
    void FillList(QListWidget* list, const TStatusRows& rows);

    TStatusErrorItemTable FItems;
    std::array<TColor, 16> FDeviceStatusArrayColor {};
    std::array<TColor, 16> FDeviceErrorArrayColor {};
    QVBoxLayout* FRollOutLayout = nullptr;
    int FRepaintCount = 0;
};
