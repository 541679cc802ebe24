#pragma once
// TGenDeviceStatusANDErrorForm: the base of every device status window. It
// never talks to the device: its first showing and its Refresh ask the node
// (OnRefreshEvent), and the node pushes values back. Closing hides it; the
// node frees it.
#include "hart/DevWindowSlots.h"
#include "hart/HARTTypes.h"
#include "windows/ZorGenStatusAndErrorItems.h"

#include <QWidget>

class TDev_HartGeneric;

class TGenDeviceStatusANDErrorForm : public QWidget, public IDevStatusWindow, public TObject {
    Q_OBJECT

public:
    // node: the node the window belongs to (its identity goes into the
    // caption); null for a window of no node.
    TGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID);

    bool RefreshEnabled() const { return FRefreshEnabled; }
    void SetRefreshEnabled(bool on) override;
    // Fires OnRefreshEvent while refresh is enabled.
    void RequestRefresh();
    int MyNodeID() const { return FMyNodeID; }

    void Show() override;
    void Close() override;
    bool Showing() const override { return isVisible(); }
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder*) override { return false; }

protected:
    // Call once the subclass has built its controls.
    void Init();
    virtual void UpdateDeviceErrorAndStatusFields() = 0;
    virtual void RefreshEnabledChanged(bool value) = 0;
    virtual void InitStatusColors() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    THART_ERRSTAT FDeviceStatusAndErrors {};
    bool FEventDisabled = false;

private:
    bool FFirstStartFrissit = false;
    bool FPlaced = false;
    bool FRefreshEnabled = true;
    int FMyDeviceID;
    int FMyNodeID;
};
