#pragma once
// The port list's questions to TQM719 modems (does a classic Bluetooth modem
// answer its status command; does a USB modem find the Bluetooth module behind
// a given port), asked through one auxiliary modem port that lives on the
// owner's (main) thread, where its timers deliver their ticks.
//
// The port list asks on its scan thread: the question is handed to the main
// thread and the scan thread waits in 10 ms passes until the answer, the time
// limit or an interruption of the scan. Asked on the main thread itself (a scan
// run without its thread), the wait runs a local event loop so the port's
// timers still tick.
#include "comm/TQM719ComPort.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class TCommunicationPortList;

class TTQM719PortListModem : public QObject {
public:
    explicit TTQM719PortListModem(QObject* owner = nullptr);
    ~TTQM719PortListModem() override;

    // Fills the list's modem seams with this object's questions; the seams
    // answer false once this object is gone.
    void Install(TCommunicationPortList* list);

    // Both may be called on any thread; false also when another question runs,
    // the port does not open, the time runs out or the scan was interrupted.
    bool TestBTModemState(const QString& portName, int32_t subTypeID);
    bool FindBTModuleOfModem(const QString& usbPort, int32_t subTypeID, const QString& btPort);

    void SetStateTestTimeOutMs(int32_t ms) { if (ms > 0) FStateTestTimeOutMs = ms; }
    void SetTwinSearchTimeOutMs(int32_t ms) { if (ms > 0) FTwinSearchTimeOutMs = ms; }
    // The auxiliary port (command times and fixed waits can be tuned on it).
    TTQM719ComPort* Port() const { return FPort.get(); }
    bool QuestionRunning() const;

private:
    struct TQuestion;
    struct TGate;
    bool Ask(const std::shared_ptr<TQuestion>& q);
    void Start(const std::shared_ptr<TQuestion>& q);
    void Answer(bool result);
    void Finish(bool result);
    void PreparePort(const QString& portName, int32_t subTypeID);

    std::unique_ptr<TTQM719ComPort> FPort;
    std::shared_ptr<TGate> FGate;
    std::shared_ptr<TQuestion> FRunning; // main thread only
    QTimer FDeadline;
    int32_t FStateTestTimeOutMs = 60000;
    int32_t FTwinSearchTimeOutMs = 120000;
};
