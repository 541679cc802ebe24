// The OC-Table page as the user works it, on the simulator's PL350 and KR610:
// a Get shows the device's table and leaves nothing to send; the monotony
// refusal shows the point it blames; the calculation's advice follows what
// stands in the window; a table not changed does not stop a parameter send;
// a unit has one text in the list; a calculation-mode change, a save to file
// and a Send leave the parameters the user did not touch unmarked.
#include "ModelPrgWindowLine.h"
#include "controls/MyPHComboBoxView.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "controls/VMTableListView.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Each test sets up the simulated device first, stores its steps in Scenario and then calls
// Open(), which runs them on the window. What is set on the device before Open() is therefore what
// the window finds there.
class ModelTableWork : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    // A fatal failure in Start ends SetUp here, and googletest then skips the test body, so no
    // test works with a device that did not start.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
    // The device works with its table already (digit D of P40).
    void TableOnInDevice()
    {
        // Digit D is the thousands digit. The remainder keeps the three digits below it and 1000
        // puts a 1 in front: 2345 gives 345, then 1345, and 0 gives 1000.
        const int p40 = int(device->Param(40).value);
        device->SetParam(40, double(p40 % 1000 + 1000));
    }
    static TVMT_OnOffWitRPanelListWTP_FrameV3* Frame(THARTZorModelPrgWForm& w) { return w.VMT_OnOffWitRPanelListWTP_Frm; }
    static TVMTableItems_V3* Table(THARTZorModelPrgWForm& w) { return Frame(w)->VMT_Holders()->VMTable(); }
    static QList<int> SelectedRows(THARTZorModelPrgWForm& w)
    {
        QList<int> rows;
        for (const QModelIndex& i : Frame(w)->VMTableListView->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    }
    // The messages pile up in asked, so a test clears it before the step whose messages it checks;
    // otherwise an earlier text could satisfy or break the check.
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    // The parameter numbers the writes (command 132) since this request carried.
    QList<int> ParametersWritten(size_t from) const
    {
        // The argument is an index taken from line->Requests().size() before the step. A parameter
        // written twice is listed twice, in the order of the requests.
        QList<int> numbers;
        const std::vector<sim::LineRecord> requests = line->Requests();
        for (size_t i = from; i < requests.size(); ++i) {
            const sim::Bytes& b = requests[i].bytes;
            // The number of leading 0xFF bytes varies, so offsets count from the delimiter. With
            // two of them d is 2: the command stands at index 8, the byte count at 9 and the
            // parameter number at 10. The size test comes first in the condition, so a frame of
            // 0xFF alone, or one without data, is never read past its end.
            size_t d = 0;
            while (d < b.size() && b[d] == 0xFF)
                ++d;
            // Long frame: delimiter, five address bytes, command, byte count, data.
            if (d + 8 < b.size() && b[d] == 0x82 && b[d + 6] == 132)
                numbers << b[d + 8];
        }
        return numbers;
    }
    // An ASSERT in a helper leaves only the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop as well when a point is not added.
    void Type(THARTZorModelPrgWForm& w, std::initializer_list<std::pair<double, double>> points)
    {
        for (auto [source, output] : points) {
            editSource = source;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
    }
    // The box is found by the parameter number in its settings, not by a widget name. The result
    // is null when the page has no such box, so callers assert it before use.
    TPHCustomComboBox* OperatingMode(THARTZorModelPrgWForm& w)
    {
        for (QWidget* c : w.ApplicationTabSheet->findChildren<QWidget*>())
            if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings()->ParameterNumberID() == 1)
                return box;
        return nullptr;
    }
};

TEST_P(ModelTableWork, GetShowsTheDevicesTableAndLeavesNothingToSend)
{
    TableOnInDevice();
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f }, { 9.0f, 1.8f } });
    // A failed ASSERT inside the lambda returns from the lambda only. The flag, set on its last
    // line, shows after Open() that the scenario ran at all and reached its end.
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(Frame(w)->VMTableListView->isEnabled()) << "the device's mode puts the table on";
        ASSERT_FALSE(w.MentesGomb->isEnabled());
        // The point 2/3 is not in the device's table. After the Get the list must hold 3 rows: 4
        // would mean that the typed point was kept beside the device's.
        ASSERT_NO_FATAL_FAILURE(Type(w, { { 2, 3 } }));
        ASSERT_TRUE(w.MentesGomb->isEnabled()) << "a typed point is a change";
        AgreeToReplaceOnGet(); // the typed point is asked about first
        asked.clear();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(Said().startsWith(QStringLiteral("The table holds 1 point(s) not sent"))) << Said().toStdString();
        EXPECT_EQ(TableCount(w), 3);
        EXPECT_FALSE(w.MentesGomb->isEnabled()) << "the list holds the device's table";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "so closing asks nothing";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableWork, MonotonyRefusalSelectsTheBlamedPoint)
{
    TableOnInDevice();
    device->SetParam(1, 2); // the primary value is the volume: the table outputs volumes
    device->SetLinearisation({});
    // The buttons are looked at before the text: any question that offers Ignore gets OK, whatever
    // it says. Only then is the upload question answered with Yes.
    service.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        // The table is to be mended, not left out.
        return (r.Buttons & mb_Ignore) ? mb_Ok : r.Text.startsWith(QStringLiteral("Are you sure upload")) ? mb_Yes : SafeAnswer(r.Buttons);
    };
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ShowPage(w, QStringLiteral("OC-Table")));
        // The sources run 1, 5, 4 while the outputs rise 0.2, 1.0, 2.0, so the third point breaks
        // the order. The calculation still completes; it is the Send that refuses.
        ASSERT_NO_FATAL_FAILURE(Type(w, { { 1, 0.2 }, { 5, 1.0 }, { 4, 2.0 } }));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        ASSERT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        // Another row is selected before each Send, so a selection on row 2 can only come from the
        // refusal. Rows count from 0, the message from 1: point 3 is row 2.
        Frame(w)->VMTableListView->SetSelected(0); // the user's row
        asked.clear();
        // Taken once before both Sends, so the count of command 134 at the end covers the list's
        // own Send and the window's.
        const size_t before = line->Requests().size();
        Frame(w)->SendButton()->click();
        EXPECT_TRUE(Said().contains(QStringLiteral("[3/1]"))) << Said().toStdString();
        EXPECT_EQ(SelectedRows(w), QList<int>({ 2 })) << "the point the refusal names";
        // The window's Send refuses the table the same way (OK keeps it for mending).
        Frame(w)->VMTableListView->SetSelected(0);
        asked.clear();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(Said().contains(QStringLiteral("[3/1]"))) << Said().toStdString();
        EXPECT_EQ(SelectedRows(w), QList<int>({ 2 })) << "the point the refusal names";
        EXPECT_EQ(SentSince(before, 134), 0);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableWork, CalcAdviceFollowsWhatStandsInTheWindow)
{
    TableOnInDevice();
    device->SetLinearisation({});
    ASSERT_EQ(int(device->Param(1).value), 1) << "the level is the primary value";
    bool ran = false;
    // Here Ignore is the answer where the table is refused: the Send goes on with P01 alone and
    // the typed points stay in the list for the later calculations.
    service.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
            return mb_Yes;
        if (r.Buttons & mb_Ignore)
            return mb_Ignore; // the typed table goes another time
        return SafeAnswer(r.Buttons);
    };
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_NO_FATAL_FAILURE(Type(w, { { 1, 0.2 }, { 5, 1.0 } }));
        TPHCustomComboBox* mode = OperatingMode(w);
        ASSERT_NE(mode, nullptr);
        // This advice holds only while P01 is not Volume in the window. It must appear in the
        // first calculation and be gone once Volume is picked, even before the Send.
        const QString old = QStringLiteral("For a table of volumes set P01 to Volume");

        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_TRUE(Said().contains(QStringLiteral("(now \"Level\")")) && Said().contains(old)) << Said().toStdString();

        // Pick changes the window only; the device still holds 1 until the Send below. The
        // calculation has to tell these two states apart.
        ASSERT_TRUE(Pick(mode, 2));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_FALSE(Said().contains(old)) << Said().toStdString();
        EXPECT_TRUE(Said().contains(QStringLiteral("P01 is Volume here but not sent yet"))) << Said().toStdString();

        asked.clear();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(int(device->Param(1).value), 2) << Said().toStdString();
        EXPECT_TRUE(Said().contains(QStringLiteral("The table is not sent: its values stay in the list")))
            << Said().toStdString();
        EXPECT_FALSE(Said().contains(QStringLiteral("will be lost"))) << Said().toStdString();
        EXPECT_EQ(TableCount(w), 2) << "Ignore keeps the typed table";
        // The Send read the primary value's unit back with P01: no Refresh is needed.
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_FALSE(Said().contains(old)) << Said().toStdString();
        EXPECT_FALSE(Said().contains(QStringLiteral("press Refresh"))) << Said().toStdString();
        EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();

        // A Refresh reads the settings anew, and the calculation must complete with them just as
        // it did with what the Send read back.
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableWork, AParameterGoesWithoutTheUnchangedTable)
{
    TableOnInDevice();
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f }, { 9.0f, 1.8f } });
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // The list is changed and then overwritten by the Get, so the Send below meets a table
        // that was edited once but equals the device's again.
        ASSERT_NO_FATAL_FAILURE(Type(w, { { 2, 3 } }));
        AgreeToReplaceOnGet();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        TPHCustomComboBox* mode = OperatingMode(w);
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(Pick(mode, 2));
        asked.clear();
        // Taken after the Get, so its traffic is not counted. From here one command 132, for P01,
        // is expected and no 134.
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_FALSE(Said().contains(QStringLiteral("VMT"))) << Said().toStdString();
        EXPECT_EQ(SentSince(before, 132), 1) << Said().toStdString();
        EXPECT_EQ(SentSince(before, 134), 0);
        EXPECT_EQ(int(device->Param(1).value), 2);
        EXPECT_EQ(device->Linearisation().size(), 3u);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableWork, AUnitHasOneTextInTheList)
{
    TableOnInDevice();
    // With the volume as primary value the table's outputs are volumes, so the device's output
    // unit and the user's can be compared as one text.
    device->SetParam(1, 2);
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f } });
    bool ran = false;
    // Declared outside the lambda, which captures it by reference: the directory must exist until
    // Open() returns and is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        // Through a file and back, then read again: still the one text.
        FileAnswer = dir.filePath(QStringLiteral("t.lin"));
        Frame(w)->SaveButton()->click();
        Frame(w)->LoadButton()->click();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        // The rows so far came from the device; a typed one is added so that the check also covers
        // a unit the window gives itself.
        ASSERT_NO_FATAL_FAILURE(Type(w, { { 9, 1.8 } }));
        ASSERT_EQ(TableCount(w), 3);
        // Three rows with two output columns give six texts. Without duplicates one must be left,
        // equal to the panel's fourth text, the output unit; a second spelling would make the
        // joined string differ.
        QStringList texts;
        for (int i = 0; i < 3; ++i)
            for (TVMTColumn c : { vmtcOutput, vmtcUserOutput })
                texts << Table(w)->Items(i)->Unit(c).Str;
        texts.removeDuplicates();
        EXPECT_EQ(Shown(texts), TablePanelTexts(w).value(3).toStdString()) << "cubic metres as the unit box says";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableWork, UntouchedParametersStayUnmarkedAfterModeSaveAndSend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // The device's table is not switched on beforehand in this test, so the mode set here is a
        // real change of P40 that the Send has to carry.
        ASSERT_TRUE(UseTable(w)); // the calculation mode, digit D of P40
        FileAnswer = dir.filePath(QStringLiteral("kr.par"));
        // The save stands between the change and the Send on purpose: if it marked other
        // parameters as changed, they would show up among the writes below.
        w.SaveDeviceSettingsToFileGomb->click();
        ASSERT_TRUE(QFile::exists(FileAnswer)) << Said().toStdString();
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const QList<int> written = ParametersWritten(before);
        EXPECT_TRUE(written.contains(40)) << "the calculation mode goes";
        for (int n = 41; n <= 45; ++n)
            EXPECT_FALSE(written.contains(n)) << "P" << n;
        // Dividing by 1000 leaves digit D, so 1345 gives 1; the lower digits may differ between
        // the devices.
        EXPECT_EQ(int(device->Param(40).value) / 1000, 1);
        w.SetBasicAdvancedMode(false);
        TParameters_Frame* f = w.Parameters_Frm;
        ASSERT_NE(f, nullptr);
        for (int n = 41; n <= 45; ++n) {
            // A parameter that is not in the list gives a negative row, which must not be passed
            // to Row().
            const int row = f->Rows()->RowOfNumber(n);
            if (row < 0)
                continue;
            EXPECT_TRUE(f->Rows()->Row(row).Changed.isEmpty()) << "P" << n;
        }
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Each test runs once per device kind, and the device's name ends the test's name, so a failure
// tells which of the two it belongs to.
INSTANTIATE_TEST_SUITE_P(Family, ModelTableWork, ::testing::Values(sim::DeviceKind::PL350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
