#pragma once
// TGenericMeasWForm: the base of every measurement window. It keeps the
// window's flags and identifiers, asks its node about the status window, and
// declares the refreshers the node and the node window call; the graphic
// base draws them, the model windows fill in the values.
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"
#include "windows/GenMeasWinRules.h"

#include <QPointer>
#include <QWidget>

class TGenericMeasWForm : public QWidget, public IDevMeasWindow, public TObject {
    Q_OBJECT

public:
    // engine: the device's engine (identity and values); width and height are
    // not applied, left moves the window, top places it.
    TGenericMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth, int mwHeight);

    const TMyDeviceConnectID& MyConnetedID() const { return FMyConnectID; }
    THART_Generic* Engine() const { return FEngine.data(); }
    void SetMyDevHandleID(IDevNodeStatusWinLink* node) override { FMyConnectID.MyDevHandleID = node; }

    bool DeviceInfoBoxOn() const { return FDeviceInfoOn; }
    void SetDeviceInfoBoxOn(bool on);
    bool DeviceErrorBoxOn() const { return FDeviceErrOn; }
    void SetDeviceErrorBoxOn(bool on);
    bool DevieStatusBoxOn() const { return FDeviceStatusOn; }
    void SetDevieStatusBoxOn(bool on);
    bool DevieStatusANDErrorBoxOn() const { return FDeviceErrOn && FDeviceStatusOn; }
    void SetDevieStatusANDErrorBoxOn(bool on);
    bool DeviceErrorModeOn() const { return FError.ModeOn(); }
    void SetDeviceErrorModeOn(bool on) override;
    QString DeviceErrorMsg() const { return FError.Message(); }
    void SetDeviceErrorMsg(const QString& text);
    void SetDeviceErrorModeAndRefresh(bool error_on, const QString& error_msg);
    // Asks the node (false without one) and brings the check box in line.
    bool DeviceStatusWinOn();
    void SetDeviceStatusWinOn(bool on);

    bool Showing() const override { return isVisible(); }
    void RefreshPollingState(int p_state) override = 0;
    void UpdateMeasValueInWindow() override = 0;

    virtual void DeviceStatusWinStateChanged(bool) {}
    virtual void DeviceInfoPanelRefresh(bool state_on) = 0;
    virtual void DeviceErrorStatPanelRefresh(bool state_on) = 0;
    virtual void DeviceStatusStatPanelRefresh(bool state_on) = 0;
    virtual void DeviceErrorModeRefresh(bool error_on) = 0;
    virtual void RefreshMeasWindowCaption() = 0;

protected:
    // Call at the end of the most derived constructor: the refreshers are virtual.
    void Init();
    TMeasIdentity Identity() const;

private:
    QPointer<THART_Generic> FEngine;
    TMyDeviceConnectID FMyConnectID;
    bool FDeviceInfoOn = false;
    bool FDeviceErrOn = false;
    bool FDeviceStatusOn = false;
    TMeasErrorState FError;
    int FLeft;
    int FTop;
};
