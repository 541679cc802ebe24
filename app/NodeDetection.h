#pragma once
// The node window's device detection: starts it with the node's settings,
// follows the network's detection events into the window's scan dialog, and
// tells at the end what was found (and what answered but is not supported).
// The window keeps the dialog and the list.
#include "app/NodeWindowSide.h"
#include "hart/HARTNetworkTyp.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TBaseHARTNetwork;
class TNodeNetworkSettingsHolder;

class TNodeDetection {
    Q_DECLARE_TR_FUNCTIONS(TNodeDetection)

public:
    static constexpr const char* kNoDeviceAnsweredText
        = "No device answered the detection.\r\nCheck the modem, the wiring and the loop power, then detect again.";
    // Devices answered, but none of a type the program has a model for.
    static constexpr const char* kNoSupportedDeviceText = "No supported device answered the detection.";
    static constexpr const char* kUnsupportedDevicesText
        = "%d device(s) answered but are not supported by this program (another maker's or an unknown type) "
          "and are not listed.";

    static constexpr const char* kDetectionWaitsText = "Detection starts as soon as the running device read ends...";
    // The end of the tag reading that follows a detection, when some requests stayed unanswered.
    static constexpr const char* kTagReadMissesText
        = "Reading the devices' tag and message after the detection: %d request(s) were not answered:";
    // Behind a device's miss that left the rest of its reads unasked.
    static constexpr const char* kTagReadSkippedText = " (and the %d request(s) after it, not asked)";

    explicit TNodeDetection(INodeWindowSide& window);
    ~TNodeDetection();
    TNodeDetection(const TNodeDetection&) = delete;
    TNodeDetection& operator=(const TNodeDetection&) = delete;

    void SetNetwork(TBaseHARTNetwork* network);
    // Takes the network's detection events, or lets them go.
    void Wire();
    void Unwire();
    // Read the devices' tag and message once the detection found some.
    bool ReadTagsAfterDetect() const { return FReadTags; }
    void SetReadTagsAfterDetect(bool value) { FReadTags = value; }

    // Starts a detection over the range the settings give (`all`: the whole
    // range); a refused start closes the scan again. True when it started or
    // waits: while a device window's read runs (an echo window's, say) the
    // detection starts once the network is idle again.
    bool Start(bool all, const TNodeNetworkSettingsHolder& settings);
    bool Waiting() const { return static_cast<bool>(FWaiting); }
    void Stop();

    // The network's events.
    void SearchingStart(int position, bool special);
    void SearchingProgress(int position, TFoundTypes found, const QString& progressMsg);
    void Finished(int count, bool byUser);
    void Error(const QString& errorMsg, bool processEnd);

private:
    void StatusChanged(int status);
    // The reading that followed the detection has ended: one summary of what was not answered.
    void TagReadEnded();
    void StartWaiting();
    bool Refused();

    INodeWindowSide& FWindow;
    std::unique_ptr<THARTNetworkEventLinks> FLinks;
    // The detection asked for while the network was busy with a device's run.
    std::function<TNetworkStartResult()> FWaiting;
    QObject FLater; // queued starts go with this object
    QPointer<TBaseHARTNetwork> FNetwork;
    bool FReadTags = false;
    // The tag reading this part started after a detection is running.
    bool FTagReadRunning = false;
    // Addresses where a device answered the running detection but is not supported.
    QSet<int> FUnsupportedAddresses;
};
