#pragma once
// Between the node window and the windows of its devices: opens a row's
// programming, calibration, status, trend and echo-map windows through the
// network, says which of them a row offers, and passes on the network's
// notices that a programming or calibration window opened or closed.
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>

class TBaseHARTNetwork;
class TDev_HartGeneric;

struct TDeviceTrendState {
    bool Available = false; // the row's device has windows at all
    bool Exists = false;
    bool Visible = false;
};

class TNodeDeviceWindowsGlue {
    Q_DECLARE_TR_FUNCTIONS(TNodeDeviceWindowsGlue)

public:
    // The question before a trend window holding data is freed.
    static QString TrendCloseQuestionText(const QString& connectedID);

    ~TNodeDeviceWindowsGlue();

    // Takes the network's window notices; nullptr lets them go.
    void SetNetwork(TBaseHARTNetwork* network);
    // Takes the network's window notices again (after someone else had them).
    void Wire();
    // Gives the network's window notices back (the window is going).
    void Release();

    void ShowProgWindow(int row);
    // Opens the calibration window when the row's device allows it.
    bool ShowCalWindow(int row, bool onlyWhenEnabled);
    bool CalibrationEnabled(int row) const;
    bool HasStatusWindow(int row) const;
    void ShowStatusWindow(int row);
    bool HasEchoMapWindow(int row) const;
    bool EchoMapSupported(int row) const;
    bool EchoMapCreated(int row) const;
    void ShowEchoMapWindow(int row);
    void CloseEchoMapWindow(int row);
    TDeviceTrendState TrendState(int row) const;
    // A row's programming window is open (from its show to its close): it holds the line.
    bool ProgWindowOpen() const { return FProgWindowOpen; }
    void ShowTrendWindow(int row);
    void CloseTrendWindow(int row);
    void CloseAllTrendWindows(bool free);
    // The port went: empty trend windows hide, those holding samples go as the user answers.
    void CloseAllTrendWindowsOfLostPort();
    void HideAllMeasWindows();
    // The device windows that read the device on request (a status window's
    // and an echo window's Refresh): off while the port is lost.
    void SetReadRequestsEnabled(bool on);
    void ClearCounters(int row);

    // Device settings to and from a file (the maker's devices only).
    TDev_HartGeneric* Node(int row) const;
    bool CanSaveAndLoadSettings(int row) const;
    // A save writes what the device holds now: it re-reads the device first
    // unless this same device was re-read at most 10 seconds ago.
    static bool SaveNeedsReRead(bool refreshBeforeSave, const QDateTime& lastReRead, int lastReReadRow, int row,
                                const QDateTime& now);
    // Marks every parameter in use for reading and starts the read; false when
    // none is in use or the network refused.
    bool StartSettingsReRead(int row);
    // Reads the device's status before a load; false when the network refused.
    bool StartStatusRead(int row);
    // Why the device takes no settings now (manual mode, write protection,
    // lock); empty when it does.
    QString LoadRefusal(int row) const;

    // The network's notices, with the device's row.
    std::function<void()> OnProgWinShown;
    std::function<void(int row)> OnProgWinClosed;
    std::function<void()> OnCalWinShown;
    // After the device's counters were cleared.
    std::function<void(int row)> OnCalWinClosed;
    // A device window's own read (a status or echo window's Refresh) needs the
    // port: true when it is open (or was opened now).
    std::function<bool()> OnOpenPortForRequest;

private:
    QPointer<TBaseHARTNetwork> FNetwork;
    bool FProgWindowOpen = false;
};
