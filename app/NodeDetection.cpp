/*
 * Starts a device detection for a node window and brings its events back to that window. Start()
 * either starts the network at once or keeps the start in FWaiting until StatusChanged() hears
 * that the network is idle. The handlers set by Wire() lead the run through SearchingStart() and
 * SearchingProgress() to Finished() or Error(). Finished() may start a tag reading, whose end is
 * noticed in StatusChanged() again and summed up by TagReadEnded(). SetNetwork() has to come
 * before Wire(), which works on the network set at that moment.
 */
#include "app/NodeDetection.h"

#include "app/NodeNetworkSettingsHolder.h"
#include "core/TextFormat.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DeviceIdentData.h"

#include <QStringList>
#include <QTimer>

TNodeDetection::TNodeDetection(INodeWindowSide& window)
    : FWindow(window)
    , FLinks(std::make_unique<THARTNetworkEventLinks>())
{
    // The handler takes effect once SetNetwork() registers the links with a network. It captures
    // this, so the links must not stay registered longer than this object lives.
    FLinks->OnSystemStatusChanged = [this](TObject*, int status) { StatusChanged(status); };
}

TNodeDetection::~TNodeDetection()
{
    // FLinks is freed right after this body, so the network has to drop its pointer to it first. A
    // network that was destroyed earlier leaves the QPointer null, and nothing needs to be done.
    if (FNetwork)
        FNetwork->UnRegisterLink(FLinks.get());
}

// Moves the status link from the old network to the new one; null just detaches. Handlers set by
// Wire() are not moved: Unwire() works on the current network, so it has to run before the switch.
void TNodeDetection::SetNetwork(TBaseHARTNetwork* network)
{
    if (FNetwork == network)
        return;
    if (FNetwork)
        FNetwork->UnRegisterLink(FLinks.get());
    // A waiting start has the old network captured and would start that one.
    FWaiting = nullptr;
    FNetwork = network;
    if (FNetwork)
        FNetwork->RegisterLink(FLinks.get());
}

void TNodeDetection::Wire()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    net->OnDeviceSearchingStart = [this](TObject*, int position, bool special) { SearchingStart(position, special); };
    net->OnDeviceSearchingProgress = [this](TObject*, int position, int, TFoundTypes found, const QString& msg) {
        SearchingProgress(position, found, msg);
    };
    net->OnEndOfDetect = [this](TObject*, uint8_t count) { Finished(count, false); };
    // The answer goes back through the reference parameter: a cancel by the user is allowed
    // whatever the count is.
    net->OnDetectCancelByUserEnabled = [](TObject*, uint8_t, bool& enabled) { enabled = true; };
    net->OnDetectCancelByUser = [this](TObject*, uint8_t count) { Finished(count, true); };
    net->OnErrorByDeviceDetect = [this](TObject*, uint8_t, const QString& msg, bool end) { Error(msg, end); };
}

void TNodeDetection::Unwire()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    net->OnDeviceSearchingStart = nullptr;
    net->OnDeviceSearchingProgress = nullptr;
    net->OnEndOfDetect = nullptr;
    net->OnDetectCancelByUserEnabled = nullptr;
    net->OnDetectCancelByUser = nullptr;
    net->OnErrorByDeviceDetect = nullptr;
}

// Builds the start as a closure first, so the same call can run now or later from StartWaiting().
// The settings are copied into it, so a change made while it waits does not alter the range.
bool TNodeDetection::Start(bool all, const TNodeNetworkSettingsHolder& s)
{
    if (!FNetwork)
        return false;
    // The range as the settings give it now, for a start now or once the network is idle.
    QPointer<TBaseHARTNetwork> net(FNetwork);
    // The closures hold the network by QPointer: one that was destroyed meanwhile yields
    // nsr_NoTransport instead of a call through a dangling pointer.
    std::function<TNetworkStartResult()> start;
    // The full range wins over the advanced mode: with `all` set, SpecialDetectOn() is not even
    // asked.
    if (all) {
        start = [net, max = s.GetAktMaxSAddressByFullRangeSettings()] { return net ? net->Detect(max) : nsr_NoTransport; };
    } else if (s.SpecialDetectOn()) {
        start = [net, retries = s.MaxRetryCount(), first = s.OnlyFirstDetect(), from = s.SDStartAddress(),
                 to = s.SDEndAddress()] { return net ? net->SpecialDetect(retries, first, from, to, false) : nsr_NoTransport; };
    } else {
        start = [net, max = s.GetAktMaxSAddressBy()] { return net ? net->Detect(max) : nsr_NoTransport; };
    }
    // A new request replaces one still waiting, so two detections cannot follow one another from a
    // single idle notice.
    FWaiting = nullptr;
    const TNetworkStartResult result = start();
    if (result == nsr_Started)
        return true;
    // A device window's read (never a detection, polling or recording, which
    // the user ends himself) is over in moments: the detection follows it.
    const TSystemStatus status = FNetwork->GetSystemStatus();
    // Example: nsr_Busy during a device read keeps the start and returns true, while nsr_Busy
    // during polling or a recording falls through to Refused(). Results other than nsr_Busy are
    // refused too, as waiting for idle is meant for a busy network.
    if (result == nsr_Busy && !FNetwork->DetectingIsProgress() && status != sys_stat_NetworkPolling
        && status != sys_stat_NetworkPollingIsPaused && status != sys_stat_RecordingNormalMode
        && status != sys_stat_RecordingSilentMode) {
        FWaiting = std::move(start);
        FWindow.NodeLog(tr(kDetectionWaitsText), LogClass_AutoByClassName);
        return true;
    }
    return Refused();
}

bool TNodeDetection::Refused()
{
    // A refused start raises no end event: put the window back as it was.
    FWindow.EndScan();
    FWindow.NodeLog(tr("Detection could not start (the network is busy or the range is wrong)."), LogClass_Warning);
    return false;
}

// Serves two waits with the same idle notice: the end of the tag reading and the start of a
// detection put off by Start(). Both are queued through the event loop with FLater as context, so
// they lapse when this object is destroyed.
void TNodeDetection::StatusChanged(int status)
{
    // Idle alone is not enough: while BatchInProgress() holds, the reading still has requests to
    // come. The flag is cleared before the summary is queued, so a second idle notice cannot queue
    // it twice.
    if (FTagReadRunning && status == sys_stat_IDLE && FNetwork && !FNetwork->BatchInProgress()) {
        FTagReadRunning = false;
        // Not inside the network's notice: the run is still closing.
        QTimer::singleShot(0, &FLater, [this, net = FNetwork] {
            // The network may have been destroyed or exchanged before the queued call runs; its
            // misses would then belong to another list.
            if (net && net == FNetwork)
                TagReadEnded();
        });
    }
    if (!FWaiting || status != sys_stat_IDLE)
        return;
    // Not inside the notice: the run that ended is still on the stack, and
    // other windows may take the idle network first; then this waits on.
    QTimer::singleShot(0, &FLater, [this, net = FNetwork] {
        if (net && net == FNetwork)
            StartWaiting();
    });
}

// Checks the status again, because the network may have become busy since the notice. FWaiting
// then stays set and the next idle notice tries once more.
void TNodeDetection::StartWaiting()
{
    if (!FWaiting || !FNetwork || FNetwork->GetSystemStatus() != sys_stat_IDLE)
        return;
    const auto start = std::move(FWaiting);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
    // happens before the call, so Waiting() is already false when the start raises events.
    FWaiting = nullptr;
    // A start refused here is not put back to wait; Refused() closes the scan.
    if (start() != nsr_Started)
        Refused();
}

// A waiting detection has not reached the network, so no end event will come and the scan is
// closed here. A running one is just cancelled; its end arrives through Finished().
void TNodeDetection::Stop()
{
    if (FWaiting) {
        FWaiting = nullptr;
        FWindow.EndScan();
        return;
    }
    if (FNetwork && FNetwork->DetectingIsProgress())
        FNetwork->DetectCancel();
}

void TNodeDetection::SearchingStart(int position, bool special)
{
    FWindow.NodeLog(special ? tr("Detection process started... (Advanced detection mode...)") : tr("Detection process started..."),
                    LogClass_AutoByClassName);
    FUnsupportedAddresses.clear();
    // What the bar says of an earlier detection is no longer so.
    FWindow.SetStatusPanel(0, QString());
    // The dialog's cancel action captures the network by QPointer and not this object, so it does
    // nothing once the network is gone.
    QPointer<TBaseHARTNetwork> net(FNetwork);
    FWindow.Dialogs().ShowScanDialog(FNetwork ? FNetwork->AktMaxDetectIndex() : 0,
                           tr("Detecting...  Short address: ") + QString::number(position), position, [net] {
                               if (net)
                                   net->DetectCancel();
                           });
}

void TNodeDetection::SearchingProgress(int position, TFoundTypes found, const QString& progressMsg)
{
    // A message of its own replaces the label alone; position and result of that call are not
    // used.
    if (!progressMsg.isEmpty()) {
        FWindow.Dialogs().UpdateScanLabel(progressMsg);
        return;
    }
    QString word;
    int cell = 0;
    // Example: f_found at position 5 gives "Detecting...  Short address: 5, Device found" with
    // cell 2. f_searching leaves the word empty and the cell 0.
    switch (found) {
    case f_searching: break;
    case f_found: word = tr("Device found"); cell = 2; break;
    case f_notfound: word = tr("Device Not found"); cell = 1; break;
    case f_notfound_searching_next: word = tr("not found, go to next"); cell = 1; break;
    case f_found_searching_next: word = tr("found, go to next"); cell = 2; break;
    case f_found_but_not_supported:
        word = tr("Device found, not supported");
        cell = 1;
        // A set, so an address reported twice counts as one unsupported device in Finished().
        FUnsupportedAddresses.insert(position);
        break;
    }
    FWindow.Dialogs().UpdateScanDialog(tr("Detecting...  Short address: ") + QString::number(position) + QStringLiteral(", ") + word,
                             position, cell);
    // The new device is taken to be the network's last: with three devices known, the window gets
    // index 2.
    if (found == f_found && FNetwork)
        FWindow.DeviceFound(FNetwork->DeviceCount() - 1);
}

// Common end for a completed and a cancelled detection. The scan is closed before results are
// listed or questions asked.
void TNodeDetection::Finished(int count, bool byUser)
{
    FWindow.EndScan();
    FWindow.DetectionEnded(count);
    FWindow.NodeLog(byUser ? Format(tr("Detection aborted by the User, the number of devices found: %d"), {count})
                           : Format(tr("Detection process is complete, the number of devices found: %d"), {count}),
                    LogClass_AutoByClassName);
    // Devices of other makers or of types without a model answer but are not listed: say so.
    const int unsupported = int(FUnsupportedAddresses.size());
    const QString unsupportedText = Format(tr(kUnsupportedDevicesText), {unsupported});
    if (unsupported > 0)
        FWindow.NodeLog(unsupportedText, LogClass_Warning);
    // A cancelled detection that found devices still lists them and may read their tags; one that
    // found none leaves just log entries. FTagReadRunning is set if the reading is still under way
    // after its start, since the idle notice that ends it is yet to come.
    if (count > 0) {
        FWindow.ListDevices(count);
        if (unsupported > 0)
            FWindow.SetStatusPanel(0, unsupportedText);
        // Unattended: what does not answer is noted and told once at the end, never asked about.
        if (FReadTags && FNetwork)
            FTagReadRunning = FNetwork->GetTagsMessage(true) == nsr_Started && FNetwork->BatchInProgress();
    } else if (!byUser && unsupported > 0) {
        FWindow.SetStatusPanel(0, unsupportedText);
        FWindow.Ask(mk_Information, tr(kNoSupportedDeviceText) + QStringLiteral("\r\n") + unsupportedText, mb_Ok, mb_None);
    } else if (!byUser) {
        // An empty list alone does not tell a new user that the line was asked.
        FWindow.SetStatusPanel(0, tr("No device answered."));
        FWindow.Ask(mk_Information, tr(kNoDeviceAnsweredText), mb_Ok, mb_None);
    }
}

void TNodeDetection::TagReadEnded()
{
    if (!FNetwork)
        return;
    const auto& misses = FNetwork->LastMultiRunMisses();
    if (misses.empty())
        return;
    QStringList lines;
    int requests = 0;
    for (const TBaseHARTNetwork::TMultiRunMiss& m : misses) {
        // The device may no longer exist; the line then shows the ID 000000 and no command name,
        // and the row is left alone.
        THART_Generic* e = FNetwork->GetDevice(m.DevIndex);
        const QString what = e ? e->GetCommandNameStr(m.Cmd) : QString();
        // Indexes count from 0, the text from 01: DevIndex 0 with ID 0x1A2B begins "Device: 01
        // [001a2b]".
        QString line = QStringLiteral("%1 [%2] %3 (Cmd %4): %5")
                           .arg(tr("Device: %1").arg(m.DevIndex + 1, 2, 10, QLatin1Char('0')))
                           .arg(e ? e->DeviceIdentData()->DevID() : 0, 6, 16, QLatin1Char('0'))
                           .arg(what)
                           .arg(m.Cmd)
                           .arg(m.Reason);
        // Requests counts the missed request together with those skipped after it: 4 means one
        // unanswered and 3 not asked, and adds 4 to the total.
        if (m.Requests > 1)
            line += Format(tr(kTagReadSkippedText), {m.Requests - 1});
        lines << line;
        requests += m.Requests;
        if (e)
            FWindow.SetRowStatusText(m.DevIndex, m.Reason);
    }
    const QString head = Format(tr(kTagReadMissesText), {requests});
    FWindow.NodeLog(head + QLatin1Char(' ') + lines.join(QStringLiteral("; ")), LogClass_Warning);
    QString panel = head;
    // The heading ends in a colon because a list follows it; the panel shows no list. A
    // translation may lack the colon, hence the test.
    if (panel.endsWith(QLatin1Char(':')))
        panel.chop(1);
    FWindow.SetStatusPanel(0, panel);
    FWindow.Ask(mk_Warning, head + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")), mb_Ok, mb_None);
}

// Errors that do not end the detection are ignored here. For one that does, the window gets the
// number of devices found so far, but no tag reading follows.
void TNodeDetection::Error(const QString& errorMsg, bool processEnd)
{
    if (!processEnd)
        return;
    FWindow.EndScan();
    FWindow.DetectionEnded(FNetwork ? FNetwork->DeviceCount() : 0);
    FWindow.NodeLog(Format(tr("Detection process is aborted! Error while searching: %s"), {errorMsg}), LogClass_AutoByClassName);
    FWindow.Ask(mk_Error, errorMsg, mb_Ok, mb_None);
}
