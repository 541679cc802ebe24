// The generic programming window on the simulator's generic HART 5 and HART 7
// devices, with nodes from the base network's factory and the window from the
// generic window factory, opened the way the node window opens it.
#include "comm/integration/LineTestSupport.h"
#include "core/MessageService.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/integration/NetworkLineSupport.h"
#include "app/gui/GuiWait.h"
#include "sim/HartMultidrop.h"
#include "sim/SimDevice.h"
#include "sim/SimLine.h"
#include "windows/DeviceHozzaferesForm.h"
#include "windows/GenericDeviceWindows.h"
#include "windows/HARTGenericPrgWindowForm.h"
#include "windows/HARTGenericProfilePrgWindowForm.h"
#include "windows/PrgSendPlan.h"

#include "TypeKeys.h"

#include <QApplication>
#include "windows/IdentityDateEditView.h"
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A simulated device whose stored settings the test can read.
class ProbedDevice : public sim::SimDevice {
public:
    using sim::SimDevice::SimDevice;
    // The four members below copy their value out inside Locked and return it by value, so a test
    // never keeps a reference into the device's storage.
    std::string Descriptor() const { return Locked([&] { return m_descriptor; }); }
    uint32_t FinalAssembly() const { return Locked([&] { return m_finalAssembly; }); }
    // The year is stored as an offset from 1900, so a stored 125 comes back as 2025. The order is
    // day, month, year: 14 March 2025 reads as {14, 3, 2025}.
    std::array<int, 3> Date() const { return Locked([&] { return std::array<int, 3> {m_day, m_month, m_year + 1900}; }); }
    // Upper range value first, lower second; expected pairs must be written in that order, as in
    // (9.0, 1.5).
    std::pair<float, float> Range() const { return Locked([&] { return std::make_pair(m_upperRange, m_lowerRange); }); }
    float Damping() const { return Locked([&] { return m_damping; }); }
};

// Strips white space at both ends, so a text the device holds padded to its full field length
// compares equal to the shorter text that was typed.
std::string Trimmed(const std::string& s)
{
    return QString::fromStdString(s).trimmed().toStdString();
}

// Runs each test against two simulated devices on a real port. A test sets Answer and Scenario,
// then calls net.ShowDeviceProgAblak(index). The message service's FormRunner hands the window to
// RunWindow, which runs Scenario on it and closes it, so when the call returns the window is gone
// and the devices' stored values can be checked.
class PrgWindowLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order and the addresses matter to the tests: index 0 is the HART 5 device at address
        // 0, index 1 the HART 7 device at address 1. The address test depends on 1 being taken.
        hart5 = std::make_shared<ProbedDevice>(sim::DeviceConfig {sim::DeviceKind::Hart5, 0, 0, 0});
        hart7 = std::make_shared<ProbedDevice>(sim::DeviceConfig {sim::DeviceKind::Hart7, 1, 0, 0});
        multidrop->AddDevice(hart5);
        multidrop->AddDevice(hart7);
        line = std::make_unique<sim::SimLine>(multidrop);
        std::string error;
        // The line has to run before the engine is set up, because its slave path becomes the
        // engine's port.
        ASSERT_TRUE(line->Start(&error)) << error;
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(QString::fromStdString(line->SlavePath()));
        engine.SetWaitTimeout(1000);
        engine.SetGapTime(30);
        engine.SetLogForm(&log);
        engine.Open();
        ASSERT_TRUE(engine.Connected());
        net.SetComEngine(&engine);
        net.SetWindowFactory(&windows);
        // Both devices are needed, so detection must not stop at the first one found.
        net.SetOnlyFirstDetect(false);
        int ends = 0;
        net.OnEndOfDetect = [&](TObject*, uint8_t) { ++ends; };
        ASSERT_EQ(net.Detect(1), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return ends > 0; }, 30000));
        // The handler holds a reference to the local counter, which dies with SetUp, so it has to
        // be removed before returning.
        net.OnEndOfDetect = nullptr;
        ASSERT_EQ(net.DeviceCount(), 2);

        // Stand-ins for the node window's handlers.
        net.OnOneDeviceCMDEnd = [this](TObject*, bool) { ++nodeWindowRunEnds; };
        engine.OnMessage = [this](TObject*, const QString& text) { nodeWindowMessages << text; };

        // Notes whether the network is held at the moment of the question, before any answer is
        // chosen. Without an Answer from the test, SafeAnswer picks from the buttons offered.
        service.Answerer = [this](const TMessageRequest& r) {
            heldAtQuestion.push_back(net.Held());
            return Answer ? Answer(r) : SafeAnswer(r.Buttons);
        };
        service.FormRunner = [this](QObject* form) { return RunWindow(form); };
    }

    // GoogleTest calls this after a failed SetUp too, hence the check on the line. The engine lets
    // go of the port before the line behind it stops.
    void TearDown() override
    {
        engine.Close();
        if (line)
            line->Stop();
    }

    // Takes the place of a modal run: shows the form, waits until it has hooked the network, runs
    // the test's Scenario, then closes the form as a user would. A form of another type, or one
    // that never hooks the network, gives 0 and its Scenario doesn't run; tests that set
    // scenarioRan notice this.
    int RunWindow(QObject* object)
    {
        auto* form = qobject_cast<THARTGenericPrgWForm*>(object);
        if (!form)
            return 0;
        window = form;
        form->show();
        // A button pressed before the window has the network's handlers would start a run whose
        // end the window doesn't hear of.
        if (!WaitFor([&] { return form->NetworkHooked(); }))
            return 0;
        if (Scenario)
            Scenario(*form);
        // A scenario may already have closed the window. Otherwise Escape asks it to close, and
        // the wait is long because closing can involve questions and further traffic.
        if (form->isVisible()) {
            Key(form, Qt::Key_Escape);
            WaitFor([&] { return !form->isVisible(); }, 20000);
        }
        // Despite its name this is true when the form is still visible after the close attempt,
        // that is, when closing did not finish. Tests expect false.
        closedWhileVisible = form->isVisible();
        window = nullptr;
        return form->result();
    }

    // Waits for both sides of a run: the network has no activity left and the window's
    // AblakTiltva() is false again. Checking only the network could let a test press a button
    // while the window is still handling the end of the run. Returns false after 20 seconds.
    bool WaitIdle(THARTGenericPrgWForm& form)
    {
        return WaitFor([&] { return !net.ActivityInProgress() && !form.AblakTiltva(); }, 20000);
    }

    // Long-frame commands the line saw from the given request on.
    std::vector<int> CommandsFrom(size_t first) const
    {
        return nettest::CommandsFrom(line->Requests(), first);
    }

    TDev_HartGeneric* Node(int index) const { return net.GetDevice_(index); }

    std::shared_ptr<sim::HartMultidrop> multidrop = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<ProbedDevice> hart5, hart7;
    std::unique_ptr<sim::SimLine> line;
    TComEngine engine;
    TComLog log;
    TBaseHARTNetwork net {nullptr, 3};
    TGenericDeviceWindows windows;
    // Declared before scope, which refers to it: members are destroyed in reverse order, so the
    // scope ends while the service still exists.
    TScriptedMessageService service;
    TMessageServiceScope scope {service};
    // Both functions are optional. An empty Answer falls back to SafeAnswer, an empty Scenario
    // just opens and closes the window. Tests let them capture locals by reference, which works
    // because they are called while the test body is still inside ShowDeviceProgAblak.
    std::function<TMsgButton(const TMessageRequest&)> Answer;
    std::function<void(THARTGenericPrgWForm&)> Scenario;
    THARTGenericPrgWForm* window = nullptr;
    bool closedWhileVisible = false;
    // One entry for each question asked, in order. Tests also check that it isn't empty where a
    // loop over it would otherwise pass without testing anything.
    std::vector<bool> heldAtQuestion;
    int nodeWindowRunEnds = 0;
    QStringList nodeWindowMessages;
};

// Confirms a Send but refuses the upload offered on closing, so whatever reaches a device came
// from the button the test pressed and not from the close. Questions are recognised by how their
// text begins; a reworded question falls through to SafeAnswer.
TMsgButton AnswerSendYesCloseNo(const TMessageRequest& r)
{
    if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
        return mb_Yes;
    if (r.Text.startsWith(QStringLiteral("The settings changed!")))
        return mb_No;
    return SafeAnswer(r.Buttons);
}

// Goes through the same steps on both devices: read, edit, send, then compare what the device
// stored. The HART 7 case adds the long tag, which brings one more command.
TEST_F(PrgWindowLine, ReadChangeAndSendIdentityOnHart5AndHart7)
{
    struct Case {
        int index;
        std::shared_ptr<ProbedDevice>* device;
        std::vector<int> sendOrder;
        bool longTag;
    };
    // Five changed groups need only three commands, since tag, descriptor and date travel together
    // in command 18. Final assembly number is 19, message 17, and the long tag 22 goes between 18
    // and 17 on HART 7 only.
    const Case cases[] = {{0, &hart5, {19, 18, 17}, false}, {1, &hart7, {19, 18, 22, 17}, true}};
    Answer = AnswerSendYesCloseNo;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        ProbedDevice& dev = **k.device;
        // An ASSERT inside the lambda leaves only the lambda, not the test. The flag is set on its
        // last line, so checking it after the window closes shows whether the scenario got to its
        // end.
        bool scenarioRan = false;
        Scenario = [&](THARTGenericPrgWForm& w) {
            // Read what the device holds.
            for (QPushButton* read : {w.ReadTagAndDescriptorGomb, w.ReadMessageGomb, w.ReadDevFinalAssemblyNumberGomb}) {
                read->click();
                // Each read is a run of its own, so the next button is pressed only when the
                // previous run is over.
                ASSERT_TRUE(WaitIdle(w));
            }
            EXPECT_EQ(w.TagEdit->text().trimmed().toStdString(), Trimmed(dev.Tag()));
            EXPECT_EQ(w.MessageEdit->text().trimmed().toStdString(), Trimmed(dev.Message()));
            EXPECT_EQ(uint32_t(w.DeviceFinalAssemblyNumberSPE->value()), dev.FinalAssembly());
            // The reads have just filled the edits from code; only changes after that may count as
            // settings to send.
            EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "a refresh marks nothing";
            EXPECT_FALSE(w.MentesGomb->isEnabled());
            EXPECT_EQ(w.DeviceLongTagGroupBox->isHidden(), !k.longTag);

            // The tag is entered as keystrokes and the other fields are set from code, so both
            // ways of changing a field have to mark its group.
            w.TagEdit->clear();
            Type(w.TagEdit, QStringLiteral("LT-101"));
            w.DesctriptorEdit->setText(QStringLiteral("TANK 7 LEVEL"));
            w.MessageEdit->setText(QStringLiteral("CHANGED BY TARVO"));
            w.DateTimePicker->setDate(QDate(2025, 3, 14));
            w.DeviceFinalAssemblyNumberSPE->setValue(123456);
            if (k.longTag)
                w.DeviceLongTagEdit->setText(QStringLiteral("Tank seven level"));
            for (TDevSettingsGroup g : {dsg_FinalAssemblyNumber, dsg_Tag, dsg_Descriptor, dsg_Date, dsg_Message})
                EXPECT_TRUE(w.IsGroupChanged(g)) << g;
            // The address was not touched, so it must stay out of the Send; the expected order
            // accordingly has no command 6.
            EXPECT_FALSE(w.IsGroupChanged(dsg_PollingAddress));
            ASSERT_TRUE(w.MentesGomb->isEnabled());

            // Remembers how many requests the line has seen, so that the reads above don't appear
            // among the commands of the Send.
            const size_t before = line->Requests().size();
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            EXPECT_EQ(CommandsFrom(before), k.sendOrder);
            EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << service.AskedTexts().toStdString();
            EXPECT_FALSE(w.MentesGomb->isEnabled());
            scenarioRan = true;
        };
        // The counter belongs to the handler standing in for the node window. It must not move
        // while the programming window is open, although several runs take place.
        const int endsBefore = nodeWindowRunEnds;
        net.ShowDeviceProgAblak(k.index);
        ASSERT_TRUE(scenarioRan);
        EXPECT_FALSE(closedWhileVisible);
        EXPECT_EQ(nodeWindowRunEnds, endsBefore) << "the window's runs are the window's";
        EXPECT_EQ(Trimmed(dev.Tag()), "LT-101");
        EXPECT_EQ(Trimmed(dev.Descriptor()), "TANK 7 LEVEL");
        EXPECT_EQ(Trimmed(dev.Message()), "CHANGED BY TARVO");
        EXPECT_EQ(dev.Date(), (std::array<int, 3> {14, 3, 2025}));
        EXPECT_EQ(dev.FinalAssembly(), 123456u);
        if (k.longTag) {
            EXPECT_EQ(dev.LongTag(), "Tank seven level");
        }
        EXPECT_EQ(Node(k.index)->DeviceProgWin(), nullptr) << "the node frees the window when it closes";
    }
    // Covers the questions of both windows, as the list is not cleared between the two cases.
    for (bool held : heldAtQuestion)
        EXPECT_TRUE(held) << "every question runs with the network held";
    EXPECT_FALSE(heldAtQuestion.empty());
    EXPECT_FALSE(net.Held());
}

// Send asks of an address another device has after the overwrite warning,
// which names what goes. Each button of the address question says what it
// does: "Type another address" (No) sends nothing and leaves the typed address
// to be changed, "Keep the old address" (Cancel) sends nothing and puts the
// device's address back, "Keep the new address" (Yes) sends the address first.
TEST_F(PrgWindowLine, SendAsksOfAnAddressInUseAndEachAnswerDoesWhatItSays)
{
    TMsgButton addressAnswer = mb_No;
    QStringList questions;
    TMsgButtonCaptions captions;
    QString overwrite;
    Answer = [&](const TMessageRequest& r) {
        // Keeps the text up to the first exclamation mark, which leaves out the list of values
        // that follows the overwrite warning. That list is checked separately through the full
        // text.
        questions << r.Text.section(QLatin1Char('!'), 0, 0);
        if (r.Text.startsWith(QStringLiteral("Are you sure upload")))
            overwrite = r.Text;
        if (r.Text.startsWith(QStringLiteral("The short HART address (1)"))) {
            captions = r.ButtonCaptions;
            return addressAnswer;
        }
        return AnswerSendYesCloseNo(r);
    };
    bool scenarioRan = false;
    Scenario = [&](THARTGenericPrgWForm& w) {
        w.ReadMessageGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        w.PollingAddress->setValue(1); // the HART 7 device's
        // A second, harmless change goes along with the address, to show what happens to the rest
        // of the Send when the address is turned down.
        w.MessageEdit->setText(QStringLiteral("NEW ADDRESS"));
        ASSERT_TRUE(w.IsGroupChanged(dsg_PollingAddress));
        size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(CommandsFrom(before).empty()) << "nothing of the Send goes out";
        // The order counts: the overwrite warning comes first, and the address question only after
        // it was answered with Yes.
        EXPECT_EQ(questions, (QStringList {QStringLiteral("Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten"),
                                           QStringLiteral("The short HART address (1) is already in use by another device")}));
        // Only the two edited groups are listed, the address ahead of the message, which is also
        // the order in which they are sent later.
        EXPECT_TRUE(overwrite.endsWith(QStringLiteral("These values go to the device:\r\nHART Device Short Address = 1\r\n"
                                                      "Message = \"NEW ADDRESS\"")))
            << overwrite.toStdString();
        EXPECT_EQ(captions, PrgAddressInUseCaptions());
        EXPECT_EQ(w.PollingAddress->value(), 1) << "No: the typed address stays to be changed";
        EXPECT_TRUE(w.IsGroupChanged(dsg_PollingAddress));
        EXPECT_TRUE(w.IsGroupChanged(dsg_Message));
        EXPECT_TRUE(w.MentesGomb->isEnabled());

        addressAnswer = mb_Cancel;
        before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(CommandsFrom(before).empty()) << "Cancel sends nothing either";
        // The device still has address 0, so the field returns to 0 and its change mark goes with
        // it, while the message edit keeps its own mark.
        EXPECT_EQ(w.PollingAddress->value(), 0) << "the device keeps its address and the field shows it";
        EXPECT_FALSE(w.IsGroupChanged(dsg_PollingAddress));
        EXPECT_TRUE(w.IsGroupChanged(dsg_Message)) << "the other change still waits";

        // The address button asks the same question and the same answers do the same.
        w.PollingAddress->setValue(1);
        before = line->Requests().size();
        w.WritePollingAddressGomb->click();
        // No run is expected, so there is no end to wait for. The fixed pause gives an unwanted
        // request time to show up on the line. The answer is still Cancel here, so the field goes
        // back to 0.
        Spin(200);
        EXPECT_TRUE(CommandsFrom(before).empty());
        EXPECT_EQ(w.PollingAddress->value(), 0);
        EXPECT_FALSE(w.IsGroupChanged(dsg_PollingAddress));

        addressAnswer = mb_Yes;
        w.PollingAddress->setValue(1);
        before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // Command 6 writes the polling address and 17 the message. The message goes out after the
        // device has moved to address 1 and still has to arrive, as the stored text confirms
        // below.
        EXPECT_EQ(CommandsFrom(before), (std::vector<int> {6, 17}));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << service.AskedTexts().toStdString();
        scenarioRan = true;
    };
    net.ShowDeviceProgAblak(0);
    ASSERT_TRUE(scenarioRan);
    EXPECT_EQ(Trimmed(hart5->Message()), "NEW ADDRESS");
    EXPECT_EQ(hart5->PollingAddress(), 1);
    for (bool held : heldAtQuestion)
        EXPECT_TRUE(held) << "every question runs with the network held";
}

// The window takes over the engine's and the network's handlers while open and must put the
// previous ones back when it closes. Both are checked: OnMessage by calling it directly,
// OnOneDeviceCMDEnd by a real run.
TEST_F(PrgWindowLine, TheNodeWindowsHandlersWorkAgainAfterClose)
{
    Scenario = [&](THARTGenericPrgWForm& w) {
        engine.OnMessage(nullptr, QStringLiteral("during"));
        EXPECT_EQ(w.StatusPanelText(0), QStringLiteral("during"));
    };
    net.ShowDeviceProgAblak(1);
    EXPECT_TRUE(nodeWindowMessages.isEmpty()) << "the window had the transport's messages while open";
    // Checked before the call, since calling an empty handler would end the test with an exception
    // instead of a failure.
    ASSERT_TRUE(engine.OnMessage);
    engine.OnMessage(nullptr, QStringLiteral("after"));
    EXPECT_EQ(nodeWindowMessages, QStringList {QStringLiteral("after")});

    THART_Generic* e = net.GetDevice(1);
    ASSERT_TRUE(e->RdMessage());
    // Taken before the command starts, so that even a very quick end of the run is counted.
    const int ends = nodeWindowRunEnds;
    ASSERT_EQ(net.SendOneCmd(1), nsr_Started);
    EXPECT_TRUE(RunUntil([&] { return nodeWindowRunEnds > ends; }, 20000)) << "the node window hears of runs again";
}

// A device that refuses the write must leave the edit marked as changed, so the user can send it
// again, and the refusal must be reported exactly once.
TEST_F(PrgWindowLine, ARefusedWriteKeepsItsGroupAndShowsTheError)
{
    // Set after detection and before the window opens; reading still works, only the write is
    // refused.
    hart5->SetWriteProtected(true);
    QStringList errors;
    Answer = [&](const TMessageRequest& r) {
        if (r.Kind == mk_Error)
            errors << r.Text;
        return AnswerSendYesCloseNo(r);
    };
    Scenario = [&](THARTGenericPrgWForm& w) {
        w.ReadMessageGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        w.MessageEdit->setText(QStringLiteral("NOT WRITTEN"));
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // The refusal is told from a posted call once the run is over.
        WaitFor([&] { return !errors.isEmpty(); });
        EXPECT_TRUE(w.IsGroupChanged(dsg_Message));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        // The status panel shows the device's own answer, the same text that the error message
        // quotes.
        EXPECT_EQ(w.StatusPanelText(2), QStringLiteral("INWRITE PROTECT!"));
    };
    net.ShowDeviceProgAblak(0);
    ASSERT_EQ(errors.size(), 1) << service.AskedTexts().toStdString();
    // No password was asked: the device's write protection is said as it answered it.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The device is write protected!\r\nRemove the write protection and try again!")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral(": INWRITE PROTECT!"))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QStringLiteral("password"))) << errors[0].toStdString();
    // The device still holds the text it had before, so nothing of the refused write was stored.
    EXPECT_EQ(Trimmed(hart5->Message()), "TARVO2 SIMULATOR");
    // The mark survives to the close, whose question names what Yes would send.
    EXPECT_TRUE(service.AskedTexts().contains(QStringLiteral("The settings changed!\r\nUpload the new settings (parameters) into the "
                                                             "device?\r\n\r\nThese values go to the device:\r\n"
                                                             "Message = \"NOT WRITTEN\"")))
        << service.AskedTexts().toStdString();
}

// The controls are hidden but still exist, and click() also works on a button that isn't shown.
// Hiding alone would therefore not keep the long tag commands off the line of a HART 5 device.
TEST_F(PrgWindowLine, LongTagOnlyForRevisionSeven)
{
    Scenario = [&](THARTGenericPrgWForm& w) {
        EXPECT_TRUE(w.DeviceLongTagGroupBox->isHidden());
        const size_t before = line->Requests().size();
        w.DeviceLongTagEdit->setText(QStringLiteral("Not for revision 5"));
        w.WriteDevLongTagGomb->click();
        w.ReadDevLongTagGomb->click();
        Spin(300);
        EXPECT_TRUE(CommandsFrom(before).empty());
    };
    // Upload questions would be confirmed, so an empty line can't be put down to a question having
    // been declined.
    Answer = AnswerSendYesCloseNo;
    net.ShowDeviceProgAblak(0);
}

// A range write carries a unit code along with both values. While the window doesn't know the unit
// it has to read it first, with command 15, and only then write with 35.
TEST_F(PrgWindowLine, RangeWriteReadsTheUnitFirst)
{
    Scenario = [&](THARTGenericPrgWForm& w) {
        w.OutputPVUpperRangeValue->setValue(8.0);
        w.OutputPVLowerRangeValue->setValue(1.5);
        const size_t before = line->Requests().size();
        w.WriteRangeGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(CommandsFrom(before), (std::vector<int> {15, 35}));
        // The reply to command 15 also carries the device's present range. It must not overwrite
        // the values typed before the write, or the old range would be sent back.
        EXPECT_DOUBLE_EQ(w.OutputPVLowerRangeValue->value(), 1.5) << "the edits keep what was written";
        const auto requests = line->Requests();
        ASSERT_FALSE(requests.empty());
        // The window is idle, so the last request on the line is the range write.
        const Bytes write = WithoutPreambles(requests.back().bytes);
        ASSERT_GE(write.size(), 9u);
        // In a long frame without preambles the delimiter takes 1 byte, the address 5, the command
        // 1 and the byte count 1, so the data starts at index 8. The unit code is the first data
        // byte of command 35.
        EXPECT_EQ(write[8], sim::units::kMetre) << "the unit the device reported, never an unknown one";
        // Now known: a second write goes out alone.
        const size_t again = line->Requests().size();
        w.OutputPVUpperRangeValue->setValue(9.0);
        w.WriteRangeGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // Only the upper value was changed. The lower one stays at 1.5 from the first write, which
        // gives the final range (9.0, 1.5).
        EXPECT_EQ(CommandsFrom(again), (std::vector<int> {35}));
    };
    net.ShowDeviceProgAblak(1);
    EXPECT_EQ(hart7->Range(), std::make_pair(9.0f, 1.5f));
}

// The output page's edits show 0 before anything was read: a value neither
// read from the device nor typed by the user never goes on the line.
TEST_F(PrgWindowLine, AValueNeitherReadNorTypedIsNeverWritten)
{
    const float dampingBefore = hart7->Damping();
    Scenario = [&](THARTGenericPrgWForm& w) {
        const std::pair<QPushButton*, const char*> writes[] = {{w.WriteRangeGomb, "range"},
                                                              {w.WriteDampingGomb, "damping"},
                                                              {w.TrimDACWriteZeroGomb, "trim zero"},
                                                              {w.TrimDACWriteSpanGomb, "trim span"}};
        // With nothing read or typed, each of the four writes has to be disabled, and its tip must
        // not be empty.
        for (const auto& [button, name] : writes) {
            EXPECT_FALSE(button->isEnabled()) << name;
            EXPECT_FALSE(button->toolTip().isEmpty()) << name << ": the tip says why";
        }
        const size_t before = line->Requests().size();
        // Real mouse clicks on the disabled buttons, to show that they have no effect on the line
        // either.
        QTest::mouseClick(w.WriteDampingGomb, Qt::LeftButton);
        QTest::mouseClick(w.WriteRangeGomb, Qt::LeftButton);
        Spin(300);
        EXPECT_TRUE(CommandsFrom(before).empty()) << "nothing went on the line";

        // Typed: that value's Write only (the range needs both of its ends).
        w.OutputPVDampingValue->setFocus();
        // Selecting all makes the typed digit replace the placeholder instead of being inserted
        // into it.
        w.OutputPVDampingValue->selectAll();
        Type(w.OutputPVDampingValue, QStringLiteral("3"));
        EXPECT_TRUE(w.WriteDampingGomb->isEnabled());
        EXPECT_TRUE(w.WriteDampingGomb->toolTip().isEmpty());
        w.OutputPVUpperRangeValue->setFocus();
        w.OutputPVUpperRangeValue->selectAll();
        Type(w.OutputPVUpperRangeValue, QStringLiteral("7"));
        EXPECT_FALSE(w.WriteRangeGomb->isEnabled()) << "the lower range value is still a placeholder";
        EXPECT_FALSE(w.TrimDACWriteZeroGomb->isEnabled());

        // Read: the device's values, all of them writable.
        w.ReadOutputGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        for (const auto& [button, name] : writes) {
            // The trim buttons are left out of this loop because a read doesn't supply their
            // values.
            if (button != w.TrimDACWriteZeroGomb && button != w.TrimDACWriteSpanGomb) {
                EXPECT_TRUE(button->isEnabled()) << name;
            }
        }
        EXPECT_FALSE(w.TrimDACWriteSpanGomb->isEnabled()) << "a trim current is never read, only typed";
        const size_t again = line->Requests().size();
        w.WriteDampingGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // Command 34 writes the damping. It goes out alone, as the read has already supplied what
        // it needs.
        EXPECT_EQ(CommandsFrom(again), (std::vector<int> {34}));
    };
    net.ShowDeviceProgAblak(1);
    // The read replaced the typed 3 with the device's own value, so writing it straight back
    // leaves the damping as it was before the window opened.
    EXPECT_FLOAT_EQ(hart7->Damping(), dampingBefore) << "the device's own damping went back, never 0";
}

// Actions that disturb the output current ask first, and a No keeps the line quiet. Once the
// window has set a fixed current, closing it must also release that current.
TEST_F(PrgWindowLine, FixedCurrentIsConfirmedAndEndedWhenTheWindowCloses)
{
    bool confirm = false;
    QStringList questions;
    Answer = [&](const TMessageRequest& r) {
        if (r.Text.contains(QStringLiteral("control loop"))) {
            // Keeps the first line of the question, the one that names the action and the current.
            questions << r.Text.section(QStringLiteral("\r\n"), 0, 0);
            return confirm ? mb_Yes : mb_No;
        }
        return SafeAnswer(r.Buttons);
    };
    Scenario = [&](THARTGenericPrgWForm& w) {
        // The questions give the currents as the boxes show them, in the user's locale.
        for (QDoubleSpinBox* box : { w.FixOutputCurrentValue, w.ZeroCurrent })
            box->setLocale(QLocale(QStringLiteral("de_DE")));
        // With the German locale the decimal mark is a comma, so 12.0 with three decimals reads
        // "12,000" in the question: twelve milliamperes, not twelve thousand.
        w.FixOutputCurrentValue->setValue(12.0);
        w.ZeroCurrent->setValue(4.0); // typed: a trim needs the meter's reading
        const size_t before = line->Requests().size();
        w.SetFixCurrentGomb->click();
        w.TrimDACWriteZeroGomb->click();
        w.RestartGomb->click();
        Spin(300);
        // Fixed current, zero trim and restart have each asked and been declined. The pause is a
        // fixed one since no run should start.
        EXPECT_TRUE(CommandsFrom(before).empty()) << "declined: nothing goes out";
        confirm = true;
        w.SetFixCurrentGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_FLOAT_EQ(hart5->FixedCurrent(), 12.0f);
        EXPECT_TRUE(w.FixedCurrentStartedHere());
    };
    net.ShowDeviceProgAblak(0);
    // Three declined questions and one confirmed make 4, so releasing the current on closing asks
    // no further question of this kind.
    EXPECT_EQ(service.AskedTexts().count(QStringLiteral("control loop")), 4);
    ASSERT_GE(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("Set the fixed output current to 12,000 mA."));
    EXPECT_EQ(questions[1], QStringLiteral("Trim DAC zero with 4,000 mA."));
    EXPECT_FALSE(closedWhileVisible);
    EXPECT_FLOAT_EQ(hart5->FixedCurrent(), 0.0f) << "leaving the window ends the fixed current it set";
}

TEST_F(PrgWindowLine, AnErrorQuestionHoldsTheNetwork)
{
    // Nothing answers: the run ends with the "No answer!" error, asked while held.
    hart7->SetPresent(false);
    // Shorter than the fixture's 1000, so the unanswered requests time out quickly.
    engine.SetWaitTimeout(150);
    QStringList errors;
    Answer = [&](const TMessageRequest& r) {
        if (r.Kind == mk_Error)
            errors << r.Text;
        return SafeAnswer(r.Buttons);
    };
    Scenario = [&](THARTGenericPrgWForm& w) {
        w.ReadMessageGomb->click();
        // A run that ends in an error must also leave the network idle and the window usable, not
        // only a successful one.
        ASSERT_TRUE(WaitIdle(w));
    };
    net.ShowDeviceProgAblak(1);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error: "))) << errors[0].toStdString();
    ASSERT_FALSE(heldAtQuestion.empty());
    for (bool held : heldAtQuestion)
        EXPECT_TRUE(held);
}

// The window is built without a node, so this covers only what it sets up itself: the tree, its
// link to the pages, the field limits and the state of the Send button.
TEST(PrgWindowPages, TreeShowsThePagesAndSelectsIdentification)
{
    THARTGenericPrgWForm w(nullptr, nullptr, nullptr);
    QTreeWidget* tree = w.DevicePrgTreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Device (HART Generic)"));
    QStringList children;
    for (int i = 0; i < root->childCount(); ++i)
        children << root->child(i)->text(0);
    EXPECT_EQ(children, (QStringList {QStringLiteral("Device Identification"), QStringLiteral("Sensor Info"),
                                      QStringLiteral("Output and PV"), QStringLiteral("Calibration")}));
    EXPECT_EQ(w.DevicePrgPageControl->currentWidget(), w.AdvancedModeDeviceIdentificationTabSheet);
    tree->setCurrentItem(root->child(2));
    EXPECT_EQ(w.DevicePrgPageControl->currentWidget(), w.OutputPVTabSheet);
    tree->setCurrentItem(root);
    // Selecting the root leaves the page chosen before it in place.
    EXPECT_EQ(w.DevicePrgPageControl->currentWidget(), w.OutputPVTabSheet) << "the root shows no page";
    // The limits are those of the HART fields: packed text of 6, 12 and 24 bytes holds 8, 16 and
    // 32 characters, and the long tag has 32 bytes of its own.
    EXPECT_EQ(w.TagEdit->maxLength(), 8);
    EXPECT_EQ(w.DesctriptorEdit->maxLength(), 16);
    EXPECT_EQ(w.MessageEdit->maxLength(), 32);
    EXPECT_EQ(w.DeviceLongTagEdit->maxLength(), 32);
    // The final assembly number has three bytes, so the largest value is 2^24 - 1 = 16777215.
    EXPECT_EQ(w.DeviceFinalAssemblyNumberSPE->maximum(), 16777215);
    EXPECT_DOUBLE_EQ(w.Span->maximum(), 22.0);
    EXPECT_FALSE(w.MentesGomb->isHidden());
    EXPECT_FALSE(w.MentesGomb->isEnabled());
    w.TagEdit->setText(QStringLiteral("X"));
    EXPECT_TRUE(w.MentesGomb->isEnabled());
}

// The smallest usable profile window: three empty basic pages, file methods that do nothing, and
// counters in the load hooks, so that mode switching and load nesting can be tested without a
// device or a file.
class TestProfileWindow : public THARTGenericProfilePrgWForm {
public:
    TestProfileWindow() : THARTGenericProfilePrgWForm(nullptr, nullptr, nullptr)
    {
        for (const char* caption : {"Basic 1", "Basic 2", "Basic 3"})
            AddBasicPage(new QWidget, QString::fromLatin1(caption));
    }
    void SaveSettingsToFile() override {}
    void LoadSettingsFromFile() override {}
    void DoBeginLoadFileUpdate() override { ++begins; }
    void DoEndLoadFileUpdate() override { ++ends; }
    int begins = 0, ends = 0;
    // Gives an empty text when nothing is selected, so a lost selection shows up as a failed
    // comparison and not as a crash.
    QString SelectedCaption() const
    {
        return DevicePrgTreeView->currentItem() ? DevicePrgTreeView->currentItem()->text(0) : QString();
    }
    // The captions under the root in display order; an empty list if the tree has no root.
    QStringList TreeChildren() const
    {
        QStringList out;
        QTreeWidgetItem* root = DevicePrgTreeView->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }
};

// Switching between basic and advanced mode replaces the tree's children. The window has to
// remember the page last used in basic mode and select it again on return.
TEST(ProfilePrgWindow, BasicAdvancedSwitchReturnsToTheLastPages)
{
    TestProfileWindow w;
    EXPECT_FALSE(w.TreeChildren().contains(QStringLiteral("Calibration")));
    EXPECT_FALSE(w.TreeChildren().contains(QStringLiteral("ProfileMode")));
    w.SetShowProfileModeStateInCaption(true);
    w.SetProfileModeOn(true);
    EXPECT_FALSE(w.ProfileModeSwitchButton->isHidden());
    w.SetBasicAdvancedMode(true);
    EXPECT_EQ(w.TreeChildren(), (QStringList {QStringLiteral("Basic 1"), QStringLiteral("Basic 2"), QStringLiteral("Basic 3")}));
    EXPECT_EQ(w.ProfileModeSwitchButton->text(), QStringLiteral("Advanced"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[Basic Mode]"))) << w.windowTitle().toStdString();
    // The third entry under the root belongs to page index 2, "Basic 3", the page expected back
    // after two switches.
    w.DevicePrgTreeView->setCurrentItem(w.DevicePrgTreeView->topLevelItem(0)->child(2));
    EXPECT_EQ(w.ProfileMode_BasicModePageControl->currentIndex(), 2);

    w.ProfileModeSwitchButtonClick();
    EXPECT_FALSE(w.BasicAdvancedMode());
    EXPECT_TRUE(w.TreeChildren().contains(QStringLiteral("Sensor Info")));
    // Exactly one bracket shows that the mode text in the title is replaced on each switch and not
    // appended to the previous one.
    EXPECT_EQ(w.windowTitle().count(QLatin1Char('[')), 1);
    w.ProfileModeSwitchButtonClick();
    EXPECT_EQ(w.SelectedCaption(), QStringLiteral("Basic 3"));
    EXPECT_EQ(w.windowTitle().count(QLatin1Char('[')), 1);
}

// The level is changed twice on the same window, so the tree and the status panel have to follow
// at once, and lowering the level must take the page away again.
TEST(ProfilePrgWindow, CalibrationPageFollowsTheUserLevel)
{
    TestProfileWindow w;
    w.SetUserSecurityLevel(51);
    EXPECT_TRUE(w.TreeChildren().contains(QStringLiteral("Calibration")));
    EXPECT_EQ(w.StatusPanelText(4), QStringLiteral("SuU"));
    w.SetUserSecurityLevel(17);
    EXPECT_FALSE(w.TreeChildren().contains(QStringLiteral("Calibration")));
    EXPECT_TRUE(w.StatusPanelText(4).isEmpty());
}

// Begin and End calls nest, and the hooks run only at the outermost pair. Two Begins and one End
// leave the window updating; the second End finishes it, so each hook has run once.
TEST(ProfilePrgWindow, LoadFileBracketAndFileActionsWithoutANode)
{
    TestProfileWindow w;
    w.BeginLoadFileUpdate();
    w.BeginLoadFileUpdate();
    w.EndLoadFileUpdate();
    EXPECT_TRUE(w.IsLoadFileUpdating());
    w.EndLoadFileUpdate();
    EXPECT_EQ(w.begins, 1);
    EXPECT_EQ(w.ends, 1);
    // The window was built without a node, so there is no device whose settings could be saved or
    // loaded, and the file actions stay hidden.
    EXPECT_FALSE(w.FileActionsVisible());
    EXPECT_TRUE(w.LoadDeviceSettingsFromFileGomb->isHidden());
}

} // namespace
