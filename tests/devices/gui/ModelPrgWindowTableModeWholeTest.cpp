// A Send that switches the device to its table (P40's calculation mode) goes
// whole or not at all, whatever the user answers to each of its questions, on
// the simulator's KR610 and P350 holding a one-point table (which the device
// reports as an error once it runs on it): the mode never goes without a
// table the device takes. What the device received and the error word it then
// reports are read from the line.
#include "ModelPrgWindowLine.h"
#include "ParamWriteFrames.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "windows/PrgSendPlan.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace {

constexpr uint16_t kLinTooFewPoints = 0x0020;

class ModelTableModeWhole : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        ASSERT_TRUE(device->SetParam(1, 2)); // a volume as the primary value
        device->SetLinearisation({{1.0f, 1.0f}});
        ASSERT_EQ(int(device->Param(40).value) / 1000, 0) << "the device does not run on its table";
        file = dir.filePath(QStringLiteral("four.csv"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Source [m];Output [CuMt]\r\n1;10\r\n2;20\r\n3;30\r\n4;40\r\n");
    }
    // The frames of the write: 130 with its mode, 132 with the parameter and
    // the value it carries, 134 with its point.
    std::string WritesSince(size_t from) const { return TableWriteFramesFrom(line->Requests(), from); }
    QTemporaryDir dir;
    QString file;
};

// Each answer to the overwrite warning and to the table's question: the
// device gets the mode and the table, or neither.
TEST_P(ModelTableModeWhole, EveryAnswerSendsTheModeWithItsTableOrNothing)
{
    struct TAnswers {
        const char* name;
        TMsgButton overwrite;
        TMsgButton table;
    };
    const TAnswers cases[] = {
        {"Yes, Yes", mb_Yes, mb_Yes}, {"Yes, No", mb_Yes, mb_No}, {"Yes, Cancel", mb_Yes, mb_Cancel}, {"No", mb_No, mb_No},
    };
    for (const TAnswers& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetLinearisation({{1.0f, 1.0f}});
        ASSERT_TRUE(device->SetParam(40, device->Param(40).value - 1000 * (int(device->Param(40).value) / 1000)));
        QString tableButtons;
        asked.clear();
        service.Answerer = [&](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
                return c.overwrite;
            if (r.Text.startsWith(ZorTableChangedQuestionText())) {
                tableButtons = QStringLiteral("%1%2%3")
                                   .arg((r.Buttons & mb_Yes) ? "Yes " : "", (r.Buttons & mb_No) ? "No " : "",
                                        (r.Buttons & mb_Cancel) ? "Cancel" : "");
                return (r.Buttons & c.table) ? c.table : mb_Cancel;
            }
            return SafeAnswer(r.Buttons);
        };
        std::string sent;
        Run([&](THARTZorModelPrgWForm& w) {
            ASSERT_TRUE(UseTable(w));
            FileAnswer = file;
            w.VMT_OnOffWitRPanelListWTP_Frm->LoadButton()->click();
            ASSERT_EQ(TableCount(w), 4) << Shown(asked);
            asked.clear();
            const size_t from = line->Requests().size();
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            sent = WritesSince(from);
            // Closing asks again; answered No here: nothing more is sent.
            service.Answerer = [&](const TMessageRequest& r) {
                asked << r.Text;
                return r.Text.startsWith(QStringLiteral("The settings changed!")) ? mb_No : SafeAnswer(r.Buttons);
            };
        });
        const bool mode = int(device->Param(40).value) / 1000 != 0;
        const size_t points = device->Linearisation().size();
        std::cout << c.name << " (table question offers: " << tableButtons.toStdString() << "): [" << sent
                  << "] device P40=" << device->Param(40).value << ", points " << points << ", error word 0x"
                  << QString::number(device->ErrorWord(), 16).rightJustified(4, QLatin1Char('0')).toStdString()
                  << "; said: " << Shown(asked) << "\n";
        EXPECT_EQ(device->ErrorWord() & kLinTooFewPoints, 0) << sent;
        if (mode) {
            EXPECT_EQ(points, 4u) << "the mode went with its table: " << sent;
        } else {
            EXPECT_EQ(points, 1u) << "nothing went: " << sent;
        }
        if (std::string(c.name) == "Yes, Yes") {
            EXPECT_TRUE(mode && points == 4u) << sent;
        }
    }
}

// The list holds the device's own one-point table (read with Get), unchanged:
// choosing the table's mode and sending is refused before anything goes.
TEST_P(ModelTableModeWhole, TheModeIsNotSentOnATableTheDeviceRefuses)
{
    std::string sent;
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 1);
        ASSERT_TRUE(UseTable(w));
        asked.clear();
        const size_t from = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        sent = WritesSince(from);
        std::cout << "the device's 1-point table, P40 to the table: [" << sent << "] said: " << Shown(asked) << "\n";
        service.Answerer = [&](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
    });
    EXPECT_EQ(sent, "");
    EXPECT_EQ(int(device->Param(40).value) / 1000, 0);
    EXPECT_EQ(device->ErrorWord() & kLinTooFewPoints, 0);
    EXPECT_TRUE(Shown(asked).find(PrgTableModeWithoutTableText().toStdString()) != std::string::npos) << Shown(asked);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableModeWhole, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::P350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
