// The first-generation table frames against the simulated device on a pty: a
// host reads the table through the frame's events, the user edits, adds and
// empties points with the point editor and the menu, the host checks and sends
// the table; the device must hold the new points. Also the delete that waits
// for the device, the check over scattered points, and saving with its result.
#include "core/MessageService.h"
#include "files/VMTEditForm.h"
#include "files/VMTListFrame.h"
#include "files/VMTListRowsModel.h"
#include "files/VMTTableCheck.h"
#include "hart/integration/ZorLineSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zortest;

namespace {

// Plays the host of the first-generation frame: a click raises an event, the fixture's handler
// prepares a batch on the engine and runs it over the line, and the result lands in lastRun. Frame
// and engine work on the same table, the engine's, so a read shows up in the frame's rows and an
// edit is what the next write sends. Dialogs never wait for a user, because the scripted service
// hands them to RunForm, which the edit fields and the files list steer. Most tests must call
// Read() first, since the table starts without points.
class TLineEngine : public TPageEngine {
public:
    using TPageEngine::TPageEngine;
    // Replaces the base handling of this answer with a single HasData check; no value is taken
    // from it here.
    bool Process_ReadDeviceVariablesExtCmd141() override { return HasData(6); }
};

class VMTFrameLine : public ::testing::Test {
protected:
    // The order matters: the line must be open before the engine can identify the device. A failed
    // assertion here ends the setup, and the test body is then not run.
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
        line.Device->SetLinearisation({ { 1, 10 }, { 2, 20 }, { 3, 30 } });
        frame.SetVMT_Holders(engine.VMT_Table());
        frame.SetDelAllGombEnabled(true);
        frame.resize(700, 400);
        frame.OnVMTGetButton = [this](TObject*) {
            engine.PrepareVMTReadBatch();
            lastRun = line.Run(engine);
        };
        frame.OnVMTSendButton = [this](TObject*) {
            // Counted before the check, so it tells how often the frame raised the event, also for
            // a table that is then refused.
            sends++;
            // A refused table leaves its code and point in the two fields and keeps lastRun from
            // the run before, so a test of a refusal must look at the line's records instead.
            if (!frame.CheckVMTTable(checkCode, checkPoint))
                return;
            engine.PrepareVMTWriteBatch();
            lastRun = line.Run(engine);
        };
        service.FormRunner = [this](QObject* f) { return RunForm(f); };
    }

    // Called in place of showing a form, and returns the form's result. A form of another kind
    // counts as cancelled.
    int RunForm(QObject* f)
    {
        if (auto* e = qobject_cast<TVMTEditForm*>(f)) {
            // Noted before the cancel branch, so a test can also see which point a cancelled
            // editor was opened for.
            editorName = e->ValuesPairName();
            if (!editAccept) {
                e->EditVMT_Cancel->click();
                return e->result();
            }
            e->SourceValueSpinEdit->setValue(editSource);
            e->OutputValueSpinEdit->setValue(editOutput);
            e->EditVMT_OK->click();
            return e->result();
        }
        if (auto* d = qobject_cast<QFileDialog*>(f)) {
            // An empty list cancels the dialog. This also ends the round in which the frame shows
            // the dialog again after a cancelled overwrite.
            if (files.empty())
                return QDialog::Rejected;
            // The filter number counts from 1, the list from 0: an entry { lin, 2 } picks the
            // filter at index 1.
            d->selectNameFilter(d->nameFilters().at(files.front().second - 1));
            d->selectFile(files.front().first);
            // Each entry serves one dialog, so the next dialog gets the next entry.
            files.erase(files.begin());
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    // A failed assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Read()
    {
        frame.VMT_LekerGomb->click();
        ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString();
        ASSERT_EQ(Table()->Count(), 3);
    }
    void Select(int row)
    {
        // The Select flag adds to the selection without clearing it, so rows selected earlier must
        // be dropped first.
        frame.DeselectAllRows();
        frame.VMT_TableListView->selectionModel()->setCurrentIndex(
            frame.Rows()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TVMTHolder* Table() const { return engine.VMT_Table(); }
    QString Cell(int row, int col) const { return frame.Rows()->CellText(row, col); }

    TScriptedMessageService service;
    // Built from the service above it and destroyed before it. Line, engine and frame come later,
    // so the scope still stands when they are torn down.
    TMessageServiceScope scope { service };
    ZorLine line;
    // Stands before the frame, which shows this engine's table and must go first.
    TLineEngine engine;
    TVMT_Frame frame;
    RunResult lastRun;
    int sends = 0;
    int checkCode = 0;
    int checkPoint = 0;
    // False makes RunForm press the editor's Cancel button; otherwise the two values below are
    // entered and OK is pressed.
    bool editAccept = true;
    double editSource = 0;
    double editOutput = 0;
    QString editorName;
    std::vector<std::pair<QString, int>> files; // name and 1-based filter of each dialog
};

TEST_F(VMTFrameLine, ReadEditAddAndSendTheDeviceHoldsTheNewPoints)
{
    EXPECT_FALSE(frame.VMT_ElkuldGomb->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Read());
    EXPECT_EQ(Cell(1, TVMTListRowsModel::colSource), QStringLiteral("2.000"));
    EXPECT_EQ(Cell(1, TVMTListRowsModel::colOutput), QStringLiteral("20.000"));
    EXPECT_TRUE(frame.VMT_ElkuldGomb->isEnabled());
    EXPECT_TRUE(frame.VMT_MentesGomb->isEnabled());

    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    // A cancelled editor changes nothing.
    editAccept = false;
    // Rows count from 0 and the editor's name from 1, so row 1 opens as "No. 02".
    Select(1);
    frame.EditSelectedVMTItem();
    EXPECT_EQ(editorName, QStringLiteral("No. 02"));
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(Table()->Items(1)->InputValue(), 2);

    editAccept = true;
    editSource = 2.5;
    editOutput = 25;
    // Needs no new Select: the cancelled editor left row 1 selected.
    frame.EditSelectedVMTItem();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Cell(1, TVMTListRowsModel::colSource), QStringLiteral("2.500"));

    editSource = 4;
    editOutput = 40;
    // Adds after the last row. With three points the new one is "No. 04" and stands in row 3.
    frame.AddVMTItem();
    EXPECT_EQ(editorName, QStringLiteral("No. 04"));
    ASSERT_EQ(frame.Rows()->rowCount(), 4);
    EXPECT_EQ(Cell(3, TVMTListRowsModel::colOutput), QStringLiteral("40.000"));

    frame.VMT_ElkuldGomb->click();
    ASSERT_EQ(sends, 1);
    ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString() << " check " << checkCode;
    // The simulated device's own points are the proof; lastRun.Ok alone could still come from the
    // read.
    const std::vector<sim::LinPoint> dev = line.Device->Linearisation();
    ASSERT_EQ(dev.size(), 4u);
    EXPECT_FLOAT_EQ(dev[1].in, 2.5f);
    EXPECT_FLOAT_EQ(dev[1].out, 25);
    EXPECT_FLOAT_EQ(dev[3].in, 4);
    EXPECT_FLOAT_EQ(dev[3].out, 40);
}

TEST_F(VMTFrameLine, InsertRenumbersAndEmptyPointsAreDroppedBeforeSending)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    editSource = 1.5;
    editOutput = 15;
    Select(1);
    // The new point goes in front of the selected row, so the inputs become 1, 1.5, 2, 3 and the
    // numbers run from 01 to 04 again.
    frame.InsertVMTItem();
    ASSERT_EQ(Table()->Count(), 4);
    EXPECT_FLOAT_EQ(Table()->Items(1)->InputValue(), 1.5f);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Cell(r, TVMTListRowsModel::colNo), QString::asprintf("%02d", r + 1));

    // Emptying a point keeps its row, blank; Send drops it.
    Select(2);
    // Row 2 now holds the former second point, with input 2. Once Send has dropped it, the device
    // gets 1, 1.5 and 3.
    frame.ClearSelectedVMTItemValues();
    EXPECT_TRUE(Cell(2, TVMTListRowsModel::colSource).isEmpty());
    EXPECT_EQ(frame.Rows()->rowCount(), 4);
    frame.VMT_ElkuldGomb->click();
    ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString();
    EXPECT_EQ(frame.Rows()->rowCount(), 3);
    const std::vector<sim::LinPoint> dev = line.Device->Linearisation();
    ASSERT_EQ(dev.size(), 3u);
    EXPECT_FLOAT_EQ(dev[1].in, 1.5f);
    EXPECT_FLOAT_EQ(dev[2].in, 3);

    // A table whose points are all empty is not sent.
    frame.ClearAllVMTItemValues();
    EXPECT_FALSE(frame.VMT_ElkuldGomb->isEnabled());
    // Called directly because the button is disabled and a click on it would do nothing. The empty
    // rows are dropped all the same, but no event is raised: sends stays at 1.
    frame.SendVMTToDevice();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(Table()->Count(), 0);
}

TEST_F(VMTFrameLine, TheCheckLooksAtFilledPointsWhereverTheyStand)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    // The first point emptied: the check still sees points 2 and 3, by their rows.
    Table()->Items(0)->SetValueOkValid(false);
    // Equal to the input of the second point. A repeated source value is enough to fail, it need
    // not fall.
    Table()->Items(2)->SetInputValue(2);
    int code = 0;
    int where = 0;
    EXPECT_FALSE(frame.CheckVMTTable(code, where));
    EXPECT_EQ(code, vmtcheck::SourceNotRising);
    // The row number counted from 1, with the emptied first row included. Counting only filled
    // points would give 2.
    EXPECT_EQ(where, 3);
    // The host shows the blamed point; numbers outside the rows do nothing.
    frame.show();
    // Takes the number the check returned, counted from 1, while SelectedRows counts from 0: point
    // 3 is row 2.
    frame.SelectVMTItem(where);
    EXPECT_EQ(frame.SelectedRows(), (QList<int> { 2 }));
    // 0 and 4 lie just outside the valid numbers 1 to 3.
    frame.SelectVMTItem(0);
    frame.SelectVMTItem(4);
    EXPECT_EQ(frame.SelectedRows(), (QList<int> { 2 }));

    // A refused table goes nowhere.
    Table()->Items(0)->SetValueOkValid(true);
    // The outputs are now 10, 40, 30, so they fall as well; the code expected is still the one for
    // the repeated source value.
    Table()->Items(1)->SetOutputValue(40);
    // Without this the traffic of the read would still be on record and the check for silence
    // would fail.
    line.Line().ClearRecords();
    frame.VMT_ElkuldGomb->click();
    EXPECT_EQ(checkCode, vmtcheck::SourceNotRising);
    EXPECT_TRUE(SeenOnLine(line.Line()).empty()) << "nothing went to the device";

    TVMT_Frame detached;
    EXPECT_FALSE(detached.CheckVMTTable(code, where));
    EXPECT_EQ(code, vmtcheck::NoTable);
    EXPECT_FALSE(detached.VMT_LekerGomb->isEnabled());
    EXPECT_FALSE(detached.VMT_TableListView->isEnabled());
}

TEST_F(VMTFrameLine, DelAllEmptiesTheTableOnlyAfterTheDeviceConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    bool hostDeletes = false;
    // The host asks the user; the line answers later.
    frame.OnVMTDelAllButton = [&](TObject*, bool& DelEnabled) { DelEnabled = hostDeletes; };
    ASSERT_TRUE(frame.VMT_DelAllGomb->isEnabled());
    frame.VMT_DelAllGomb->click();
    EXPECT_FALSE(frame.DeleteAllPending()) << "the host refused";
    // A confirmation with no delete pending must leave the table alone.
    frame.DeleteAllVMTFromDeviceEnded(true);
    EXPECT_EQ(frame.Rows()->FilledRowCount(), 3);

    hostDeletes = true;
    frame.VMT_DelAllGomb->click();
    EXPECT_TRUE(frame.DeleteAllPending());
    EXPECT_EQ(frame.Rows()->FilledRowCount(), 3) << "the device has not answered yet";
    frame.DeleteAllVMTFromDeviceEnded(false);
    EXPECT_EQ(frame.Rows()->FilledRowCount(), 3) << "the device refused";

    // The refused delete is over, so it must be asked for again before a confirmation can empty
    // anything.
    frame.VMT_DelAllGomb->click();
    // The event handler here only gives consent. The test runs the delete itself, so it can check
    // the run before telling the frame.
    ASSERT_TRUE(engine.PrepareVMTDelAllItemBatch());
    lastRun = line.Run(engine);
    ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString();
    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    frame.DeleteAllVMTFromDeviceEnded(lastRun.Ok);
    // The engine's delete leaves the points the device keeps; their rows stay, empty.
    ASSERT_GT(Table()->Count(), 0);
    EXPECT_EQ(frame.Rows()->rowCount(), Table()->Count());
    EXPECT_EQ(frame.Rows()->FilledRowCount(), 0);
    // One change is reported for each point left in the table.
    EXPECT_EQ(changes, Table()->Count());
    EXPECT_FALSE(frame.VMT_ElkuldGomb->isEnabled());
}

TEST_F(VMTFrameLine, SaveReportsItsResultAndLoadReadsItBack)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lin = dir.filePath(QStringLiteral("table.lin"));
    // The name has no ending, so the file found as "table.lin" shows that the filter supplied it.
    files = { { dir.filePath(QStringLiteral("table")), 1 } };
    frame.VMT_MentesGomb->click();
    ASSERT_TRUE(QFileInfo::exists(lin));
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_EQ(service.Asked.back().Kind, mk_Information);
    EXPECT_TRUE(service.Asked.back().Text.contains(QLatin1String("3 points"))) << service.AskedTexts().toStdString();

    // The second filter wins over the ending in the name: "table.lin" is saved as "table.csv".
    files = { { lin, 2 } };
    frame.VMT_MentesGomb->click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("table.csv"))));

    // Cancel on "Overwrite?" shows the dialog again; cancelling it saves nothing.
    service.Asked.clear();
    service.Answers = { mb_Cancel };
    // A single entry: the dialog shown again finds the list empty and is cancelled, so just one
    // question is recorded.
    files = { { lin, 1 } };
    frame.VMT_MentesGomb->click();
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_TRUE(service.Asked[0].Text.contains(QLatin1String("Overwrite?")));

    // A save that cannot write says so, naming the file and the reason.
    service.Asked.clear();
    // The folders in this path do not exist, so the file cannot be created.
    const QString unreachable = dir.filePath(QStringLiteral("no/such/dir/t.lin"));
    files = { { unreachable, 1 } };
    frame.VMT_MentesGomb->click();
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_TRUE(service.Asked[0].Text.startsWith(QStringLiteral("The file saving failed!\r\n")));
    EXPECT_TRUE(service.Asked[0].Text.contains(unreachable)) << service.Asked[0].Text.toStdString();

    // Emptied first, so the three points checked below can only come from the file.
    Table()->DelAllItems();
    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    files = { { lin, 1 } };
    frame.VMT_BetoltGomb->click();
    ASSERT_EQ(Table()->Count(), 3);
    EXPECT_FLOAT_EQ(Table()->Items(2)->OutputValue(), 30);
    EXPECT_EQ(Cell(2, TVMTListRowsModel::colOutput), QStringLiteral("30.000"));
    // The load is reported once for the whole table, not once per point.
    EXPECT_EQ(changes, 1);
}

// A damaged table file, cut off in the middle of a row, with a row that is no
// pair of numbers or with a line longer than any table line, and a named pipe
// in a file's place, are refused at once with a message that names the file
// (and the line) and why; the frame keeps the points it showed.
TEST_F(VMTFrameLine, ADamagedFileIsRefusedAndTheFrameKeepsItsPoints)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    // Line numbers in the messages count from 1 with the heading line included: "cut.csv" breaks
    // off after "1,00;" on its third line. In "row.lin" the last sign of "2 2O" is a letter, not a
    // zero.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
        bool pipe = false; // a named pipe stands there
    } cases[] = {
        { "cut.csv", "Source [m];Output [l]\r\n0,00;0,00\r\n1,00;", "\"cut.csv\", line 3: the line has no line end" },
        { "long.csv", "Source [m];Output [l]\r\n1,00;" + QByteArray(100000, '9') + "\r\n", "\"long.csv\", line 2: the line is longer" },
        { "row.lin", ";Tarvo Linarisation table\r\n0.0 0.0\r\n2 2O\r\n3.0 30.0\r\n",
          "\"row.lin\", line 3: \"2 2O\" is no pair of numbers" },
        { "pipe.csv", {}, "pipe.csv\" is a named pipe, not a plain file", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.pipe) {
            // Opening a pipe for reading normally blocks until a writer comes, and none does here,
            // so a frame that simply opened the path would hang the test.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        } else {
            // Lives only in this branch, so it is flushed and closed before the frame loads the
            // file.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        service.Asked.clear();
        files = { { path, 2 } };
        frame.VMT_BetoltGomb->click();
        ASSERT_EQ(service.Asked.size(), 1u);
        EXPECT_EQ(service.Asked[0].Kind, mk_Warning);
        const QString text = service.Asked[0].Text;
        EXPECT_TRUE(text.contains(QStringLiteral("The file failed to load!"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        // The table as well as the shown cell must be untouched, and no change may have been
        // reported.
        ASSERT_EQ(Table()->Count(), 3);
        EXPECT_EQ(Cell(2, TVMTListRowsModel::colOutput), QStringLiteral("30.000"));
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(VMTFrameLine, PopupMenuFollowsTheRowsAndTheSelection)
{
    frame.UpdatePopupMenu();
    EXPECT_FALSE(frame.EditVMTItem1->isEnabled());
    EXPECT_FALSE(frame.SendVMTitemstothedevice1->isEnabled());
    EXPECT_TRUE(frame.GetVMTitemsfromthedevice1->isEnabled());
    // Follows the delete setting made in SetUp, even while the table has no points.
    EXPECT_TRUE(frame.Delallfromdevice1->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Read());
    frame.SelectAllRows();
    frame.UpdatePopupMenu();
    EXPECT_FALSE(frame.EditVMTItem1->isEnabled()) << "three rows selected";
    Select(0);
    frame.UpdatePopupMenu();
    EXPECT_TRUE(frame.EditVMTItem1->isEnabled());
    EXPECT_TRUE(frame.SendVMTitemstothedevice1->isEnabled());
    // Delete empties the selected point, Ctrl+Delete removes it.
    Select(1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delivered at once, so the result can be checked on the next line. The selection stays for
    // the second key press.
    QCoreApplication::sendEvent(frame.VMT_TableListView, &del);
    EXPECT_EQ(Table()->Count(), 3);
    EXPECT_FALSE(Table()->Items(1)->ValueOkValid());
    QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(frame.VMT_TableListView, &ctrlDel);
    // Removing the emptied second point moves the third up: the inputs left are 1 and 3.
    ASSERT_EQ(Table()->Count(), 2);
    EXPECT_FLOAT_EQ(Table()->Items(1)->InputValue(), 3);
    editSource = 2;
    editOutput = 20;
    Select(1);
    // Goes in front of the point with input 3, so the table is 1, 2, 3 again.
    frame.InsertVMTItem();
    ASSERT_EQ(Table()->Count(), 3);
    Select(0);
    // Only row 0 was selected, so the inversion selects rows 1 and 2, and deleting them leaves the
    // first point.
    frame.InvertRowSelection();
    EXPECT_EQ(frame.SelectedRows(), (QList<int> { 1, 2 }));
    frame.DeleteSelectedVMTItems();
    EXPECT_EQ(Table()->Count(), 1);
    EXPECT_FLOAT_EQ(Table()->Items(0)->InputValue(), 1);

    // The table already holds one point, so this limit makes it full.
    Table()->SetTableMaxSize(1);
    frame.UpdatePopupMenu();
    EXPECT_FALSE(frame.AddNewVMTItem1->isEnabled());
    service.Asked.clear();
    // Goes past the disabled menu entry: the method itself must also refuse, with a message and no
    // new point.
    frame.AddVMTItem();
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_TRUE(service.Asked[0].Text.contains(QLatin1String("maximum number of items")));
    EXPECT_EQ(Table()->Count(), 1);
}

} // namespace
