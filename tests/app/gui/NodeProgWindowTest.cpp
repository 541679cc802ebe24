// A P350's programming window opened from its node window on a simulated
// line, with the program's window factory: a Refresh right after a Send finds
// the network free, the row keeps the device's answer after the window
// closes and shows the identity the device answered while the window is open.
#include "GuiWait.h"
#include "NodeOnSimLine.h"
#include "app/NodeListForm.h"
#include "controls/MyPHSpinEditView.h"
#include "core/MessageService.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "echomap/gui/PressKey.h"
#include "hart/integration/NetworkLineSupport.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/DevIdentityValues.h"
#include "windows/IdentityDateEditView.h"
#include "sim/HartFrame.h"
#include "sim/HartMultidrop.h"
#include "sim/MakerDevice.h"
#include "sim/SimLine.h"
#include "windows/gui/TypeKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class NodeProgWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::P350, 0));
        ASSERT_TRUE(device);
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        auto* network = new TZorHARTNetwork(nullptr, 4);
        network->SetWindowFactory(&windows);
        form = std::make_unique<TNodeListForm>(nullptr, 4);
        PutNodeOnSimLine(*form, network, line->SlavePath(), *log, 0);
        form->OnDeviceDetectEnd = [this](QObject*, int, int) { ++detectEnds; };
        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
                return mb_Yes;
            return r.DefaultButton != mb_None ? r.DefaultButton : mb_Ok;
        };
        form->show();
        form->TryConnectToCommunicationPort();
        form->NodeDetectStart();
        ASSERT_TRUE(WaitFor([&] { return detectEnds > 0; }, 30000));
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
        ASSERT_EQ(form->RowCount(), 1);
    }
    void TearDown() override
    {
        form.reset();
        line->Stop();
    }
    TBaseHARTNetwork* Network() const { return form->HartNetwork(); }
    bool Idle() const { return Network()->GetSystemStatus() == sys_stat_IDLE && !Network()->ActivityInProgress(); }
    bool WindowIdle(THARTZorModelPrgWForm& w) const
    {
        return WaitFor([&] { return Idle() && !w.AblakTiltva(); }, 30000);
    }
    // Opens row 0's programming window from the node window's action and
    // runs the scenario in it.
    void OpenProgWindow(const std::function<void(THARTZorModelPrgWForm&)>& scenario)
    {
        bool ran = false;
        messages.FormRunner = [&](QObject* object) {
            auto* w = qobject_cast<THARTZorModelPrgWForm*>(object);
            if (!w)
                return 0;
            w->show();
            EXPECT_TRUE(WaitFor([&] { return w->NetworkHooked(); }));
            EXPECT_TRUE(WindowIdle(*w));
            scenario(*w);
            ran = true;
            w->done(0);
            return w->result();
        };
        form->DeviceListView()->setCurrentItem(form->DeviceListView()->topLevelItem(0));
        ASSERT_TRUE(form->Action_DeviceSettings->isEnabled());
        form->Action_DeviceSettings->trigger();
        EXPECT_TRUE(ran);
    }
    static TMyPHSpinEditCustom* Spin(THARTZorModelPrgWForm& w, int number)
    {
        for (QWidget* control : w.findChildren<QWidget*>())
            if (auto* spin = dynamic_cast<TMyPHSpinEditCustom*>(control);
                spin && spin->CPHSettings() && spin->CPHSettings()->ParameterNumberID() == number)
                return spin;
        return nullptr;
    }
    static void Click(QPushButton* button) { ClickAt(button, button->rect().center()); }
    // Types a number over the box's text and enters it, as the user does.
    static void EnterNumber(TMyPHSpinEditCustom* spin, const QString& text)
    {
        spin->setFocus();
        spin->selectAll();
        Type(spin, text);
        Key(spin, Qt::Key_Return);
    }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<sim::MakerDevice> device;
    std::unique_ptr<sim::SimLine> line;
    std::unique_ptr<TLogForm> log = std::make_unique<TLogForm>(nullptr, 4, true);
    TZorDeviceWindows windows;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    std::unique_ptr<TNodeListForm> form;
    int detectEnds = 0;
    QStringList asked;
};

struct TSendCase {
    int Number;
    const char* Typed;
    bool Accepted; // the device takes it
};

class NodeProgWindowSend : public NodeProgWindow, public ::testing::WithParamInterface<TSendCase> {};

TEST_P(NodeProgWindowSend, RefreshRightAfterSendFindsTheNetworkFreeAndTheRowKeepsItsAnswer)
{
    const TSendCase c = GetParam();
    const double before = device->Param(c.Number).value;
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* spin = Spin(w, c.Number);
        ASSERT_NE(spin, nullptr);
        EnterNumber(spin, QString::fromLatin1(c.Typed));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        Click(w.MentesGomb);
        // Refresh pressed right after Send, while the write still runs: it
        // waits for the run, it does not meet a busy network.
        ASSERT_TRUE(w.AblakTiltva()) << "the write runs";
        EXPECT_FALSE(w.DownloadDeviceSettingsFromDeviceGomb->isEnabled());
        asked.clear();
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(WaitFor([&] { return !w.AblakTiltva(); }, 30000));
        EXPECT_TRUE(w.DownloadDeviceSettingsFromDeviceGomb->isEnabled()) << "usable again once the run ended";
        // And pressed at once after the end: the network is free.
        const int readsBefore = int(line->Requests().size());
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(WindowIdle(w));
        EXPECT_FALSE(asked.contains(QStringLiteral("The network is busy, try again later!")))
            << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_GT(int(line->Requests().size()), readsBefore) << "the refresh read the device";
        EXPECT_NEAR(device->Param(c.Number).value, c.Accepted ? QString::fromLatin1(c.Typed).toDouble() : before, 1e-4);
    });
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 10000));
    EXPECT_EQ(form->CellText(0, dlc_Status), QStringLiteral("OK!")) << "the device's last answer stays";
}

INSTANTIATE_TEST_SUITE_P(Values, NodeProgWindowSend,
                         ::testing::Values(TSendCase { 6, "42", true }, TSendCase { 10, "31", false }),
                         [](const ::testing::TestParamInfo<TSendCase>& info) {
                             return std::string(info.param.Accepted ? "Accepted" : "Refused");
                         });

// A Send the device refused and undid: the identity it asked for is not the
// device's, so neither the row, nor the address the program talks to, nor the
// window opened again shows it; the open window keeps it as a change.
TEST_F(NodeProgWindow, AnUndoneSendLeavesTheIdentityAsTheDeviceHasIt)
{
    const QString tag = form->CellText(0, dlc_Tag);
    const QString address = form->CellText(0, dlc_Address);
    ASSERT_EQ(tag, QString::fromStdString(device->Tag()));
    ASSERT_EQ(Network()->GetDevice(0)->DeviceIdentData()->ShortAddress(), 0);
    // A sensor that reaches past the device's P04 range: the device itself refuses 999 m.
    device->SetSensorUpperLimit(1000.0f);
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        TDevIDAndInfo_Frame& id = *w.DevIDAndInfo_Frm;
        id.TagLineEdit()->setFocus();
        id.TagLineEdit()->selectAll();
        Type(id.TagLineEdit(), QStringLiteral("NEWTAG"));
        id.PollingAddressEdit()->setFocus();
        id.PollingAddressEdit()->selectAll();
        Type(id.PollingAddressEdit(), QStringLiteral("5"));
        TMyPHSpinEditCustom* p04 = Spin(w, 4);
        ASSERT_NE(p04, nullptr);
        EnterNumber(p04, QStringLiteral("999"));
        ASSERT_TRUE(w.IsGroupChanged(dsg_Tag));
        ASSERT_TRUE(w.IsGroupChanged(dsg_PollingAddress));
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(WindowIdle(w));
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), before), (std::vector<int> {1, 2})) << "the write undone";
        for (int identity : {6, 18})
            EXPECT_EQ(std::count(cmds.begin(), cmds.end(), identity), 0) << "command " << identity << " went";
        const TDeviceIdentData& engineId = *Network()->GetDevice(0)->DeviceIdentData();
        EXPECT_EQ(engineId.ShortAddress(), 0) << "the program still talks to the device's address";
        EXPECT_EQ(engineId.Tag(), tag);
        // The window keeps what the user typed as changed, for the next Send.
        EXPECT_EQ(id.TagLineEdit()->text(), QStringLiteral("NEWTAG"));
        EXPECT_EQ(id.PollingAddressEdit()->value(), 5);
        EXPECT_TRUE(w.IsGroupChanged(dsg_Tag));
        EXPECT_TRUE(w.IsGroupChanged(dsg_PollingAddress));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
    });
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 10000));
    EXPECT_EQ(device->Tag(), tag.toStdString());
    EXPECT_EQ(form->CellText(0, dlc_Tag), tag);
    EXPECT_EQ(form->CellText(0, dlc_Address), address);
    // Opened again: the device's identity, nothing to send.
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        EXPECT_EQ(w.DevIDAndInfo_Frm->TagLineEdit()->text(), tag);
        EXPECT_EQ(w.DevIDAndInfo_Frm->PollingAddressEdit()->value(), 0);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
    });
}

// A Send the device never answers: once the window closes, the row says so,
// not the "OK!" of the reads before it.
TEST_F(NodeProgWindow, ASendThatGotNoAnswerLeavesTheRowSayingSo)
{
    // Opened and closed: the window read the device, the row says "OK!".
    OpenProgWindow([](THARTZorModelPrgWForm&) {});
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 10000));
    ASSERT_EQ(form->CellText(0, dlc_Status), QStringLiteral("OK!"));
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* spin = Spin(w, 6);
        ASSERT_NE(spin, nullptr);
        EnterNumber(spin, QStringLiteral("42"));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        sim::FaultSettings silent;
        silent.silentCount = -1;
        line->SetFaults(silent);
        asked.clear();
        Click(w.MentesGomb);
        // Asked again and again before the run gives up.
        ASSERT_TRUE(WaitFor([&] { return Idle() && !w.AblakTiltva(); }, 120000));
        EXPECT_TRUE(asked.join(QLatin1Char('|')).contains(QStringLiteral("No answer"))) << asked.join(QLatin1Char('|')).toStdString();
    });
    line->SetFaults(sim::FaultSettings {});
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 10000));
    EXPECT_EQ(form->CellText(0, dlc_Status), QStringLiteral("No answer!"));
}

// A device's date reads alike on the basic and the advanced identity page,
// in the info box and in the node row: the user's short date form with a
// four-digit year. Given in that form, the basic page's editor takes it (a
// year of the other century too) and the advanced page shows the same.
TEST_F(NodeProgWindow, TheDeviceDateReadsAlikeEverywhereAndItsEditorTakesWhatItShows)
{
    const QString shown = DeviceInfoDateText(QDate(2024, 1, 1)); // the simulated device's date
    EXPECT_EQ(form->CellText(0, dlc_Date), shown);
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        TIdentityDateEdit* basic = w.DevIDAndInfo_Frm->DatePicker();
        EXPECT_EQ(basic->text(), shown);
        EXPECT_EQ(w.DateTimePicker->text(), shown);
        auto* infoBox = w.findChild<QLabel*>(QStringLiteral("DeviceDate_StaticText"));
        ASSERT_NE(infoBox, nullptr);
        EXPECT_EQ(infoBox->text(), shown);
        // Pasted in the form it shows (a two-digit year would have read 2024).
        const QDate typed(1924, 3, 15);
        QApplication::clipboard()->setText(DeviceInfoDateText(typed));
        basic->setFocus();
        basic->selectAll();
        QTest::keyClick(basic, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(basic->date(), typed) << basic->text().toStdString();
        EXPECT_EQ(w.DateTimePicker->date(), typed);
        EXPECT_EQ(w.DateTimePicker->text(), DeviceInfoDateText(typed));
    });
}

// The tag in the device's last answer to command 18, as it went on the line.
QString AnsweredTag18(const std::vector<sim::LineRecord>& replies)
{
    QString tag;
    for (const sim::LineRecord& r : replies) {
        const sim::Bytes& b = r.bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        const size_t at = i < b.size() && (b[i] & 0x80) ? i + 6 : i + 2; // long or short address
        // Command, byte count and the two status bytes, then the packed tag.
        if (at + 4 + 6 <= b.size() && b[at] == 18)
            tag = QString::fromStdString(sim::UnpackAscii(b, at + 4, 6)).trimmed();
    }
    return tag;
}

// The identity the device answered shows in its row at once, while the
// programming window stays open: after a Send of tag, date and message, and
// after a Refresh that found them changed by another master.
class NodeProgWindowIdentity : public NodeProgWindow {
protected:
    // Types over a line edit's text, as the user does.
    static void TypeOver(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        Type(edit, text);
    }
    static void TypeDate(TIdentityDateEdit* editor, const QDate& date)
    {
        editor->setFocus(Qt::TabFocusReason);
        editor->selectAll();
        QTest::keyClicks(editor, DeviceInfoDateText(date));
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    // Another master (its address bit clear) writes tag, descriptor and date with command 18.
    void WriteIdentityAsOtherMaster(const std::string& tag, const std::string& descriptor, const QDate& date)
    {
        ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*device, tag, descriptor,
                                                        {uint8_t(date.day()), uint8_t(date.month()), uint8_t(date.year() - 1900)}))
            << "the device answered the other master";
        ASSERT_EQ(device->Tag(), tag);
    }
    QString Row(TDeviceListColumn column) const { return form->CellText(0, column); }
};

TEST_F(NodeProgWindowIdentity, ASendShowsTheAnsweredIdentityInTheRowWhileTheWindowIsOpen)
{
    const QDate date(2021, 6, 20);
    ASSERT_NE(Row(dlc_Date), DeviceInfoDateText(date));
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        TDevIDAndInfo_Frame& id = *w.DevIDAndInfo_Frm;
        TypeOver(id.TagLineEdit(), QStringLiteral("NEWTAG"));
        TypeDate(id.DatePicker(), date);
        TypeOver(id.MessageLineEdit(), QStringLiteral("NEW MESSAGE"));
        ASSERT_TRUE(w.IsGroupChanged(dsg_Tag));
        ASSERT_TRUE(w.IsGroupChanged(dsg_Date)) << id.DatePicker()->text().toStdString();
        ASSERT_TRUE(w.IsGroupChanged(dsg_Message));
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(WindowIdle(w));
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        ASSERT_EQ(std::count(cmds.begin(), cmds.end(), 18), 1);
        ASSERT_EQ(std::count(cmds.begin(), cmds.end(), 17), 1);
        ASSERT_EQ(device->Tag(), "NEWTAG");
        EXPECT_EQ(AnsweredTag18(line->Replies()), QStringLiteral("NEWTAG"));
        EXPECT_EQ(Row(dlc_Tag), QStringLiteral("NEWTAG"));
        EXPECT_EQ(Row(dlc_Date), DeviceInfoDateText(date));
        EXPECT_EQ(Row(dlc_Message), QString::fromStdString(device->Message()).trimmed());
        EXPECT_EQ(Row(dlc_Message), QStringLiteral("NEW MESSAGE"));
        EXPECT_TRUE(w.isVisible()) << "the window is still open";
    });
}

TEST_F(NodeProgWindowIdentity, ARefreshShowsATagWrittenBehindTheWindowInTheRow)
{
    const QDate date(2022, 3, 15);
    OpenProgWindow([&](THARTZorModelPrgWForm& w) {
        const QString descriptor = w.DevIDAndInfo_Frm->DescriptorLineEdit()->text();
        WriteIdentityAsOtherMaster("BEHIND", descriptor.toStdString(), date);
        EXPECT_NE(Row(dlc_Tag), QStringLiteral("BEHIND")) << "nothing read yet";
        const size_t before = line->Requests().size();
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(WindowIdle(w));
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        ASSERT_GE(std::count(cmds.begin(), cmds.end(), 13), 1) << "the Refresh read the identity";
        EXPECT_EQ(w.DevIDAndInfo_Frm->TagLineEdit()->text(), QStringLiteral("BEHIND"));
        EXPECT_EQ(Row(dlc_Tag), QStringLiteral("BEHIND"));
        EXPECT_EQ(Row(dlc_Date), DeviceInfoDateText(date));
        EXPECT_EQ(Row(dlc_Descriptor), descriptor);
        EXPECT_TRUE(w.isVisible()) << "the window is still open";
    });
}

} // namespace
