// The node window's Calibration on a simulated line with a P350 whose node
// offers user calibration (this program's nodes never do) and a KR610: the
// action follows the row, opens the calibration window of the row's node
// between the network's log rows, the window reads the calibration values at
// opening and sends a changed one (with a locked device's password); after it
// closed, the node window has the network again, the device's values are
// left unchanged and its counters cleared.
#include "GuiWait.h"
#include "NodeOnSimLine.h"
#include "common/UserNumberText.h"
#include "app/NodeListForm.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/DeviceModels.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorHARTNetwork.h"
#include "sim/HartMultidrop.h"
#include "sim/MakerDevice.h"
#include "sim/SimLine.h"
#include "windows/GenericCalParamModel.h"
#include "windows/GenericCalWForm.h"
#include "windows/GenericDeviceWindows.h"
#include "windows/OpenDevicePasswordForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Changing this one answer is enough to switch the node window's calibration action on; the P350's
// parameters and communication stay those of the real model.
class CalibratingP350 : public TDev_HARTZorTessamountP350 {
public:
    using TDev_HARTZorTessamountP350::TDev_HARTZorTessamountP350;
    bool DeviceCalibrateIsExist() const override { return true; }
};

// Replaces the node class at the point where the network makes a node for a found model, so
// detection and everything after it run unchanged.
class CalibratingNetwork : public TZorHARTNetwork {
public:
    using TZorHARTNetwork::TZorHARTNetwork;

protected:
    std::unique_ptr<TDev_HartGeneric> CreateModelNode(const TZorDeviceModel& model, int deviceIndex) override
    {
        // The KR610 keeps its ordinary node and so serves as the row whose calibration action must
        // stay disabled.
        if (model.EchoModel != TZorEchoModel::P350)
            return TZorHARTNetwork::CreateModelNode(model, deviceIndex);
        auto node = std::make_unique<CalibratingP350>(this, deviceIndex, int(MyID()));
        // Until it is returned the node belongs to the local pointer, so a failed Setup destroys
        // it and the caller gets null.
        if (!node->Setup())
            return nullptr;
        // The calibration parameters belong to the service level.
        node->SetUserSecurityLevel(127);
        return node;
    }
};

class NodeCalibration : public ::testing::Test {
protected:
    // Leaves an idle node window with two rows. The devices join before the line starts, and the
    // answerers are in place before detection, so a question that comes up on the way is answered
    // and recorded.
    void SetUp() override
    {
        p350 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::P350, 0));
        ASSERT_NE(p350, nullptr);
        hart->AddDevice(sim::DeviceKind::KR610, 1);
        // A value of its own, so the test can tell that the window read it from the device; 0.25
        // is exact in binary and survives the conversion to float.
        ASSERT_TRUE(p350->SetParam(50, 0.25));
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        auto* network = new CalibratingNetwork(nullptr, 4);
        network->SetWindowFactory(&windows);
        form = std::make_unique<TNodeListForm>(nullptr, 4);
        PutNodeOnSimLine(*form, network, line->SlavePath(), *log, 1);
        form->OnDeviceDetectEnd = [this](QObject*, int, int) { ++detectEnds; };
        // Runs for each request and notes its text. Without a scripted answer Ignore goes before
        // Yes, so a question offering both is answered with Ignore and the batch goes on.
        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (Answer)
                return Answer(r);
            // Parameters the simulated device lacks are skipped.
            return (r.Buttons & mb_Ignore) ? mb_Ignore : (r.Buttons & mb_Yes) ? mb_Yes : SafeAnswer(r.Buttons);
        };
        messages.FormRunner = [this](QObject* f) { return RunForm(f); };
        form->show();
        form->TryConnectToCommunicationPort();
        ASSERT_TRUE(Network()->ComEngine()->Connected());
        form->NodeDetectStart();
        ASSERT_TRUE(WaitFor([&] { return detectEnds > 0; }, 30000));
        // The end of detection alone is not enough: the actions the tests trigger need an idle
        // network and an enabled form.
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
        ASSERT_EQ(form->RowCount(), 2);
    }

    // The form goes first, and the line stops after it, so the node still has its line while it is
    // taken down.
    void TearDown() override
    {
        form.reset();
        line->Stop();
    }

    // Takes the place of a dialog's modal run. A calibration window lives through its whole
    // session in here, from the first read through Scenario to its closing, so the tests can check
    // the results right after trigger(). Other forms are turned down with 0.
    int RunForm(QObject* object)
    {
        if (auto* pw = qobject_cast<TOpenDevicePasswordForm*>(object)) {
            ++passwordDialogs;
            // Zeros fill the number up to four digits: 0 is typed as "0000", 4711 as it is.
            pw->PasswordEntry()->setText(QStringLiteral("%1").arg(DevicePassword, 4, 10, QLatin1Char('0')));
            pw->OkButton()->click();
            return pw->result();
        }
        auto* w = qobject_cast<TGenericCalWForm*>(object);
        if (!w)
            return 0;
        window = w;
        w->show();
        // The read of the opening.
        EXPECT_TRUE(WaitFor([&] { return !w->RunInProgress(); }, 30000));
        // Sampled while the window shows: a polling handler that is still set means the node
        // window has kept its hold on the network.
        handlersWhileShown = bool(Network()->OnPollingDevicesStart);
        if (Scenario)
            Scenario(*w);
        // The window's own button starts the closing, and the result is read after the window has
        // gone from view.
        w->CloseGomb->click();
        EXPECT_TRUE(WaitFor([&] { return !w->isVisible(); }, 30000));
        window = nullptr;
        return w->result();
    }

    TBaseHARTNetwork* Network() const { return form->HartNetwork(); }
    bool Idle() const { return Network()->GetSystemStatus() == sys_stat_IDLE && form->isEnabled(); }
    void Select(int row) { form->DeviceListView()->setCurrentItem(form->DeviceListView()->topLevelItem(row)); }
    // The row serves as the network's device index too, which holds as long as the list shows the
    // devices in the network's order.
    TParameterItems* Items(int row) const { return Network()->GetDevice_(row)->DeviceParameterHolder()->Parameters(); }
    QStringList SysRows() const
    {
        QStringList rows;
        for (const TLogRow& r : log->Log()->ComRows())
            if (r.Tag == QStringLiteral("SYS") && r.Message.contains(QStringLiteral("cal. window")))
                rows << r.Message;
        return rows;
    }
    // Types a value through the model as a cell editor would. False means that the window does not
    // list the parameter or that the model refused the text.
    static bool Edit(TGenericCalWForm& w, int number, const QString& text)
    {
        TGenericCalParamModel* m = w.ParameterModel();
        const int row = m->RowOfNumber(number);
        return row >= 0 && m->setData(m->index(row, TGenericCalParamModel::colValue), text);
    }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<sim::MakerDevice> p350;
    std::unique_ptr<sim::SimLine> line;
    std::unique_ptr<TLogForm> log = std::make_unique<TLogForm>(nullptr, 4, true);
    TGenericDeviceWindows windows; // outlives the form's network
    TScriptedMessageService messages;
    // Declared after the service it refers to, so it is destroyed before it.
    TMessageServiceScope messageScope {messages};
    // TearDown resets it early because its callbacks use members declared further down, which
    // would otherwise be destroyed before it.
    std::unique_ptr<TNodeListForm> form;
    std::function<TMsgButton(const TMessageRequest&)> Answer;
    std::function<void(TGenericCalWForm&)> Scenario;
    QStringList asked;
    TGenericCalWForm* window = nullptr;
    // Starts as true so that a calibration window that never opened fails the check.
    bool handlersWhileShown = true;
    int detectEnds = 0;
    int passwordDialogs = 0;
    int DevicePassword = 0;
};

TEST_F(NodeCalibration, CalibrationFollowsTheRowAndOpensTheWindowOfTheRowsNode)
{
    Select(1);
    EXPECT_FALSE(form->Action_DeviceUserCalibration->isEnabled()) << "the KR610's node has no calibration";
    Select(0);
    ASSERT_TRUE(form->Action_DeviceUserCalibration->isEnabled());
    // Lifts the counters above zero, so the zeros expected at the end prove that they were
    // cleared.
    Network()->GetDevice(0)->IncTxCount();
    Network()->GetDevice(0)->IncRxCount();

    int listed = 0;
    float readP50 = 0;
    bool changedWhileShown = false;
    Scenario = [&](TGenericCalWForm& w) {
        listed = w.ParameterModel()->rowCount();
        const TParameterItem* p50 = Items(0)->GetItemByPID(50);
        // A failed ASSERT leaves only this lambda, and RunForm still closes the window. The
        // findings therefore go to outer variables whose starting values fail the checks below.
        ASSERT_NE(p50, nullptr);
        readP50 = p50->Value();
        // Changed in the window but never sent.
        ASSERT_TRUE(Edit(w, 51, UserTyped("1.5")));
        changedWhileShown = Items(0)->GetItemByPID(51)->Checked() && Items(0)->GetParamChangedNum() > 0;
    };
    form->Action_DeviceUserCalibration->trigger();

    EXPECT_GT(listed, 0);
    EXPECT_FLOAT_EQ(readP50, 0.25f) << "read from the device at opening";
    EXPECT_TRUE(changedWhileShown);
    EXPECT_FALSE(handlersWhileShown) << "the node window let go of the network while the window showed";
    EXPECT_TRUE(bool(Network()->OnPollingDevicesStart)) << "and took it back after";
    // The log names the device by its identity in lower-case hex with leading zeros: 0x1a, 0x05
    // and 0xbeef would give "1a.05.00beef".
    const QString key = QStringLiteral("%1.%2.%3")
                            .arg(Network()->GetDevice(0)->DeviceIdentData()->FactoryID(), 2, 16, QLatin1Char('0'))
                            .arg(Network()->GetDevice(0)->DeviceIdentData()->TypeID(), 2, 16, QLatin1Char('0'))
                            .arg(Network()->GetDevice(0)->DeviceIdentData()->DevID(), 6, 16, QLatin1Char('0'));
    // Comparing the whole list also catches a second opening, a missing close row or the wrong
    // order.
    EXPECT_EQ(SysRows(), (QStringList {QStringLiteral("Open device cal. window... (%1)").arg(key),
                                       QStringLiteral("Close device cal. window... (%1)").arg(key)}));
    EXPECT_EQ(Items(0)->GetParamCheckedNum(), 0);
    EXPECT_EQ(Items(0)->GetParamChangedNum(), 0) << "values marked unchanged after the window closed";
    EXPECT_DOUBLE_EQ(p350->Param(51).value, 1.0) << "nothing was sent";
    EXPECT_EQ(Network()->GetDevice(0)->TxCount(), 0);
    EXPECT_EQ(Network()->GetDevice(0)->RxCount(), 0);
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
}

TEST_F(NodeCalibration, SendWritesTheChangedValueAfterALockedDevicesPassword)
{
    struct Case {
        const char* name;
        uint16_t password;
        int dialogs;
    };
    const Case cases[] = {{"unlocked", 0, 0}, {"locked", 4711, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p350->SetPassword(c.password);
        DevicePassword = c.password;
        passwordDialogs = 0;
        // The two rounds write different values, so the 1.25 left by the first cannot pass for the
        // 1.75 of the second.
        const double target = c.password ? 1.75 : 1.25;
        bool sentOk = false;
        Scenario = [&](TGenericCalWForm& w) {
            ASSERT_TRUE(Edit(w, 51, UserNumber(target)));
            ASSERT_TRUE(w.SendToDevice());
            // SendToDevice only starts the batch; the parameter's mark tells the outcome once the
            // run has ended.
            ASSERT_TRUE(WaitFor([&] { return !w.RunInProgress(); }, 30000));
            sentOk = !Items(0)->GetItemByPID(51)->Checked();
        };
        Select(0);
        form->Action_DeviceUserCalibration->trigger();
        EXPECT_TRUE(sentOk) << asked.join('|').toStdString();
        EXPECT_EQ(passwordDialogs, c.dialogs);
        EXPECT_DOUBLE_EQ(p350->Param(51).value, target);
        EXPECT_EQ(p350->RemoteMode(), 0) << "the batch left remote mode";
        // The next round changes the device's password and opens the window again, which must not
        // fall into exchanges still running.
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
    }
}

} // namespace
