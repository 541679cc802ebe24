/*
 * Asks one modem a yes/no question at a time through a single port that is driven on this object's
 * own thread. A question goes from the public call through Ask to Start, which prepares and opens
 * the port; a port callback or the deadline timer then calls Answer, and Finish closes the port
 * and wakes the asker. FRunning marks the port as taken for that whole trip. The question is
 * shared by asker and owner, so an asker may give up waiting while the owner still works on it.
 */
#include "comm/TQM719PortListModem.h"

#include "comm/CommPortListHolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>

// Kind to TimeOutMs are filled before the question is handed over and stay unchanged afterwards.
// Done and Result are the answer slot, written under Mutex.
struct TTQM719PortListModem::TQuestion {
    enum TKind { StateTest, TwinSearch };
    TKind Kind = StateTest;
    QString Port;
    int32_t SubTypeID = 0;
    QString BTPort;
    int32_t TimeOutMs = 0;
    bool Answered = false; // main thread only

    std::mutex Mutex;
    std::condition_variable Cond;
    bool Done = false;
    bool Result = false;

    void Complete(bool result)
    {
        {
            std::lock_guard lock(Mutex);
            // The first result stands; a later call changes nothing and wakes nobody.
            if (Done)
                return;
            Done = true;
            Result = result;
        }
        // Notified after the lock is released, so the woken thread can take the mutex at once.
        Cond.notify_all();
    }
    bool IsDone()
    {
        std::lock_guard lock(Mutex);
        return Done;
    }
};

// Lets a scan thread post to the owner only while the owner lives.
struct TTQM719PortListModem::TGate {
    std::mutex Mutex;
    TTQM719PortListModem* Owner = nullptr;
};

namespace {
// Waiting threads give the main thread this much beyond the question's own limit.
constexpr int kWaiterMarginMs = 2000;
}

TTQM719PortListModem::TTQM719PortListModem(QObject* owner)
    : QObject(owner)
    , FPort(std::make_unique<TTQM719ComPort>())
    , FGate(std::make_shared<TGate>())
{
    FGate->Owner = this;
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, [this] { Answer(false); });
    // A state test passes only when the command went through and the modem's own error and status
    // are both zero.
    FPort->OnCommandSuccessfull = [this](TObject*, uint16_t) {
        if (FRunning && FRunning->Kind == TQuestion::StateTest)
            Answer(FPort->LastCommandSendError() == csErr_NoErrorCmdSuccessfull && FPort->ErrorAndStatus() == 0);
    };
    FPort->OnCommandEngineError = [this](TObject*, TCommandSendError) {
        // The search list resends on its own and reports its end; a status read ends here.
        if (FRunning && FRunning->Kind == TQuestion::StateTest)
            Answer(false);
    };
    FPort->OnFindBTModemEnd = [this](TObject*, bool found, const QString&) {
        if (FRunning && FRunning->Kind == TQuestion::TwinSearch)
            Answer(found && FPort->ModeBTFindSuccessfull());
    };
    // When the search end was already reported, Answer ignores this second call.
    FPort->OnCommandListProcessEnd = [this](TObject*, bool) {
        if (FRunning && FRunning->Kind == TQuestion::TwinSearch)
            Answer(false); // only when the list ended without its search end
    };
}

// The gate is cleared first so that Ask posts nothing more, then a running question is completed
// with false so that its asker stops waiting.
TTQM719PortListModem::~TTQM719PortListModem()
{
    {
        std::lock_guard lock(FGate->Mutex);
        FGate->Owner = nullptr;
    }
    FDeadline.stop();
    if (FRunning)
        FRunning->Complete(false);
    FRunning.reset();
    // The handlers go before Close, so closing the port cannot call back into an object being
    // destroyed.
    FPort->OnCommandSuccessfull = nullptr;
    FPort->OnCommandEngineError = nullptr;
    FPort->OnFindBTModemEnd = nullptr;
    FPort->OnCommandListProcessEnd = nullptr;
    FPort->Close();
}

void TTQM719PortListModem::Install(TCommunicationPortList* list)
{
    if (!list)
        return;
    std::shared_ptr<TGate> gate = FGate;
    // The seams run on the scan thread; the gate keeps them from a destroyed owner.
    list->TestBTModemState = [gate](const QString& port, int32_t sub) {
        TTQM719PortListModem* owner = nullptr;
        {
            std::lock_guard lock(gate->Mutex);
            owner = gate->Owner;
        }
        return owner && owner->TestBTModemState(port, sub);
    };
    list->FindBTModuleOfModem = [gate](const QString& usb, int32_t sub, const QString& bt) {
        TTQM719PortListModem* owner = nullptr;
        {
            std::lock_guard lock(gate->Mutex);
            owner = gate->Owner;
        }
        return owner && owner->FindBTModuleOfModem(usb, sub, bt);
    };
}

bool TTQM719PortListModem::QuestionRunning() const
{
    // Stays true after the answer is chosen until Finish has closed the port.
    return FRunning != nullptr;
}

bool TTQM719PortListModem::TestBTModemState(const QString& portName, int32_t subTypeID)
{
    auto q = std::make_shared<TQuestion>();
    q->Kind = TQuestion::StateTest;
    q->Port = portName;
    q->SubTypeID = subTypeID;
    q->TimeOutMs = FStateTestTimeOutMs;
    return Ask(q);
}

bool TTQM719PortListModem::FindBTModuleOfModem(const QString& usbPort, int32_t subTypeID, const QString& btPort)
{
    auto q = std::make_shared<TQuestion>();
    q->Kind = TQuestion::TwinSearch;
    // The USB port is the one opened; the Bluetooth port name is only passed along with the search
    // command.
    q->Port = usbPort;
    q->SubTypeID = subTypeID;
    q->BTPort = btPort;
    q->TimeOutMs = FTwinSearchTimeOutMs;
    return Ask(q);
}

bool TTQM719PortListModem::Ask(const std::shared_ptr<TQuestion>& q)
{
    if (q->Port.isEmpty())
        return false;
    if (QThread::currentThread() == thread()) {
        // Start may complete the question at once, for example when the port is busy; the loop
        // below is then skipped.
        Start(q);
        QTimer tick; // keeps the loop waking while nothing else happens
        tick.start(10);
        while (!q->IsDone())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return q->Result;
    }
    {
        // Posting under the gate's lock keeps the destructor from clearing Owner between the check
        // and the post.
        std::lock_guard lock(FGate->Mutex);
        if (!FGate->Owner)
            return false;
        QMetaObject::invokeMethod(this, [this, q] { Start(q); }, Qt::QueuedConnection);
    }
    // The owner's timer starts only once the port is open, so the waiter allows more: by default
    // 60000 + 2000 = 62000 ms for a state test.
    QDeadlineTimer deadline(q->TimeOutMs + kWaiterMarginMs);
    std::unique_lock lock(q->Mutex);
    while (!q->Done) {
        // An interruption does not signal the condition, hence the short waits. Leaving here does
        // not cancel the question: it keeps the port until its own end, and new ones are refused
        // meanwhile.
        if (deadline.hasExpired() || QThread::currentThread()->isInterruptionRequested())
            return false;
        q->Cond.wait_for(lock, std::chrono::milliseconds(10));
    }
    return q->Result;
}

void TTQM719PortListModem::PreparePort(const QString& portName, int32_t subTypeID)
{
    if (FPort->Connected())
        FPort->Close();
    FPort->SetDevSubTypeID(subTypeID);
    // Each question may reach another modem: nothing the last one said (its
    // firmware, its Bluetooth serial mode) may refuse this one. A classic
    // Bluetooth port takes the modem's text commands, a USB port its binary ones.
    TTQM719CommandEngine* engine = FPort->CommandEngine();
    engine->ResetFrames();
    engine->SetCommunicationModeState(subTypeID == 2000 ? tqmCommMode_BTSerialPort : tqmCommMode_USBSerialPort);
    FPort->SetPort(portName);
    FPort->CommandEngineComPortSettings().Port = portName;
    FPort->CommandEngineBTComPortSettings().Port = portName;
}

void TTQM719PortListModem::Start(const std::shared_ptr<TQuestion>& q)
{
    if (FRunning || FPort->IsDeviceBusy()) {
        // Completed directly, because Answer would act on FRunning, which may belong to another
        // question.
        q->Complete(false);
        return;
    }
    // Must be set before the port is opened or used, since the callbacks and Answer do nothing
    // without it.
    FRunning = q;
    PreparePort(q->Port, q->SubTypeID);
    if (!FPort->Open()) {
        Answer(false);
        return;
    }
    FDeadline.start(q->TimeOutMs);
    if (q->Kind == TQuestion::StateTest) {
        FPort->SendReadStatusCmdToModem();
    } else if (!FPort->SendFindBTModulCmdToModem(q->BTPort)) {
        Answer(false); // not accepted
    }
}

void TTQM719PortListModem::Answer(bool result)
{
    if (!FRunning || FRunning->Answered)
        return;
    // Blocks a second outcome while Finish is still queued; FRunning stays set so no new question
    // can start before the port is closed.
    FRunning->Answered = true;
    // The port is closed outside its own event handler.
    QMetaObject::invokeMethod(this, [this, result] { Finish(result); }, Qt::QueuedConnection);
}

void TTQM719PortListModem::Finish(bool result)
{
    FDeadline.stop();
    if (FPort->Connected())
        FPort->Close();
    // FRunning is emptied before the asker wakes, so its next question is not refused because of
    // this one.
    std::shared_ptr<TQuestion> q = std::move(FRunning);
    FRunning.reset();
    if (q)
        q->Complete(result);
}
