// The second-generation table frames against the simulated P350 on a pty: a
// host reads the table through the frame's events, the user edits a point in
// their own units, the frame computes the device values and the host sends
// them; the device must hold the new points. Also the delete, the on/off
// switch, the refused table and files through the frame's dialogs.
#include "core/MessageService.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"
#include "controls/VMTableListView.h"
#include "files/V3VMTEditForm.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "files/VMTTableCheck.h"
#include "hart/integration/ZorLineSupport.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zortest;

namespace {

// Plays the host of the second-generation frame, where a point carries device values and, beside
// them, user values in the user's own kind and unit. A read brings the device values and works out
// the user values from them; the calculate button goes the other way, and Send transmits the
// device values. An edit therefore reaches the device only after a calculation. The parameters in
// the shared holder steer this: 700 and 701 choose the kinds, 4 gives the height for distances,
// and 40 switches the table on and off. The scripted service feeds every dialog to RunForm.
constexpr uint8_t kM = 45;
constexpr uint8_t kL = 41;

class TLineEngineV3 : public TPageEngine {
public:
    using TPageEngine::TPageEngine;
    // Accepts the answer on a HasData check alone, in place of the base handling; no value is
    // taken from it here.
    bool Process_ReadDeviceVariablesExtCmd141() override { return HasData(6); }
};

// A host as the model windows are: it runs the frame's requests on the line.
class VMTFrameV3Line : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        // Set before the identification, so that already runs in the new table mode.
        engine.SetNewVMTTableModeOn(true);
        ASSERT_TRUE(line.Identify(engine));
        line.Device->SetLinearisation({ { 1, 10 }, { 2, 20 }, { 3, 30 } });
        // The kinds start at 0, which counts as no value yet: the first read sets 700 to 2 and 701
        // to 1.
        for (int n : { 700, 701, 702, 703 })
            Param(n, ptype_Integer, pst_NotSegmented, 0);
        // The maximum distance. A distance of 7.5 becomes the level 10 - 7.5 = 2.5.
        Param(4, ptype_Float, pst_NotSegmented, 10, kM);
        Param(47, ptype_Float, pst_NotSegmented, 1000, kL);
        // Kept in a field because a test later sets it to 0 to switch the table off.
        calcMode = Param(40, ptype_Segmented, pst_SegmentedD, 1);

        frame.SetMsgLabelVisible(false);
        frame.SetVMT_Holders(engine.NewVMT_Table());
        frame.SetValueConverter(&conv);
        frame.SetParameterHolder(&h);
        frame.SetDelAllGombEnabled(true);
        frame.resize(800, 600);
        frame.OnVMTGetButton = [this](TObject*) {
            engine.PrepareVMTReadBatch();
            lastRun = line.Run(engine);
        };
        frame.OnVMTSendButton = [this](TObject*) {
            // Cleared on each attempt, so a code found after a click belongs to that click.
            checkCode = 0;
            if (!frame.CheckVMTTable(checkCode, checkPoint))
                return;
            engine.PrepareVMTWriteBatch();
            lastRun = line.Run(engine);
        };
        service.FormRunner = [this](QObject* f) { return RunForm(f); };
    }

    // Adds a used parameter that already has a value. The identifier is the number times 10 plus
    // the segment kind, so parameter 40 gets 400 plus that kind.
    TBaseParamItem* Param(int number, TRParamType type, TParamSegmentedType seg, double value, uint8_t unit = 0)
    {
        TBaseParamItem* it = h.Parameters()->Add(number * 10 + int(seg), type, seg, number);
        it->SetUsed(true);
        it->SetSecurityLevel(0xC0FF);
        it->SetValueUnitCode(unit);
        it->SetValueFromFloat(value);
        // Comes after the value is written, so that the state it sets applies to that value.
        it->SetValueOkSaved();
        return it;
    }
    // Works only for numbers SetUp has added, as the item found is used unchecked. The start value
    // -1 is none of the values the tests expect.
    double Value(int number) const
    {
        double v = -1;
        h.Parameters()->GetItemByParamNumberID(number)->GetValueAsFloat(v);
        return v;
    }
    TVMTableItems_V3* Table() const { return engine.NewVMT_Table()->VMTable(); }

    int RunForm(QObject* f)
    {
        if (auto* e = qobject_cast<TV3VMTEditForm*>(f)) {
            // The editor is always accepted here; these tests have no cancelled edit.
            e->SourceValueSpE->setValue(editSource);
            e->OutputValueSpE->setValue(editOutput);
            e->OkGomb->click();
            return e->result();
        }
        if (auto* d = qobject_cast<QFileDialog*>(f)) {
            // With no entry left the dialog is cancelled, which also ends the round after a
            // refused overwrite.
            if (files.empty())
                return QDialog::Rejected;
            d->selectNameFilter(d->nameFilters().at(files.front().second - 1));
            d->selectFile(files.front().first);
            files.erase(files.begin());
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    void Read()
    {
        frame.GetButton()->click();
        ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString();
        ASSERT_EQ(Table()->Count(), 3);
    }

    TScriptedMessageService service;
    // Must follow the service it is built from. Both stand before the frame and so outlive it.
    TMessageServiceScope scope { service };
    ZorLine line;
    TLineEngineV3 engine;
    // This holder and the converter below are handed to the frame by address, so they are declared
    // before it and destroyed after it.
    TParameterHolderV3 h;
    THARTValueConverter conv;
    TBaseParamItem* calcMode = nullptr;
    TVMT_OnOffWitRPanelListWTP_FrameV3 frame;
    RunResult lastRun;
    int checkCode = 0;
    int checkPoint = 0;
    double editSource = 0;
    double editOutput = 0;
    std::vector<std::pair<QString, int>> files; // name and 1-based filter of each dialog
};

TEST_F(VMTFrameV3Line, ReadEditInUserUnitsAndSendTheDeviceHoldsTheNewPoints)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    // The panel's kinds had no value yet: level and volume, taken as read.
    EXPECT_EQ(Value(700), 2);
    EXPECT_EQ(Value(701), 1);
    // Filling in a missing kind must not look like an edit by the user.
    EXPECT_FALSE(h.Parameters()->GetItemByParamNumberID(700)->ValueChanged());
    EXPECT_TRUE(Table()->UserValuesCalculatedEndOk());
    // With the kind set to level, the user value equals the device value.
    EXPECT_DOUBLE_EQ(Table()->Items(1)->UserInputValue(), 2);
    EXPECT_EQ(frame.VMTableListView->ListModel()->rowCount(), 3);

    // The user gives point 2 as a distance from the top: 10 m - 7.5 m = 2.5 m level.
    h.Parameters()->GetItemByParamNumberID(700)->SetValueFromFloat(1);
    editSource = 7.5;
    editOutput = 25;
    frame.VMTableListView->SetSelected(1);
    // Opens the editor for the selected point; RunForm enters the two values and presses OK before
    // this call returns.
    frame.VMTableListView->StartEditItem();
    EXPECT_DOUBLE_EQ(Table()->Items(1)->UserInputValue(), 7.5);
    // Points 1 and 3 are levels too: as distances they read 9 and 7.
    Table()->Items(0)->SetUserInputValue(9);
    Table()->Items(2)->SetUserInputValue(7);
    // Turns all three distances into levels: 10 - 9 = 1, 10 - 7.5 = 2.5 and 10 - 7 = 3. Points 1
    // and 3 keep their device values only because their user values were changed to fit the new
    // kind.
    frame.VMTCalcGomb->click();
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_EQ(service.Asked.back().Kind, mk_Information) << service.AskedTexts().toStdString();
    EXPECT_DOUBLE_EQ(Table()->Items(1)->InputValue(), 2.5);

    frame.SendButton()->click();
    ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString() << " check " << checkCode;
    const std::vector<sim::LinPoint> dev = line.Device->Linearisation();
    ASSERT_EQ(dev.size(), 3u);
    EXPECT_FLOAT_EQ(dev[0].in, 1);
    EXPECT_FLOAT_EQ(dev[1].in, 2.5f);
    EXPECT_FLOAT_EQ(dev[1].out, 25);
    EXPECT_FLOAT_EQ(dev[2].in, 3);

    // A second read keeps the user's distance kind.
    ASSERT_NO_FATAL_FAILURE(Read());
    // The kind has a value now, so the read leaves it alone and turns the level back into a
    // distance: 10 - 2.5 = 7.5.
    EXPECT_EQ(Value(700), 1);
    EXPECT_DOUBLE_EQ(Table()->Items(1)->UserInputValue(), 7.5);
}

TEST_F(VMTFrameV3Line, APointThatFailedItsConversionIsNeverSent)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    h.Parameters()->GetItemByParamNumberID(700)->SetValueFromFloat(1);
    Table()->Items(0)->SetUserInputValue(9);
    Table()->Items(1)->SetUserInputValue(12); // beyond the maximum distance of 10 m
    Table()->Items(2)->SetUserInputValue(7);
    frame.VMTCalcGomb->click();
    // The calculation goes through the others and says so; the point stays marked.
    EXPECT_EQ(service.Asked.back().Kind, mk_Information);
    // The point after the failed one is still converted: 10 - 7 = 3.
    EXPECT_DOUBLE_EQ(Table()->Items(2)->InputValue(), 3);
    EXPECT_EQ(Table()->Items(1)->ItemState(), BTItemS_ItemValueWrong);
    line.Line().ClearRecords();
    // Wipes the result of the read, so it cannot pass for one of the send.
    lastRun = {};
    frame.SendButton()->click();
    EXPECT_EQ(checkCode, 3);
    // Counted from 1: the point in row 1, the one given as 12.
    EXPECT_EQ(checkPoint, 2);
    EXPECT_EQ(Table()->Items(1)->Status(), QStringLiteral("Conv. error! (input)")) << "the reason stays";
    EXPECT_TRUE(SeenOnLine(line.Line()).empty()) << "nothing went to the device";
    // Still the value SetUp stored in the device.
    EXPECT_FLOAT_EQ(line.Device->Linearisation()[1].in, 2);
}

// "Calc. table values" passes over points whose user values are unknown and
// says which; it calls nothing a success when it calculated nothing.
TEST_F(VMTFrameV3Line, CalcNamesThePointsWhoseUserValuesAreUnknown)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    Table()->Items(1)->SetUserValuesUnknown();
    // Changed from 10, so the test can tell that this point really was calculated.
    Table()->Items(0)->SetUserOutputValue(12);
    frame.VMTCalcGomb->click();
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_EQ(service.Asked.back().Kind, mk_Information);
    EXPECT_TRUE(service.Asked.back().Text.startsWith(QStringLiteral("The user values of point 2 are unknown")))
        << service.AskedTexts().toStdString();
    EXPECT_TRUE(service.Asked.back().Text.contains(QStringLiteral("other points have been calculated")));
    EXPECT_DOUBLE_EQ(Table()->Items(0)->OutputValue(), 12);
    EXPECT_DOUBLE_EQ(Table()->Items(1)->OutputValue(), 20) << "kept as it was";

    // Together with point 2 from above, this leaves no point with known user values.
    for (int i : {0, 2})
        Table()->Items(i)->SetUserValuesUnknown();
    frame.VMTCalcGomb->click();
    // A warning now, where a partly done calculation gave an information message.
    EXPECT_EQ(service.Asked.back().Kind, mk_Warning);
    EXPECT_TRUE(service.Asked.back().Text.startsWith(QStringLiteral("No table value was calculated.")))
        << service.AskedTexts().toStdString();
    EXPECT_TRUE(service.Asked.back().Text.contains(QStringLiteral("points 1, 2, 3 are unknown")));
}

// Del All changes the list only once the device confirmed it, and then to
// what the device holds: its first point as (1, 1), not an empty list.
TEST_F(VMTFrameV3Line, DelAllShowsWhatTheDeviceKeptOnlyAfterTheDeviceConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    bool hostDeletes = false, hostRuns = false;
    // Gives the host's consent and, when asked to, runs the delete inside the event, before the
    // click returns. The confirmation to the frame stays a separate call, so the tests choose its
    // moment.
    frame.OnVMTDelAllButton = [&](TObject*, bool& DelEnabled) {
        DelEnabled = hostDeletes;
        if (hostRuns && engine.PrepareVMTDelAllItemBatch())
            lastRun = line.Run(engine);
    };
    ASSERT_TRUE(frame.DelAllButton()->isEnabled());
    frame.DelAllButton()->click();
    EXPECT_FALSE(frame.DeleteAllPending()) << "the host refused";
    // No delete is pending after the refusal, so this confirmation must change nothing.
    frame.DeleteAllVMTFromDeviceEnded(true);
    EXPECT_EQ(Table()->Count(), 3);

    hostDeletes = true;
    frame.DelAllButton()->click();
    EXPECT_EQ(Table()->Count(), 3) << "the device has not answered yet";
    frame.DeleteAllVMTFromDeviceEnded(false);
    EXPECT_EQ(Table()->Count(), 3) << "the device refused";
    hostRuns = true;
    frame.DelAllButton()->click();
    ASSERT_TRUE(lastRun.Ok) << lastRun.Message.toStdString();
    frame.DeleteAllVMTFromDeviceEnded(true);
    const std::vector<sim::LinPoint> held = line.Device->Linearisation();
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(Table()->Count(), 1) << "the list shows what the device holds";
    // Compared with what the device holds rather than with fixed numbers, so list and device are
    // shown to agree.
    EXPECT_DOUBLE_EQ(Table()->Items(0)->InputValue(), held[0].in);
    EXPECT_DOUBLE_EQ(Table()->Items(0)->OutputValue(), held[0].out);
    EXPECT_DOUBLE_EQ(Table()->Items(0)->UserInputValue(), held[0].in) << "worked out again, not the deleted point's";
    EXPECT_DOUBLE_EQ(Table()->Items(0)->UserOutputValue(), held[0].out);
}

TEST_F(VMTFrameV3Line, TheLinearisationModeSwitchesTheTable)
{
    // Only the parameter changes; no method of the frame is called, so the frame must follow the
    // parameter by itself.
    calcMode->SetValueFromFloat(0);
    EXPECT_FALSE(frame.VMTableListView->isEnabled());
    EXPECT_FALSE(frame.VMTCalcGomb->isEnabled());
    // Reading and loading stay possible while the table is switched off.
    EXPECT_TRUE(frame.GetButton()->isEnabled());
    EXPECT_TRUE(frame.LoadButton()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Read());
    // The table has points after the read, so it is the mode alone that keeps Send and Del All
    // off.
    EXPECT_FALSE(frame.SendButton()->isEnabled());
    EXPECT_FALSE(frame.DelAllButton()->isEnabled());
    // The frame is never shown, so isVisible would be false in any case; isVisibleTo tells whether
    // the box itself is hidden.
    EXPECT_FALSE(frame.Top0MsgGroupBox->isVisibleTo(&frame));

    calcMode->SetValueFromFloat(1);
    EXPECT_TRUE(frame.VMTableListView->isEnabled());
    EXPECT_TRUE(frame.VMTCalcGomb->isEnabled());
    EXPECT_TRUE(frame.SendButton()->isEnabled());
    EXPECT_TRUE(frame.SaveButton()->isEnabled());
    EXPECT_TRUE(frame.DelAllButton()->isEnabled());
}

TEST_F(VMTFrameV3Line, SaveAndLoadThroughTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lin = dir.filePath(QStringLiteral("table.lin"));

    files = { { dir.filePath(QStringLiteral("table")), 1 } };
    frame.SaveButton()->click();
    ASSERT_TRUE(QFileInfo::exists(lin));
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_EQ(service.Asked.back().Kind, mk_Information);
    EXPECT_TRUE(service.Asked.back().Text.contains(QLatin1String("3 points"))) << service.AskedTexts().toStdString();

    // The second filter writes CSV, whatever the name said.
    files = { { lin, 2 } };
    frame.SaveButton()->click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("table.csv"))));

    // Cancel on "Overwrite?" shows the dialog again; cancelling it saves nothing.
    const qint64 size = QFileInfo(lin).size();
    service.Asked.clear();
    service.Answers = { mb_Cancel };
    // One entry only: the dialog shown again is cancelled by the empty list.
    files = { { lin, 1 } };
    frame.SaveButton()->click();
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_TRUE(service.Asked[0].Text.contains(QLatin1String("Overwrite?")));
    EXPECT_EQ(QFileInfo(lin).size(), size);

    // Emptied so that the points found afterwards must come from the file.
    Table()->DelAllItems();
    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    files = { { lin, 1 } };
    frame.LoadButton()->click();
    ASSERT_EQ(Table()->Count(), 3);
    EXPECT_DOUBLE_EQ(Table()->Items(2)->InputValue(), 3);
    EXPECT_DOUBLE_EQ(Table()->Items(2)->OutputValue(), 30);
    EXPECT_GE(changes, 1);
}

// A ".txt" file of the older text form is read as the first generation reads
// it; a broken file is reported.
TEST_F(VMTFrameV3Line, TextFilesAreReadAndBrokenFilesReported)
{
    ASSERT_NO_FATAL_FAILURE(Read());
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("old.txt"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(";Tarvo Linarisation table\r\n1.0 2.0\r\n");
    // Closing writes the buffered bytes out before the frame opens the file.
    f.close();
    files = { { txt, 4 } };
    frame.LoadButton()->click();
    // A good load asks and reports nothing. The single message counted further down therefore
    // belongs to the broken file.
    EXPECT_EQ(service.Asked.size(), 0u) << service.AskedTexts().toStdString();
    // The file's one point replaces the three that were read from the device.
    ASSERT_EQ(Table()->Count(), 1) << "the file's point";
    EXPECT_DOUBLE_EQ(Table()->Items(0)->InputValue(), 1.0);
    EXPECT_DOUBLE_EQ(Table()->Items(0)->OutputValue(), 2.0);
    Table()->DelAllItems();
    // Fills the table with three points again, so the last check can show that a failed load keeps
    // them.
    for (int i = 1; i <= 3; ++i)
        Table()->AddNewItem(i, 10.0 * i, QString());

    const QString bad = dir.filePath(QStringLiteral("bad.lin"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("<VMT_Settings_File><Header>");
    b.close();
    files = { { bad, 1 } };
    frame.LoadButton()->click();
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_EQ(service.Asked[0].Text, QStringLiteral("The file failed to load!\r\nCheck the file!\r\n\"bad.lin\", line 1: "
                                                    "the file ends before its elements are closed: it looks cut off."));
    EXPECT_EQ(Table()->Count(), 3);
}

} // namespace
