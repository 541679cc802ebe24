#pragma once
// What a device node needs of the windows that later subsystems build. The
// node holds each window through one of these interfaces and creates it only
// through its virtual factories, so hart/ never links a widget library.
#include "core/MyBaseComp.h"

#include <QString>
#include <cstdint>
#include <functional>

class TBaseStatusAndErrorHolder;

// What a measuring window asks of its node: to show or close the node's
// status window, and whether that window shows.
class IDevNodeStatusWinLink {
public:
    virtual ~IDevNodeStatusWinLink() = default;
    virtual void ShowOrCloseStatusWindow(bool show) = 0;
    virtual bool StatusWindowShowing() const = 0;
};

// Which node and device a device window belongs to; the node link is set
// only on windows that ask their node about its status window.
struct TMyDeviceConnectID {
    int MyNodeID = -1;
    int MyDevID = -1;
    IDevNodeStatusWinLink* MyDevHandleID = nullptr;
};

enum TTrendWinCloseSettings : uint8_t { twcs_WinCloseHide, twcs_WinCloseMinimize, twcs_WinCloseFree, twcs_None };
enum TTrendCloseAnswer : uint8_t { tca_Cancel, tca_Yes, tca_No, tca_NoToAll, tca_YesToAll };
using TTrendWinCloseQweryEvent = std::function<void(TObject* Sender, TTrendWinCloseSettings& CloseSettings)>;

// Modal result a window returns; mrCancel closes without taking anything.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class IDevProgWindow {
public:
    virtual ~IDevProgWindow() = default;
    virtual int ShowDeviceProgWindow(int devIndex) = 0;
    virtual void CloseWithResult(int modalResult) = 0;
    virtual uint8_t UserSecurityLevel() const = 0;
    virtual void SetUserSecurityLevel(uint8_t level) = 0;
    virtual void UpdateDeviceStatusPanelFromHART_ErrANDStat() = 0;
    virtual void UpdateMessageFields() = 0;
    virtual void UpdateTagAndDateFields() = 0;
    virtual void UpdateSensorInfoFields() = 0;
    virtual void UpdateOutputAndPVFields() = 0;
    virtual void UpdateCalibrationFields() = 0;
    TNotifyEvent OnProgWindowShow;
    TNotifyEvent OnProgWindowClose;
    TNotifyEvent OnProgWindowClosed;
};

class IDevMeasWindow {
public:
    virtual ~IDevMeasWindow() = default;
    // The node the window asks about its status window (not owned; outlives the window).
    virtual void SetMyDevHandleID(IDevNodeStatusWinLink* node) = 0;
    virtual void UpdateMeasValueInWindow() = 0;
    virtual void RefreshPollingState(int pollingState) = 0;
    virtual void SetDeviceErrorModeOn(bool on) = 0;
    virtual bool Showing() const = 0;
};

class IDevTrendWindow {
public:
    virtual ~IDevTrendWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Asks the window to go; false when it refuses (recording runs and the user declines).
    virtual bool CanFree() = 0;
    virtual bool IsTrendEmpty() const = 0;
    virtual QString MyConnectedIDInStr() const = 0;
    virtual void UpdateMeasValues(int pollingState) = 0;
    TTrendWinCloseSettings FTrenWinMyCloseSettings = twcs_WinCloseHide;
    TNotifyEvent OnTrendWinShow;
    TNotifyEvent OnTrendWinClose;
    TNotifyEvent OnTrendWinClosed;
    TNotifyEvent OnTrendWinHide;
    TTrendWinCloseQweryEvent OnTrendWinCloseQwery;
};

class IDevCalWindow {
public:
    virtual ~IDevCalWindow() = default;
    virtual int ShowDeviceCalWindow(int devIndex) = 0;
    virtual void CloseWithResult(int modalResult) = 0;
    TNotifyEvent OnCalWindowShow;
    TNotifyEvent OnCalWindowClosed;
};

class IDevStatusWindow {
public:
    virtual ~IDevStatusWindow() = default;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual bool Showing() const = 0;
    virtual void SetRefreshEnabled(bool on) = 0;
    // Only the revision-7 status window takes the holder; false for others.
    virtual bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder) = 0;
    TNotifyEvent OnClosedEvent;
    TNotifyEvent OnCloseEvent;
    std::function<void(TObject* Sender, int NodeID, int DevID)> OnRefreshEvent;
};

// Echo-map and factory calibration windows share what the node needs.
class IDevAuxWindow {
public:
    virtual ~IDevAuxWindow() = default;
    virtual void Show() = 0;
    virtual int ShowModal() = 0;
    virtual void Close() = 0;
    virtual bool Showing() const = 0;
    virtual bool Modal() const = 0;
    virtual void CloseWithResult(int modalResult) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetRefreshEnabled(bool on) = 0;
    TNotifyEvent OnWinShowEvent;
    TNotifyEvent OnWinClosedEvent;
    TNotifyEvent OnRefreshGombEvent;
};
