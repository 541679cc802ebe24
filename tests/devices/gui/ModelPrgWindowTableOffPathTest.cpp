// The OC-Table page worked one step off its plain path, on the simulator's
// KR610 and P350: the table's mode written through the close question, with a
// two-point table, or with a point the device refuses; a litre file and user
// units right after opening; a Send that lengthens the table and one that
// shortens it, then Get. What the device then holds is read from it.
#include "ModelPrgWindowLine.h"
#include "ParamWriteFrames.h"
#include "common/UserNumberText.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/VMTableListModel.h"
#include "controls/VMTableListView.h"
#include "echomap/gui/PressKey.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "tables/VMTContainerV3.h"
#include "windows/PrgSendPlan.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace {

constexpr uint16_t kLinErrors = 0x0038;

class ModelTableOffPath : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Csv(const char* units, int points, int step)
    {
        QByteArray bytes = QByteArray("Source [m];Output [") + units + "]\r\n";
        for (int n = 1; n <= points; ++n)
            bytes += QByteArray::number(n) + ';' + QByteArray::number(n * step) + "\r\n";
        return bytes;
    }
    bool RunsOnTable() const { return int(device->Param(40).value) / 1000 != 0; }
    void StopTable()
    {
        ASSERT_TRUE(device->SetParam(40, device->Param(40).value - 1000 * (int(device->Param(40).value) / 1000)));
    }
    static QStringList Statuses(THARTZorModelPrgWForm& w)
    {
        QStringList s;
        for (int row = 0; row < TableCount(w); ++row)
            s << QStringLiteral("%1%2").arg(TablePointStatus(w, row), TablePointDownloaded(w, row) ? "" : "*");
        return s;
    }
    std::string Held() const
    {
        std::string s;
        for (const sim::LinPoint& p : device->Linearisation())
            s += QString::number(double(p.in)).toStdString() + ";" + QString::number(double(p.out)).toStdString() + " ";
        return s;
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    QTemporaryDir dir;
};

// The table's mode chosen with a table file, sent through the window's close
// question (Yes) instead of Send, and through Send with a two-point table:
// each answer to the table's question (closing its box answers Cancel) gives
// the device the mode with the whole table, or neither.
TEST_P(ModelTableOffPath, TheModeGoesWithItsTableOnEveryRoute)
{
    ASSERT_TRUE(device->SetParam(1, 2));
    struct TCase {
        const char* name;
        bool close; // the close question's Yes instead of Send
        int points;
        TMsgButton table;
    };
    const TCase cases[] = {
        {"close, Yes", true, 4, mb_Yes},       {"close, No", true, 4, mb_No},    {"close, box closed", true, 4, mb_Cancel},
        {"Send 2 points, Yes", false, 2, mb_Yes}, {"Send 2 points, No", false, 2, mb_No},
        {"close 2 points, Yes", true, 2, mb_Yes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetLinearisation({{1.0f, 1.0f}});
        ASSERT_NO_FATAL_FAILURE(StopTable());
        const QString file = WriteFile(QStringLiteral("t%1.csv").arg(c.points), Csv("CuMt", c.points, 10));
        asked.clear();
        service.Answerer = [&](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("The settings changed!")))
                return c.close ? mb_Yes : mb_No;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
                return mb_Yes;
            if (r.Text.startsWith(ZorTableChangedQuestionText()))
                return (r.Buttons & c.table) ? c.table : SafeAnswer(r.Buttons);
            return SafeAnswer(r.Buttons);
        };
        std::string sent;
        Run([&](THARTZorModelPrgWForm& w) {
            ASSERT_TRUE(UseTable(w));
            FileAnswer = file;
            w.VMT_OnOffWitRPanelListWTP_Frm->LoadButton()->click();
            ASSERT_EQ(TableCount(w), c.points) << Shown(asked);
            const size_t from = line->Requests().size();
            if (c.close)
                w.reject();
            else
                w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            sent = TableWriteFramesFrom(line->Requests(), from);
            std::cout << c.name << ": [" << sent << "] device P40=" << device->Param(40).value << ", holds " << Held()
                      << "error word 0x" << QString::number(device->ErrorWord(), 16).toStdString() << ", statuses "
                      << Shown(Statuses(w)) << "\n";
            service.Answerer = [&](const TMessageRequest& r) {
                asked << r.Text;
                return SafeAnswer(r.Buttons);
            };
        });
        EXPECT_EQ(device->ErrorWord() & kLinErrors, 0) << sent;
        if (c.table == mb_Yes) {
            EXPECT_TRUE(RunsOnTable()) << sent;
            EXPECT_EQ(device->Linearisation().size(), size_t(c.points)) << sent;
        } else {
            EXPECT_FALSE(RunsOnTable()) << sent;
            EXPECT_EQ(device->Linearisation().size(), 1u) << sent;
        }
    }
}

// The device refuses a point of the table the main Send writes with the
// table's mode (the program taken for one that holds a point more): its
// session is undone, and the mode must not go onto the old table.
TEST_P(ModelTableOffPath, ARefusedPointKeepsTheModeFromGoing)
{
    ASSERT_TRUE(device->SetParam(1, 2));
    device->SetLinearisation({{1.0f, 1.0f}});
    ASSERT_NO_FATAL_FAILURE(StopTable());
    const QString file = WriteFile(QStringLiteral("t33.csv"), Csv("CuMt", 33, 10));
    std::string sent;
    Run([&](THARTZorModelPrgWForm& w) {
        w.ZorEngine()->SetVMTTableMaxSize(33);
        ASSERT_TRUE(UseTable(w));
        FileAnswer = file;
        w.VMT_OnOffWitRPanelListWTP_Frm->LoadButton()->click();
        ASSERT_EQ(TableCount(w), 33) << Shown(asked);
        asked.clear();
        const size_t from = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        sent = TableWriteFramesFrom(line->Requests(), from);
        std::cout << "point 33 refused: [" << sent << "] device P40=" << device->Param(40).value << ", points "
                  << device->Linearisation().size() << ", error word 0x"
                  << QString::number(device->ErrorWord(), 16).toStdString() << "; said: " << Said().toStdString() << "\n";
        w.ZorEngine()->SetVMTTableMaxSize(32);
        service.Answerer = [&](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
    });
    EXPECT_NE(sent.find("134#33 "), std::string::npos) << sent;
    EXPECT_FALSE(RunsOnTable()) << sent;
    EXPECT_EQ(device->Linearisation().size(), 1u) << sent;
    EXPECT_EQ(device->ErrorWord() & kLinErrors, 0) << sent;
}

// Right after opening (no Get), the device's table in m and CuMt under a
// level as the primary value: a file in litres loads converted, its message
// naming the table's unit as the list does, and points typed in litres calculate.
TEST_P(ModelTableOffPath, LitresRightAfterOpening)
{
    device->SetParam(40, double(int(device->Param(40).value) % 1000 + 1000));
    device->SetLinearisationUnits(45, 43);
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}});
    const QString file = WriteFile(QStringLiteral("litres.csv"), "Source [m];Output [liter]\r\n1;500\r\n2;1500\r\n");
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        FileAnswer = file;
        asked.clear();
        f->LoadButton()->click();
        std::cout << "litre file right after opening: " << TableCount(w) << " rows ["
                  << Shown(TableListRows(f, {vmtTag_Output, vmtTag_OutputUnit})) << "]; said: " << Said().toStdString() << "\n";
        ASSERT_EQ(TableCount(w), 2) << Said().toStdString();
        // The message names the table's unit as the list does.
        EXPECT_EQ(TableListRows(f, {vmtTag_OutputUnit}).value(0), QStringLiteral("CuMt"));
        EXPECT_TRUE(Said().contains(QStringLiteral("from liter into CuMt."))) << Said().toStdString();
        EXPECT_DOUBLE_EQ(TablePoint(w, 0).out, 0.5);
        EXPECT_DOUBLE_EQ(TablePoint(w, 1).out, 1.5);

        f->VMT_Holders()->VMTable()->DelAllItems();
        ASSERT_TRUE(SetTableKinds(w, 2, 1));
        const int litre = f->OutputUnitPHComboBox->findText(QStringLiteral("liter"));
        ASSERT_GE(litre, 0);
        f->OutputUnitPHComboBox->setCurrentIndex(litre);
        emit f->OutputUnitPHComboBox->activated(litre);
        editSource = 2;
        editOutput = 750;
        ASSERT_TRUE(AddTablePoint(w));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        std::cout << "Calc in litres right after opening: " << Said().toStdString() << "; device output "
                  << TablePoint(w, 0).out << "\n";
        EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        EXPECT_DOUBLE_EQ(TablePoint(w, 0).out, 0.75);
    });
}

// The table's own Send lengthens the device's table from 2 to 5 points, then
// shortens it to 2: each time the device holds the list, every row says so,
// and a Get asks nothing and reads the same.
TEST_P(ModelTableOffPath, LengthenThenShortenThenGet)
{
    ASSERT_TRUE(device->SetParam(1, 2));
    device->SetParam(40, double(int(device->Param(40).value) % 1000 + 1000)); // the device runs on its table
    device->SetLinearisationUnits(45, 43);
    device->SetLinearisation({{1.0f, 5.0f}, {2.0f, 6.0f}});
    const QString five = WriteFile(QStringLiteral("five.csv"), Csv("CuMt", 5, 10));
    const QString two = WriteFile(QStringLiteral("two.csv"), Csv("CuMt", 2, 20));
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 2);
        for (const QString& file : {five, two}) {
            SCOPED_TRACE(file.toStdString());
            FileAnswer = file;
            f->LoadButton()->click();
            const int rows = TableCount(w);
            asked.clear();
            size_t from = line->Requests().size();
            f->SendButton()->click();
            ASSERT_TRUE(WaitIdle(w));
            std::cout << rows << " points sent: [" << TableWriteFramesFrom(line->Requests(), from) << "] device holds "
                      << Held() << "; rows " << Shown(Statuses(w)) << "; said: " << Said().toStdString() << "\n";
            EXPECT_EQ(device->Linearisation().size(), size_t(rows));
            EXPECT_EQ(Statuses(w), QStringList(rows, QStringLiteral("OK!")));
            asked.clear();
            from = line->Requests().size();
            ASSERT_TRUE(ReadTable(w));
            ASSERT_TRUE(WaitIdle(w));
            std::cout << "  Get: said [" << Said().toStdString() << "], rows " << Shown(Statuses(w)) << "\n";
            EXPECT_TRUE(asked.isEmpty()) << Said().toStdString();
            ASSERT_EQ(TableCount(w), rows);
            EXPECT_EQ(TablePoint(w, rows - 1).out, double(device->Linearisation().back().out));
        }
    });
}

// The "No." column after several inserts and deletes counts the rows; a
// file's 0.0005 and 1234.5678 show as the file wrote them, in the list and
// once the device holds them and a Get read them back.
TEST_P(ModelTableOffPath, NumbersAndDigitsAfterSeveralEdits)
{
    ASSERT_TRUE(device->SetParam(1, 2));
    device->SetLinearisationUnits(45, 43);
    device->SetLinearisation({});
    const QString file = WriteFile(QStringLiteral("digits.csv"), "Source [m];Output [CuMt]\r\n0.5;0.0005\r\n1;0.001\r\n"
                                                                 "2;1234.5678\r\n3;2000\r\n");
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        FileAnswer = file;
        f->LoadButton()->click();
        ASSERT_EQ(TableCount(w), 4) << Said().toStdString();
        const auto outputs = [&] { return Shown(TableListRows(f, {vmtTag_Output})); };
        std::cout << "file outputs shown: " << outputs() << "\n";
        const QStringList expected = {UserTyped("0.0005"), UserTyped("0.001"), UserTyped("1234.5678"), UserTyped("2000.000")};
        EXPECT_EQ(TableListRows(f, {vmtTag_Output}), expected);
        asked.clear();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 4u) << Said().toStdString();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "after Send and Get: " << outputs() << "\n";
        EXPECT_EQ(TableListRows(f, {vmtTag_Output}).mid(0, 2), expected.mid(0, 2));
        // The device's single of 1234.5678, in the digits that read back as it.
        EXPECT_EQ(TableListRows(f, {vmtTag_Output}).value(2), UserTyped("1234.5677"));
        // The point editor opened on it and left with OK without a change keeps the value.
        const double held = TablePoint(w, 2).out;
        editDeviceData = true;
        editSource = TablePoint(w, 2).in;
        editOutput = held;
        ASSERT_TRUE(EditTablePoint(w, 2));
        std::cout << "point 3 after the editor's OK without a change: " << QString::number(TablePoint(w, 2).out, 'g', 10).toStdString()
                  << " (was " << QString::number(held, 'g', 10).toStdString() << ")\n";
        EXPECT_EQ(float(TablePoint(w, 2).out), float(held));
        editDeviceData = false;

        // Inserts and deletes at the front, the middle and the end.
        TVMTableListView* view = f->VMTableListView;
        view->setFocus();
        struct TEdit {
            int row;
            bool insert;
        };
        int step = 0;
        for (const TEdit& e : {TEdit {0, true}, TEdit {2, true}, TEdit {5, false}, TEdit {0, false}, TEdit {1, true},
                               TEdit {3, false}, TEdit {3, true}}) {
            view->SetSelected(e.row);
            const int before = TableCount(w);
            if (e.insert) {
                editSource = 0.1 * ++step;
                editOutput = 0;
                PressKey(view, Qt::Key_Insert, Qt::ShiftModifier);
            } else {
                PressKey(view, Qt::Key_Delete, Qt::ControlModifier);
            }
            ASSERT_EQ(TableCount(w), before + (e.insert ? 1 : -1));
            QStringList numbers;
            for (int n = 1; n <= TableCount(w); ++n)
                numbers << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(TableListRows(f, {kColTagNo}), numbers) << (e.insert ? "insert at " : "delete at ") << e.row;
        }
        std::cout << "No. after seven inserts and deletes: " << Shown(TableListRows(f, {kColTagNo})) << "\n";
        service.Answerer = [&](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableOffPath, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::P350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
