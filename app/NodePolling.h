#pragma once
// Polling of the node window's network: starting and stopping it, the
// measuring windows of the ticked rows, and what the network's polling notices
// mean for the device windows and the status bar. The window keeps its
// buttons; this class talks to the network.
#include <QCoreApplication>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TBaseHARTNetwork;

class TNodePolling {
    Q_DECLARE_TR_FUNCTIONS(TNodePolling)

public:
    void SetNetwork(TBaseHARTNetwork* network) { FNetwork = network; }
    bool InProgress() const;

    // Shows the measuring windows of the ticked rows at `at` and starts
    // polling; true when it started.
    bool Start(const std::vector<int>& tickedRows, QPoint at);
    void Stop();
    // A row was ticked or cleared: its measuring window follows (a window
    // shows at once only while polling runs).
    void SetMeasWindow(int row, bool on, QPoint at);
    // No row is ticked any more: polling ends and every measuring window goes.
    void EndWithoutTickedRows();
    bool HasVisibleTrends() const;
    // Polling has something to show: a ticked row, a measuring or a visible trend window.
    bool HasWork(bool anyRowTicked) const;

    // Takes the network's polling notices, or gives them back.
    void Wire();
    void Unwire();
    // What the notices mean for the window: polling began or ended, a row's
    // error text, a status-bar panel's text (2 progress, 3 time limit).
    std::function<void()> OnStarted;
    std::function<void()> OnEnded;
    std::function<void(int row, const QString& text)> ShowRowError;
    std::function<void(int panel, const QString& text)> ShowStatus;

    // The network's notices. DeviceError returns whether the device's row
    // shows the error text (a send of nothing is not the device's fault).
    bool DeviceError(const QString& errorMsg, int dev);
    void DeviceRecovered(int dev);
    // Refreshes the device's measuring and trend windows; returns the status-bar text.
    QString Progress(int devIndex, int cmdIndex, int state);
    // The status-bar text of the system's polling time limit; false when the
    // notice changes nothing (another limit runs, or none).
    bool MaxTimerText(uint32_t remaining, bool elapsed, bool global, QString& text) const;

private:
    QPointer<TBaseHARTNetwork> FNetwork;
};
