#pragma once
// A model programming window opened from its node on a simulated line, as the
// node window opens it, with the program's window factory; the scenario runs
// once the opening read has ended. Questions go through a scripted message
// service that agrees to send.
#include "ModelPrgWindowProbe.h"
#include "ParamWriteFrames.h"
#include "app/gui/GuiWait.h"
#include "controls/MyPHSpinEditView.h"
#include "core/MessageService.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "echomap/gui/PressKey.h"
#include "windows/gui/TypeKeys.h"

#include <QFileDialog>
#include <QPushButton>
#include <QStackedWidget>

class ModelPrgWindowOnLine : public NodeWindowsLine {
protected:
    void Open(sim::DeviceKind kind, const std::function<void(THARTZorModelPrgWForm&)>& scenario)
    {
        ASSERT_NO_FATAL_FAILURE(Start(models, kind));
        ASSERT_EQ(models.GetTagsMessage(), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) ? mb_Yes : SafeAnswer(r.Buttons);
        };
        bool ran = false;
        service.FormRunner = [&](QObject* object) {
            if (auto* dialog = qobject_cast<QFileDialog*>(object))
                return AnswerFileDialog(dialog);
            auto* w = qobject_cast<THARTZorModelPrgWForm*>(object);
            if (!w)
                return 0;
            w->show();
            EXPECT_TRUE(WaitFor([&] { return w->NetworkHooked(); }));
            EXPECT_TRUE(Idle(*w));
            scenario(*w);
            ran = true;
            w->done(0);
            return w->result();
        };
        requestsAtOpen = line->Requests().size();
        models.ShowDeviceProgAblak(0);
        EXPECT_TRUE(ran);
    }
    // A file dialog chooses FileAnswer; an empty one cancels.
    int AnswerFileDialog(QFileDialog* dialog) const
    {
        if (FileAnswer.isEmpty())
            return QDialog::Rejected;
        dialog->selectFile(FileAnswer);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        return dialog->result();
    }
    bool Idle(THARTZorModelPrgWForm& w)
    {
        return WaitFor([&] { return !models.ActivityInProgress() && !w.AblakTiltva(); }, 30000);
    }
    // Requests of a command on the line from the request index on.
    int SentSince(size_t from, int command) const { return nettest::CommandsSince(line->Requests(), from, command); }
    // The page's bound spin edit of a parameter, its page brought to the front.
    static TMyPHSpinEditCustom* ShownSpin(THARTZorModelPrgWForm& w, int number)
    {
        for (QWidget* control : w.findChildren<QWidget*>()) {
            auto* spin = dynamic_cast<TMyPHSpinEditCustom*>(control);
            if (!spin || !spin->CPHSettings() || spin->CPHSettings()->ParameterNumberID() != number)
                continue;
            for (QWidget* page = spin; page && page != &w; page = page->parentWidget())
                if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()); stack == w.DevicePrgPageControl)
                    stack->setCurrentWidget(page);
            return spin;
        }
        return nullptr;
    }
    static void TypeInto(TMyPHSpinEditCustom* spin, const QString& text)
    {
        spin->setFocus();
        spin->selectAll();
        Type(spin, text);
        Key(spin, Qt::Key_Return);
    }
    static void Click(QPushButton* button) { ClickAt(button, button->rect().center()); }

    TZorHARTNetwork models { nullptr, 4 };
    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    QStringList asked;
    size_t requestsAtOpen = 0; // the line's requests before the window opened
    QString FileAnswer;        // the name a file dialog answers
};
