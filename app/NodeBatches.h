#pragma once
// The node window's batches: a run of commands to one device (status read,
// settings read or download) or to every device (the tag reading after a
// detection). Follows the network's batch events into the window's progress
// dialog, asks the error questions, and runs the settings-file save or load
// that waited for a run to end. The window keeps the dialog.
#include "app/NodeWindowSide.h"
#include "hart/HARTNetworkTyp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class TBaseHARTNetwork;
class TNodeDeviceWindowsGlue;

class TNodeBatches {
    Q_DECLARE_TR_FUNCTIONS(TNodeBatches)

public:
    // How often a settings file operation waiting for the network to go idle looks again.
    static constexpr int kSettingsFileLaunchTries = 200;

    TNodeBatches(INodeWindowSide& window, TNodeDeviceWindowsGlue& windows, int nodeID);

    void SetNetwork(TBaseHARTNetwork* network) { FNetwork = network; }
    // Takes the network's batch events, or lets them go.
    void Wire();
    void Unwire();

    // Save or load the settings of the row's device (a row the user may use).
    void SaveSettings(int row);
    void LoadSettings(int row);
    // Re-read the device before saving its settings (unless just re-read).
    void SetRefreshSettingsBeforeSave(bool value) { FRefreshSettingsBeforeSave = value; }
    // The clock of the save re-read rule.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The network's events.
    void SingleStart(uint8_t count, TSystemStatus status);
    void SingleProgress(bool query, uint8_t dev, uint8_t count, uint8_t index, uint8_t cmd);
    void SingleError(const QString& errorMsg, uint8_t dev, TRetryErrorMode& mode);
    // A single-device run ended (also by cancel): a save or load waiting for it follows.
    void SingleEnd(bool endError, bool cancelled);
    void MultiStart(int count);
    void MultiProgress(bool query, int dev, int count, int sum, uint8_t cmd);
    void MultiError(const QString& errorMsg, uint8_t dev, TRetryErrorMode& mode);
    void CancelQuery(bool& enabled);
    void End();

private:
    void ErrorAnswer(const QString& errorMsg, const QString& text, TRetryErrorMode& mode);
    void ClearSaveLoadFlags();
    QString ProgressText(int devIndex, int shownNumber, uint8_t cmd) const;
    QString Caption() const;
    void ShowRun(const QString& title, int count, bool barVisible, void (TBaseHARTNetwork::*cancel)());
    void ShowProgress(bool query, int devIndex, int shownNumber, int position, int count, uint8_t cmd);
    // The settings file operation that waited for a run, once the network is idle.
    void LaunchSettingsFileWhenIdle(int row, bool save, int triesLeft);

    INodeWindowSide& FWindow;
    TNodeDeviceWindowsGlue& FWindows;
    int FNodeID;
    QPointer<TBaseHARTNetwork> FNetwork;
    bool FRefreshSettingsBeforeSave = true;
    QDateTime FLastReRead;
    int FLastReReadRow = -1;
    bool FSaveWhenDone = false;
    int FSaveRow = -1;
    bool FLoadWhenDone = false;
    int FLoadRow = -1;
    // Guards the delayed launches: they do nothing once this part is gone.
    QObject FLaunchContext;
};
