#pragma once
// A model programming window opened on the simulator's device the way the
// node window opens it: detection, the identities, then the window through the
// program's window factory; a scenario runs on the open window, answers come
// from the scripted message service.
#include "app/gui/GuiWait.h"
#include "ModelPrgWindowProbe.h"
#include "core/MessageService.h"
#include "devices/DevZorP350.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace modelprobe;

class ModelPrgWindowLine : public nettest::NetworkLine {
protected:
    void Start(sim::DeviceKind kind)
    {
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kind, 0));
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        net.SetComEngine(nullptr);
        models.SetWindowFactory(&windows);
        models.SetComEngine(&engine);
        models.SetOnlyFirstDetect(false);
        models.SetCancelTimeOutMs(1000);
        models.SetTickIntervalMs(20);
        int ends = 0;
        models.OnEndOfDetect = [&](TObject*, uint8_t) { ++ends; };
        ASSERT_EQ(models.Detect(0), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return ends > 0; }, 20000));
        models.OnEndOfDetect = nullptr;
        ASSERT_EQ(models.DeviceCount(), 1);
        // As the node window does after a detection: identities and factory tables,
        // which tell the P350 family's forms apart.
        ASSERT_EQ(models.GetTagsMessage(), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText()))
                return mb_Yes;
            return SafeAnswer(r.Buttons);
        };
        service.FormRunner = [this](QObject* form) { return RunForm(form); };
    }

    int RunForm(QObject* object)
    {
        if (const int edited = AnswerPointEdit(object, editSource, editOutput, editDeviceData); edited >= 0)
            return edited;
        if (auto* dialog = qobject_cast<QFileDialog*>(object)) {
            if (FileAnswer.isEmpty())
                return QDialog::Rejected;
            if (FilterAnswer > 0)
                dialog->selectNameFilter(dialog->nameFilters().value(FilterAnswer - 1));
            dialog->selectFile(FileAnswer);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            return dialog->result();
        }
        if (OtherForm)
            if (const int answered = OtherForm(object); answered >= 0)
                return answered;
        auto* form = qobject_cast<THARTZorModelPrgWForm*>(object);
        if (!form)
            return 0;
        opened = form;
        form->show();
        if (!WaitFor([&] { return form->NetworkHooked(); }))
            return 0;
        WaitFor([&] { return !form->isVisible() || (!form->AblakTiltva() && !models.ActivityInProgress()); }, 30000);
        if (Scenario)
            Scenario(*form);
        // Closing asks nothing more: the scenario sent or dropped its changes.
        form->done(0);
        return form->result();
    }
    // The user agrees, whenever Get asks, to replace the points the device
    // does not hold with its table; the rest is answered as before.
    void AgreeToReplaceOnGet()
    {
        service.Answerer = [this, answer = service.Answerer](const TMessageRequest& r) {
            if (r.Text.startsWith(QStringLiteral("The table holds ")) && r.Text.contains(QStringLiteral("not sent"))) {
                asked << r.Text;
                return mb_Yes;
            }
            return answer(r);
        };
    }
    // A list of texts as a failure shows it.
    static std::string Shown(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }
    // Requests of a command on the line from the request index on.
    int SentSince(size_t from, int command) const { return nettest::CommandsSince(line->Requests(), from, command); }
    bool WaitIdle(THARTZorModelPrgWForm& w)
    {
        return WaitFor([&] { return !models.ActivityInProgress() && !w.AblakTiltva(); }, 30000);
    }
    // Captions of the page tree as it stands.
    static QStringList TreeCaptions(QWidget& w)
    {
        QStringList out;
        auto* tree = w.findChild<QTreeWidget*>();
        if (!tree)
            return out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out << (*it)->text(0);
        return out;
    }
    void Open() { models.ShowDeviceProgAblak(0); }
    // The scenario on the window, once it is open; it must run to its end.
    void Run(const std::function<void(THARTZorModelPrgWForm&)>& scenario)
    {
        bool ran = false;
        Scenario = [&](THARTZorModelPrgWForm& w) {
            scenario(w);
            ran = true;
        };
        Open();
        EXPECT_TRUE(ran);
    }
    // The page with this caption, shown by a click on it in the page tree.
    static bool ShowPage(THARTZorModelPrgWForm& w, const QString& caption)
    {
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return false;
        for (QTreeWidgetItemIterator it(w.DevicePrgTreeView); *it; ++it) {
            if ((*it)->text(0) != caption)
                continue;
            w.DevicePrgTreeView->scrollToItem(*it);
            QTest::mouseClick(w.DevicePrgTreeView->viewport(), Qt::LeftButton, {},
                              w.DevicePrgTreeView->visualItemRect(*it).center());
            return w.DevicePrgTreeView->currentItem() == *it;
        }
        return false;
    }
    static void CtrlShiftAlt(QWidget* w, int key)
    {
        const Qt::KeyboardModifiers mods = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &release);
    }

    TZorDeviceWindows windows; // outlives the network's nodes
    TZorHARTNetwork models {nullptr, 4};
    std::shared_ptr<sim::MakerDevice> device;
    TScriptedMessageService service;
    TMessageServiceScope scope {service};
    std::function<void(THARTZorModelPrgWForm&)> Scenario;
    // Dialogs the window opens: the answer, or -1 to leave it to the defaults.
    std::function<int(QObject*)> OtherForm;
    QStringList asked;
    QString FileAnswer; // the name a file dialog answers; empty cancels
    int FilterAnswer = 0; // the file dialog's filter the user picks (1-based); 0 leaves the first
    double editSource = 0, editOutput = 0; // what the user types into the point editor
    bool editDeviceData = false; // typed with "Device data edit mode On" checked
    QPointer<THARTZorModelPrgWForm> opened;
};
