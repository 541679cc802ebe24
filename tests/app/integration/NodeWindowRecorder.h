/*
 * Stands in for the node window and its dialogs in tests: each call is turned into a short text
 * and put into one of several lists, which a test then compares. Order is kept within a list but
 * not between lists. Questions take their answers from a queue the test fills beforehand, and the
 * cancel callbacks are kept so that a test can press Cancel itself. Nothing is cleared on its own,
 * so a test with several rounds empties the lists between them.
 */
#pragma once
// The node window as its headless parts see it, recording what they ask of
// it; questions are answered from a script (else the answer that changes nothing).
#include "app/NodeWindowSide.h"

#include <QStringList>

#include <deque>

// Plays both interfaces in one object, so window calls and dialog calls land in the same event
// list in their true order.
class TNodeWindowRecorder : public INodeWindowSide, public INodeDialogsSide {
public:
    TMsgButton Ask(TMsgKind, const QString& text, TMsgButtons buttons, TMsgButton) override
    {
        asked << text;
        offered.push_back(buttons);
        // An unscripted question is still recorded, so a test sees it even though the run goes on.
        if (answers.empty())
            return SafeAnswer(buttons);
        const TMsgButton b = answers.front();
        answers.pop_front();
        return b;
    }
    void NodeLog(const QString& text, TLogClassType) override { log << text; }
    // The panel must be 0 to 3; it is not checked. Only the latest text of a panel is kept.
    void SetStatusPanel(int panel, const QString& text) override { status[panel] = text; }
    void SetRowStatusText(int row, const QString& text) override { rowStatus << QStringLiteral("%1:%2").arg(row).arg(text); }

    INodeDialogsSide& Dialogs() override { return *this; }
    void ShowConnecting(bool on) override { events << (on ? "connecting" : "connecting end"); }
    void ShowConnected(bool connected) override { events << (connected ? "connected" : "disconnected"); }
    void EndRunningDialogs() override { events << "dialogs end"; }
    // Runs f at once, so whatever it records stands between the two marks.
    void WithNetworkEventsOff(const std::function<void()>& f) override
    {
        events << "events off";
        f();
        events << "events on";
    }
    void ShowModemError(bool on) override { events << (on ? "modem error" : "modem error end"); }
    void CloseTrendWindowsOfLostPort() override { events << "trend windows closed"; }
    void EnableWindow() override { events << "enabled"; }

    void ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel) override
    {
        events << QStringLiteral("scan %1").arg(maximum);
        scan << QStringLiteral("%1 @%2").arg(text).arg(position);
        scanCancel = std::move(cancel);
    }
    void UpdateScanDialog(const QString& text, int position, int cell) override
    {
        scan << QStringLiteral("%1 @%2 #%3").arg(text).arg(position).arg(cell);
    }
    void UpdateScanLabel(const QString& text) override { scan << text; }
    void EndScan() override { events << "scan end"; }
    void DeviceFound(int index) override { events << QStringLiteral("found %1").arg(index); }
    void DetectionEnded(int count) override { events << QStringLiteral("detection end %1").arg(count); }
    void ListDevices(int count) override { events << QStringLiteral("list %1").arg(count); }

    void ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                           std::function<void()> cancel) override
    {
        // The flag prints as 1 or 0. Caption and title go in together, so a percent sign in the
        // caption is not taken for a place to fill.
        events << QStringLiteral("batch %1|%2|%3|%4").arg(caption, title).arg(maximum).arg(barVisible);
        batchCancel = std::move(cancel);
        batchOpen = true;
    }
    void UpdateBatchProgress(const QString& text, int position, int maximum) override
    {
        progress << QStringLiteral("%1 %2/%3").arg(text).arg(position).arg(maximum);
    }
    void UpdateBatchMaximum(int maximum) override { progress << QStringLiteral("max %1").arg(maximum); }
    // Follows the batch dialog's opening and closing, but a test may also set the flag directly.
    bool BatchCancelOffered() const override { return batchOpen; }
    void EndBatchProgress() override
    {
        events << "batch end";
        batchOpen = false;
    }
    void LaunchSettingsFile(TDev_HartGeneric&, bool save) override { events << (save ? "save file" : "load file"); }

    std::deque<TMsgButton> answers;
    QStringList asked, log, events, scan, progress, rowStatus;
    std::vector<TMsgButtons> offered;
    QString status[4];
    // Empty until the dialog has been shown; calling one before that throws. They stay set after
    // the dialog ends.
    std::function<void()> scanCancel, batchCancel;
    bool batchOpen = false;
};
