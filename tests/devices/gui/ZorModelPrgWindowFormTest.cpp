// The programming windows of the P350 family and the KR610 on the simulator's
// devices, opened the way the node window opens them: the window and model of
// each device, the opening read into the newer parameter model, edits on
// several basic pages sent in one batch that the device then holds, the
// level rules of the Special page and the model, and the keys.
#include "core/HARTDeviceCodes.h"
#include "ModelPrgWindowLine.h"
#include "controls/CaptionValueComboBoxView.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "core/MessageService.h"
#include "devices/DevTankSiloFrame.h"
#include "devices/DevZorP350.h"
#include "devices/HARTZorEchoModelCmds.h"
#include "devices/HARTZorKR610PrgWindowForm.h"
#include "devices/HARTZorP350PrgWindowForm.h"
#include "devices/ModelOutputsFrame.h"
#include "devices/SzimulaciosSettingsFrame.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"
#include "tables/ThresholdCurveDescriptorSettings.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

// One row of the family table: kind starts the simulated device, model is the DevTypeID its window
// must report, and the flags say which pages and groups that window has. A new family member needs
// a row here and a branch in ModelOfForm.
struct FamilyCase {
    sim::DeviceKind kind;
    uint8_t model;
    bool kr610;
    // secondOutputs is checked both ways: true expects the "Outputs - SV" page and no "Measurement
    // configuration 2", false expects the reverse.
    bool flowPage, secondOutputs;
};

// The model of a form class (the family member and its label).
uint8_t ModelOfForm(const QString& form)
{
    // The model is found by a substring of the class name, so a prefix or suffix around the model
    // name does not matter.
    if (form.contains(QLatin1String("KR610")))
        return hartcodes::kDevTypeKR610;
    if (form.contains(QLatin1String("PQ450")))
        return hartcodes::kDevTypePQ450;
    if (form.contains(QLatin1String("PL350")))
        return hartcodes::kDevTypePL350;
    // This is also the answer for a name that matches nothing above, so a result of P350 proves
    // little by itself. The opening test therefore compares the window's DevTypeID with the table
    // row as well.
    return hartcodes::kDevTypeP350;
}

class ModelPrgWindowOpens : public ModelPrgWindowLine, public ::testing::WithParamInterface<FamilyCase> {
protected:
    // Start makes its own fatal checks, and a fatal failure inside a called function only returns
    // from that function. The wrapper passes it on to SetUp, and GoogleTest then skips the test
    // body instead of running it without a device.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam().kind)); }
};

TEST_P(ModelPrgWindowOpens, WithTheModelAndPagesOfItsDeviceReadAndNothingMarked)
{
    const FamilyCase c = GetParam();
    // An ASSERT inside the scenario leaves only the lambda, and a window that never opens never
    // runs it. The flag is set on the scenario's last line and checked after Open, so neither case
    // can pass unnoticed; the other tests use it the same way.
    bool ran = false;
    // The scenario has to be stored before Open is called, since it is Open that runs it with the
    // window. It captures the test's locals by reference, so it must not run after the test body
    // has returned.
    Scenario = [&](THARTZorModelPrgWForm& w) {
        auto* node = dynamic_cast<TDev_HartZorModelNode*>(models.GetDevice_(0));
        ASSERT_NE(node, nullptr);
        const QString form = QString::fromLatin1(w.metaObject()->className());
        EXPECT_EQ(form, node->ProgFormClass()) << "the form the node names";
        // Two separate links are checked: the window's model agrees with its own class name, and
        // then with the device the simulator started. A window opened for the wrong family member
        // would pass the first check and fail the second.
        EXPECT_EQ(w.Model().DevTypeID, ModelOfForm(form));
        EXPECT_EQ(w.Model().DevTypeID, c.model) << "the form of the device's own model";
        EXPECT_EQ(w.Model().DevTypeID == hartcodes::kDevTypeKR610, c.kr610);
        EXPECT_EQ(w.windowTitle(), c.kr610 ? QStringLiteral("Tessamount - KR610 Kelvaro")
                                           : QStringLiteral("Tessamount - Y45 Non-Contact Radar"));
        EXPECT_EQ(w.fDeviceInfoBox->DevicePictureKind(), c.kr610 ? dpk_TessamountKR610 : dpk_TessamountY45);
        // This has to stand before anything in the scenario touches the window, because only then
        // can a mark come from the opening read alone.
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "the opening read marks nothing";
        EXPECT_TRUE(w.BasicAdvancedMode());
        const QStringList pages = TreeCaptions(w);
        for (const char* page : {"Application", "Measurement configuration", "Outputs", "Measurement optimization",
                                 "Tank/Silo parameters", "OC-Table", "Device Identification"})
            EXPECT_TRUE(pages.contains(QString::fromUtf8(page))) << page << " in " << pages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(pages.contains(QStringLiteral("Flow measurement")), c.flowPage);
        EXPECT_EQ(pages.contains(QStringLiteral("Outputs - SV")), c.secondOutputs);
        EXPECT_EQ(pages.contains(QStringLiteral("Measurement configuration 2")), !c.secondOutputs);
        // The opening read reached the newer model: the basic pages show the device.
        EXPECT_NEAR(ModelValue(w, 6), device->Param(6).value, 1e-4);
        EXPECT_NEAR(ModelValue(w, 4), device->Param(4).value, 1e-4);
        EXPECT_EQ(w.OutputsFrm->RecoveryMode != nullptr, !c.kr610) << "the model's outputs frame";
        EXPECT_FALSE(w.fDeviceInfoBox->DeviceHW_Version().isEmpty());
        // The first sub-controller's version in brackets: the first two of P95's four digits.
        const QString p95 = QStringLiteral("%1").arg(qRound(device->Param(95).value), 4, 10, QLatin1Char('0'));
        // P95 is padded to four digits before its first two are taken. A value of 123 becomes
        // "0123" and gives " (0.1)"; without the padding the same value would give " (1.2)".
        EXPECT_TRUE(w.fDeviceInfoBox->DeviceSW_Version().endsWith(QStringLiteral(" (%1.%2)").arg(p95[0]).arg(p95[1])))
            << w.fDeviceInfoBox->DeviceSW_Version().toStdString();

        // The captions collected so far are a copy made in the basic mode, so the tree is read
        // again after the switch. The pages checked next belong to the advanced view.
        w.SetBasicAdvancedMode(false);
        const QStringList advanced = TreeCaptions(w);
        for (const char* page : {"Threshold settings", "Echo Map", "Error Mask Settings", "Special",
                                 "Output Conversion Table (OCT)"})
            EXPECT_TRUE(advanced.contains(QString::fromUtf8(page))) << page;
        // isVisibleTo asks whether the group would show if its page were shown. isVisible would be
        // false for either model while another page is in front, and the difference between the
        // models would be lost.
        EXPECT_EQ(w.Totalizer_GroupBox->isVisibleTo(w.SpecialTabSheet), !c.kr610);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// The last argument builds the test names from the device kind. GoogleTest accepts only unique
// names of letters, digits and underscores there, so DeviceKindName must return such a name for
// each row.
INSTANTIATE_TEST_SUITE_P(Family, ModelPrgWindowOpens,
                         ::testing::Values(FamilyCase {sim::DeviceKind::P350, hartcodes::kDevTypeP350, false, true, false},
                                           FamilyCase {sim::DeviceKind::PL350, hartcodes::kDevTypePL350, false, true, false},
                                           FamilyCase {sim::DeviceKind::PQ450, hartcodes::kDevTypePQ450, false, true, false},
                                           FamilyCase {sim::DeviceKind::KR610, hartcodes::kDevTypeKR610, true, false, true}),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param.kind)); });

// GoogleTest builds a new fixture for each test, and SetUp starts the device anew, so a parameter
// or table changed on the device in one test does not have to be put back for the next.
class P350PrgWindow : public ModelPrgWindowLine {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350)); }
};

TEST_F(P350PrgWindow, EditsOnThreePagesGoInOneSendAndTheDeviceHoldsThem)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // The count of three further down is exact, so the window must start without marks.
        ASSERT_FALSE(w.IsAnyDevSettingsChanged());
        // Application: damping; Outputs: error indication; Tank/Silo: total volume.
        TMyPHSpinEditCustom* p6 = SpinOf(w.ApplicationTabSheet, 6);
        ASSERT_NE(p6, nullptr);
        SetSpin(p6, 25.0);
        EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "an edit enables Send";
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        // The value picked here, 2, is what parameter 12 of the device must hold after the Send.
        ASSERT_TRUE(Pick(w.OutputsFrm->ErrorIndicationByCurrentOutput->ValueComboBox(), 2));
        SetSpin(w.TotalTankVolumeSPE->ValueSpinEdit(), 4.5);
        EXPECT_EQ(ZorMarkedCount(w.Items()), 3) << "exactly the three edited parameters";

        // The line has already carried the opening read. Remembering the request count before the
        // click limits the count below to what this Send puts on the line.
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        int writes = 0;
        // Each comparison adds 0 or 1, so writes ends up as the number of requests with command
        // 132. Three means one write for each marked parameter and none for the unmarked ones.
        for (size_t i = before; i < line->Requests().size(); ++i)
            writes += nettest::ParseRequest(line->Requests()[i].bytes).command == 132;
        EXPECT_EQ(writes, 3) << asked.join(QStringLiteral(" | ")).toStdString();
        // The values are read from the simulated device and not from the window, which would show
        // the typed numbers even if nothing had been sent.
        EXPECT_NEAR(device->Param(6).value, 25.0, 1e-4);
        EXPECT_NEAR(device->Param(12).value, 2.0, 1e-4);
        EXPECT_NEAR(device->Param(47).value, 4.5, 1e-4);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        EXPECT_EQ(ZorMarkedCount(w.Items()), 0);
        // The acceptance is polled for rather than read once, as it need not be there at the
        // moment the line falls idle. The check for unsaved model values comes after it, because
        // it is about the state once the parameters were accepted.
        ASSERT_TRUE(WaitFor([&] { return w.LastParamsAcceptedMessage().first == 2; }));
        EXPECT_FALSE(AnyModelValueChanged(w)) << "the sent values are saved";

        // Reading all again brings the device's values without marking anything.
        device->SetParam(6, 31.0);
        // The device's parameter 6 was just changed behind the window's back from 25 to 31. The
        // window still holds 25 at this point, so a 31 in the model and in the spin edit can only
        // come from this new read.
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_NEAR(ModelValue(w, 6), 31.0, 1e-4);
        EXPECT_NEAR(SpinValue(p6), 31.0, 1e-4);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        EXPECT_EQ(ZorMarkedCount(w.Items()), 0);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Every value a basic page edits has its place in the device's parameter list,
// so Send writes it rather than leaving it in the window.
TEST_F(P350PrgWindow, OutputAndTankDimensionEditsReachTheDevice)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_NE(w.OutputsFrm->Assignment20mAValue, nullptr);
        SetSpin(w.OutputsFrm->Assignment20mAValue->ValueSpinEdit(), 8.5);
        ASSERT_NE(w.TankSiloFrm->TartalyDimenzioP41_P45[0], nullptr);
        // The array index plus 41 is the parameter number: element 0 goes to P41 and element 4 to
        // P45. Editing both ends would show a mapping that is shifted by one.
        SetSpin(w.TankSiloFrm->TartalyDimenzioP41_P45[0]->ValueSpinEdit(), 2.25);
        SetSpin(w.TankSiloFrm->TartalyDimenzioP41_P45[4]->ValueSpinEdit(), 1.5);
        // Counting the marks before Send separates two faults: an edit without a place in the
        // parameter list leaves fewer than three here, while a lost write shows only in the device
        // values below.
        EXPECT_EQ(ZorMarkedCount(w.Items()), 3);
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_NEAR(device->Param(11).value, 8.5, 1e-4);
        EXPECT_NEAR(device->Param(41).value, 2.25, 1e-4);
        EXPECT_NEAR(device->Param(45).value, 1.5, 1e-4);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// The OC-Table page turns a point the user typed in their own units into a
// device value, and one Send carries it with the calculation mode, whose
// table switch is P40's thousands digit.
TEST_F(P350PrgWindow, AnOCTablePointTypedInUserUnitsReachesTheDeviceWithTheTableSwitch)
{
    // The table and P40 are set on the device before Open, so that the window meets them in its
    // reads. P40 starts at 0, which means the 1000 found at the end was written by this window's
    // Send.
    device->SetLinearisation({{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}});
    ASSERT_TRUE(device->SetParam(40, 0));
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 3) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(TablePanelTexts(w), (QStringList {QStringLiteral("Level"), QStringLiteral("m"), QStringLiteral("Volume"),
                                                    QStringLiteral("CuMt")}))
            << "the unit panel offers the kinds and units of the table it read";

        // The new values are put into the fixture's fields first, and EditTablePoint then enters
        // them. Positions count from 0, so position 1 is the point (2, 20), which becomes (2.5,
        // 24).
        editSource = 2.5;
        editOutput = 24.0;
        ASSERT_TRUE(EditTablePoint(w, 1));
        EXPECT_NEAR(UserTablePoint(w, 1).in, 2.5, 1e-6);
        // The order is edit, calculate, send: editing changes only the user's side of a point, and
        // its device values stay unknown until CalcTableValues fills them.
        EXPECT_FALSE(TablePointDevValuesKnown(w, 1)) << "only the calculation makes a device value";
        // The collected messages are emptied so that the success text looked for next can only
        // have come from this calculation.
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("completed successfully")))
            << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_NEAR(TablePoint(w, 1).in, 2.5, 1e-6);
        EXPECT_NEAR(TablePoint(w, 1).out, 24.0, 1e-6);

        EXPECT_TRUE(w.IsAnyDevSettingsChanged());
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_FALSE(asked.filter(ZorTableChangedQuestionText()).isEmpty()) << "Send offers the changed table";
        // The table is fetched back from the device. Its neighbours are checked along with the
        // edited point, because a Send that shifted or dropped points could still deliver the
        // value 2.5 somewhere.
        const std::vector<sim::LinPoint> lin = device->Linearisation();
        ASSERT_EQ(lin.size(), 3u) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FLOAT_EQ(lin[0].in, 1.0f);
        EXPECT_FLOAT_EQ(lin[1].in, 2.5f);
        EXPECT_FLOAT_EQ(lin[1].out, 24.0f);
        EXPECT_FLOAT_EQ(lin[2].out, 30.0f);
        EXPECT_EQ(device->Param(40).value, 1000.0) << "the calculation mode is the thousands digit";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_F(P350PrgWindow, LevelsDecideTheFactoryResetOffersAndTheModelsAccessLevel)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        struct Case {
            uint8_t level;
            bool resetGroup;
            int accessLevel;
        };
        // The levels rise through the four access levels and then return to 17. The last row shows
        // that lowering the level takes the reset group and the access away again, not just that
        // raising it grants them.
        const Case cases[] = {{17, false, 0}, {51, false, 1}, {119, false, 2}, {127, true, 3}, {17, false, 0}};
        for (const Case& c : cases) {
            w.SetUserSecurityLevel(c.level);
            EXPECT_EQ(w.FactoryResetSettingsGroupBox->isVisibleTo(w.SpecialTabSheet), c.resetGroup) << int(c.level);
            EXPECT_EQ(w.FactoryResetModeValasztoComboBox->Items(), ZorFactoryResetComboItems(c.level)) << int(c.level);
            EXPECT_EQ(AccessLevel(w), c.accessLevel) << int(c.level);
        }

        // A reset asks first, naming what it erases; No sends nothing.
        w.SetUserSecurityLevel(127);
        ASSERT_GT(w.FactoryResetModeValasztoComboBox->count(), 0);
        w.FactoryResetModeValasztoComboBox->setCurrentIndex(0);
        // The mode is taken from the entry now selected, because the question expected below
        // depends on it. The count check before keeps index 0 from being set on an empty list,
        // which would leave no entry to read.
        const uint8_t mode = uint8_t(w.FactoryResetModeValasztoComboBox->CaptionValueInInteger());
        const size_t before = line->Requests().size();
        asked.clear();
        w.SendFactoryResetGomb->click();
        // Nothing signals that a request was not sent, so some time is allowed to pass before the
        // count is compared. Checked straight after the click, a late request would be missed.
        Spin(200);
        EXPECT_TRUE(asked.contains(ZorFactoryResetQuestion(mode))) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(line->Requests().size(), before) << "refused: nothing on the line";
        w.SetUserSecurityLevel(17);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_F(P350PrgWindow, CtrlShiftAltVTwiceReturnsToTheStartAndShowsBothMessages)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // The start state is read rather than assumed, and the expected messages are built from
        // it. The test therefore holds whether the conversion starts on or off for this model.
        const bool start = w.EnabledAutoValueConvertByUnitCodeVMT();
        EXPECT_EQ(start, w.Traits().AutoVMTConvertAtStart) << "the model's start state";
        asked.clear();
        CtrlShiftAlt(&w, Qt::Key_V);
        EXPECT_EQ(w.EnabledAutoValueConvertByUnitCodeVMT(), !start);
        CtrlShiftAlt(&w, Qt::Key_V);
        EXPECT_EQ(w.EnabledAutoValueConvertByUnitCodeVMT(), start);
        // Comparing the whole list fixes the order as well as the text: first the message for the
        // switched state, then the one for the start state, and no other message between or after
        // them.
        EXPECT_EQ(asked, (QStringList {ZorVMTAutoConvertToggleText(!start), ZorVMTAutoConvertToggleText(start)}));
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_F(P350PrgWindow, SimulationStartsOnlyWithAModeAndStopsAgain)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // On the P350 this group is offered at the level the window opens with, whereas the KR610
        // test has to raise the level first.
        ASSERT_TRUE(w.SimulationSettingsGroupBox->isVisibleTo(w.SpecialTabSheet));
        // Lists the command numbers of the requests from a given position onwards, in the order
        // they went out, so that a step can be judged without the traffic before it.
        auto commands = [&](size_t from) {
            std::vector<int> out;
            for (size_t i = from; i < line->Requests().size(); ++i)
                out.push_back(nettest::ParseRequest(line->Requests()[i].bytes).command);
            return out;
        };
        // Mode Off: a warning and nothing on the line.
        w.SzimulaciosSettingsFrm->SetSimMode(0);
        size_t before = line->Requests().size();
        asked.clear();
        w.SimulationModeOnGomb->click();
        Spin(200);
        EXPECT_TRUE(commands(before).empty());
        EXPECT_EQ(asked, QStringList {QStringLiteral("Select the appropriate simulation mode!")});

        // A fixed value: command 180 with the frame's values, the device simulates.
        w.SzimulaciosSettingsFrm->SetSimMode(2);
        w.SzimulaciosSettingsFrm->SetSimLowerValue(3.5);
        w.SzimulaciosSettingsFrm->SetSimCycleTime(60);
        w.SzimulaciosSettingsFrm->SetSimOverAllTime(5);
        // The position is taken again after the frame's values are set, so the search for command
        // 180 covers only the traffic that the On button causes.
        before = line->Requests().size();
        w.SimulationModeOnGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> on = commands(before);
        // Only the presence of 180 is required, not that it is alone, so other requests that go
        // with the start do not break the test.
        EXPECT_NE(std::find(on.begin(), on.end(), 180), on.end());
        EXPECT_TRUE(device->SimulationActive());
        // The lower value set in the frame, 3.5, must arrive in parameter 86. This shows that the
        // command carried the frame's values and did not merely start a simulation.
        EXPECT_NEAR(device->Param(86).value, 3.5, 1e-4);

        w.SimulationModeOffGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_FALSE(device->SimulationActive());
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_F(P350PrgWindow, DistanceUnitAndErrorMaskEditsReachTheirPlaces)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // A new distance unit shows at once on the unit labels and the simulation frame.
        ASSERT_TRUE(SetDistanceUnit(w, QStringLiteral("ft"), 44));
        EXPECT_EQ(w.DistanceUnitText(), QStringLiteral("ft"));
        EXPECT_EQ(w.SzimulaciosSettingsFrm->SimParamsUnitsStr(), QStringLiteral("ft"));

        // A ticked error-mask bit is an edit of parameter 39 and of nothing else.
        const int markedBefore = ZorMarkedCount(w.Items());
        w.SetBasicAdvancedMode(false);
        // The marks were counted after the unit change, which may leave marks of its own, so only
        // the difference of one is charged to this tick.
        ASSERT_TRUE(ClickErrorMaskBox(w.ErrorMaskSettingsTabSheet, 11));
        EXPECT_EQ(ZorMarkedCount(w.Items()), markedBefore + 1);
        EXPECT_TRUE(w.IsAnyDevSettingsChanged());
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_F(P350PrgWindow, ThresholdSettingsAreReadSentAndKeptInThsFiles)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        // Counts the requests with one command from a given position onwards. The callers ask only
        // for more than zero, so the number of pages the settings are split into is left open.
        auto sent = [&](size_t from, int command) {
            int n = 0;
            for (size_t i = from; i < line->Requests().size(); ++i)
                n += nettest::ParseRequest(line->Requests()[i].bytes).command == command;
            return n;
        };
        w.SetBasicAdvancedMode(false);
        size_t before = line->Requests().size();
        w.RefreshThresholdSettingsGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_GT(sent(before, 144), 0) << "the descriptor pages are read";
        before = line->Requests().size();
        w.SendThresholdSettingsGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_GT(sent(before, 145), 0) << "and written";

        // Saved under the name given, with ".ths" whatever was typed; loaded back.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // FileAnswer is the name given to the window's next file prompt. The wrong ending is on
        // purpose: asked to save as curve.txt, the window must create curve.ths.
        FileAnswer = dir.filePath(QStringLiteral("curve.txt"));
        asked.clear();
        // This position stays in use to the end of the scenario. The file steps and the refused
        // Send are all compared with it, so a step added below that talks to the device must take
        // a new one.
        before = line->Requests().size();
        w.SaveThresholdSettingsToFileGomb->click();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("curve.ths")))) << asked.join(QLatin1Char('|')).toStdString();
        FileAnswer = dir.filePath(QStringLiteral("curve.ths"));
        w.LoadThresholdSettingsFromFileGomb->click();
        // Looks through everything collected since the last clear. The check after the good load
        // found no failure, so the one expected after the bad file needs no clear before it; the
        // later steps clear first, as the list then holds an old failure.
        const auto failed = [this] {
            return std::any_of(asked.begin(), asked.end(),
                               [](const QString& a) { return a.startsWith(ZorThresholdSettingsLoadFailedText()); });
        };
        EXPECT_FALSE(failed());
        // A file that is no threshold file: the failure is reported.
        QFile bad(dir.filePath(QStringLiteral("bad.ths")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a threshold file");
        // Closing writes out what QFile still buffers. Loaded before that, the file could be
        // empty, and the test would examine a different fault.
        bad.close();
        FileAnswer = bad.fileName();
        w.LoadThresholdSettingsFromFileGomb->click();
        EXPECT_TRUE(failed());
        // A threshold file with a number that is none: the failure names it.
        QByteArray text = w.ModelEngine()->ThresholdCurveDescriptorSettings()->SaveToBytes(SetTypeBit(tSType_UserSet), false);
        const qsizetype at = text.indexOf("ADCValue=\"");
        ASSERT_GE(at, 0);
        // The text ADCValue=" has 10 characters, so the search for the closing quote starts at the
        // value itself. For ADCValue="1200" the quote is at offset 14 and the replaced length is
        // 15, the whole attribute with both quotes.
        text.replace(at, text.indexOf('"', at + 10) + 1 - at, "ADCValue=\"NaN\"");
        QFile nan(dir.filePath(QStringLiteral("nan.ths")));
        ASSERT_TRUE(nan.open(QIODevice::WriteOnly));
        nan.write(text);
        nan.close();
        FileAnswer = nan.fileName();
        asked.clear();
        w.LoadThresholdSettingsFromFileGomb->click();
        ASSERT_TRUE(failed()) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(asked.last().contains(QStringLiteral("ADCValue=\"NaN\""))) << asked.last().toStdString();
        EXPECT_TRUE(asked.last().contains(QStringLiteral("nan.ths"))) << "the message names the file";
        // A file with a good checksum whose point widens its own limits to
        // carry a level the device cannot take: refused, naming the file and
        // the device's limit; the point keeps its level.
        TThresholdCurveDescriptorSettings wide;
        // The settings are copied into an object of their own, so the widened limits and the level
        // 9000 go only into the file and the window's own point stays as it was.
        wide.Assign(w.ModelEngine()->ThresholdCurveDescriptorSettings());
        TThresholdSettingsItem* start = wide.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->StartPoint();
        // The limits are widened before the level is set, and the assert after it makes sure 9000
        // was kept. If the value had been cut back, the file would carry a harmless level and the
        // refusal below would not be tested.
        start->SetLimit_ADC_Value({ 65535, true, 0, true });
        start->SetADCValue(9000);
        ASSERT_EQ(start->ADCValue(), 9000);
        const QString widened = dir.filePath(QStringLiteral("widened.ths"));
        ASSERT_GT(wide.SaveToFile(widened, SetTypeBit(tSType_UserSet), true, false), 0);
        const TThresholdSettingsItem* own = w.ModelEngine()->ThresholdCurveDescriptorSettings()
                                                ->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->StartPoint();
        // The level is copied as a number while own still points at the item in the window's
        // model. Reading through the pointer after the load then shows whether the refused file
        // changed the item.
        const uint16_t level = own->ADCValue();
        FileAnswer = widened;
        asked.clear();
        w.LoadThresholdSettingsFromFileGomb->click();
        ASSERT_TRUE(failed()) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(asked.last().contains(QStringLiteral("widened.ths")) && asked.last().contains(QStringLiteral("ADCValue=9000"))
                    && asked.last().contains(QStringLiteral("4095")))
            << asked.last().toStdString();
        EXPECT_EQ(own->ADCValue(), level);
        EXPECT_EQ(line->Requests().size(), before) << "files never reach the device";
        FileAnswer.clear();
        // A Send that cannot send (a point beyond the device's 250 m) says so
        // and why, and nothing goes on the line.
        TThresholdSettingsItem* far = w.ModelEngine()->ThresholdCurveDescriptorSettings()
                                          ->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->EndPoint();
        // The distance of 300 exceeds the 250 m limit and is put straight into the window's model,
        // where it stays. This step therefore comes last, as a later Send in this scenario would
        // be refused too.
        far->SetDistValue(300);
        asked.clear();
        w.SendThresholdSettingsGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().contains(QStringLiteral("not sent")) && asked.last().contains(QStringLiteral("point 3")))
            << asked.last().toStdString();
        EXPECT_EQ(line->Requests().size(), before) << "a refused Send sends nothing";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

class KR610PrgWindow : public ModelPrgWindowLine {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610)); }
};

TEST_F(KR610PrgWindow, SimulationGroupFollowsTheLevelAndATankEditIsSent)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        EXPECT_FALSE(w.SimulationSettingsGroupBox->isVisibleTo(w.SpecialTabSheet)) << "no simulation is active";
        // The check before this line saw the group hidden, and nothing but the level changes in
        // between, so its appearance is due to level 51.
        w.SetUserSecurityLevel(51);
        EXPECT_TRUE(w.SimulationSettingsGroupBox->isVisibleTo(w.SpecialTabSheet));
        EXPECT_EQ(w.SendFactoryResetGomb->text(), ZorFactoryResetButtonText(ZorOwnModel(hartcodes::kDevTypeKR610)));
        EXPECT_TRUE(w.Outputs2TabSheet != nullptr);

        // An edit on the tank page goes to the device with Send.
        SetSpin(w.TotalTankVolumeSPE->ValueSpinEdit(), 7.25);
        EXPECT_EQ(ZorMarkedCount(w.Items()), 1);
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_NEAR(device->Param(47).value, 7.25, 1e-4);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());

        // The user unit's name names the device's own unit 249.
        EXPECT_EQ(DeviceUnit249Text(w), QStringLiteral("unit"));
        ASSERT_TRUE(SetUserUnitName(w, QStringLiteral("bbl")));
        // The text of unit 249 changes from "unit" to "bbl" as soon as the name is set, with no
        // Send in between.
        EXPECT_EQ(DeviceUnit249Text(w), QStringLiteral("bbl"));
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// A table typed on a fresh device in user units: "Calc. table values" works
// with the device's own units, marks a point whose result is negative while
// the others convert, and the mended table reaches the device.
TEST_F(P350PrgWindow, AFreshTableTypedInUserUnitsIsCalculatedAndSent)
{
    // The empty table makes sure that the points sent at the end were all typed here. P40 at 0
    // does the same for the table switch.
    device->SetLinearisation({});
    ASSERT_TRUE(device->SetParam(40, 0));
    // A volume table goes with the volume as primary variable: P10, whose unit
    // the table's output takes, is then in cubic metres.
    ASSERT_TRUE(device->SetParam(1, 2));
    // The expected results depend on this value, since an input is the maximum distance minus the
    // typed one. With 10 m the distances 9, 12 and 2 give 1, -2 and 8, and only the second is
    // negative.
    ASSERT_NEAR(device->Param(4).value, 10.0, 1e-6) << "the maximum distance the points count down from";
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        ASSERT_EQ(TableCount(w), 0);
        ASSERT_TRUE(SetTableKinds(w, 1, 1)) << "distances from the top, volumes";
        // Distances of 9, 12 and 2 m: the second lies beyond the maximum distance.
        for (auto [distance, volume] : {std::pair {9.0, 1.0}, {12.0, 2.0}, {2.0, 8.0}}) {
            editSource = distance;
            editOutput = volume;
            ASSERT_TRUE(AddTablePoint(w));
        }
        ASSERT_EQ(TableCount(w), 3);
        EXPECT_NE(TableOutputUnitCode(w), 0) << "the table has the device's output unit";
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        // The calculation reports success even though one point could not be converted, so the
        // state of each point has to be checked separately, as is done below.
        EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("completed successfully")))
            << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_NEAR(TablePoint(w, 0).in, 1.0, 1e-6);
        EXPECT_NEAR(TablePoint(w, 2).in, 8.0, 1e-6) << "the points after the negative one are converted";
        EXPECT_NEAR(TablePoint(w, 2).out, 8.0, 1e-6);
        EXPECT_TRUE(TablePointWrong(w, 1));
        EXPECT_EQ(TablePointStatus(w, 1), QStringLiteral("Conv. error! (input)"));
        EXPECT_FALSE(TablePointWrong(w, 0));
        EXPECT_FALSE(TablePointWrong(w, 2));

        // The user mends the second point (5 m from the top) and calculates again.
        editSource = 5.0;
        // With 5 m from the top the second input becomes 10 - 5 = 5, which fits between its
        // neighbours 1 and 8.
        editOutput = 2.0;
        ASSERT_TRUE(EditTablePoint(w, 1));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("completed successfully")));
        EXPECT_FALSE(TablePointWrong(w, 1));
        // The Send comes only after the second calculation. The device takes the calculated inputs
        // 1, 5 and 8, not the typed distances 9, 5 and 2.
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<sim::LinPoint> lin = device->Linearisation();
        ASSERT_EQ(lin.size(), 3u) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FLOAT_EQ(lin[0].in, 1.0f);
        EXPECT_FLOAT_EQ(lin[1].in, 5.0f);
        EXPECT_FLOAT_EQ(lin[2].in, 8.0f);
        EXPECT_FLOAT_EQ(lin[1].out, 2.0f);
        EXPECT_EQ(device->Param(40).value, 1000.0);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

class PL350PrgWindow : public ModelPrgWindowLine {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::PL350)); }
};

// "Get" of a table the device holds: both table frames offer Send, Del All
// and Save, and the window has nothing to send.
TEST_F(PL350PrgWindow, AReadTableEnablesItsButtonsAndLeavesNothingToSend)
{
    device->SetLinearisation({{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}});
    // The table is already switched on in the device, so the scenario does not need UseTable. That
    // call would be an edit of P40, and the window would then have something to send.
    ASSERT_TRUE(device->SetParam(40, 1000));
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 3) << asked.join(QStringLiteral(" | ")).toStdString();
        // The OC-Table page and the advanced page have buttons of their own for the same table, so
        // a read must update both sets.
        for (const TTableButtons& b : {OCTableButtons(w), AdvancedTableButtons(w)}) {
            EXPECT_TRUE(b.send);
            EXPECT_TRUE(b.delAll);
            EXPECT_TRUE(b.save);
        }
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "a table only read is nothing to send";
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// The KR610's OC-Table page switches the table on from "Calculation Mode:",
// and the simulated KR610 starts on one of its own tank shapes (and holds a
// table it takes, so the mode goes alone).
TEST_F(KR610PrgWindow, CalculationModeSwitchesTheTableOnAndTheTankShapeIsNamed)
{
    // The device has two points before the window opens, but the scenario never reads them. This
    // is why the window's own table counts only one point after the first is added.
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}});
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        EXPECT_EQ(w.TankSiloFrm->TartalyAlakzat->ValueComboBox()->currentText(), QStringLiteral("Standing cylinder, domed bottom"));
        const QStringList modes = CalculationModeEntries(w);
        ASSERT_EQ(modes.size(), 2) << modes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(modes[0].startsWith(QStringLiteral("Tank shape"))) << modes[0].toStdString();
        EXPECT_TRUE(modes[1].startsWith(QStringLiteral("OC table"))) << modes[1].toStdString();
        EXPECT_EQ(CalculationModeText(w), QStringLiteral("Tank shape"));
        // The same call succeeds further down once the table is switched on, so the refusal here
        // comes from the calculation mode.
        EXPECT_FALSE(AddTablePoint(w)) << "the list waits for the table to be switched on";

        ASSERT_TRUE(UseTable(w));
        EXPECT_EQ(CalculationModeText(w), QStringLiteral("OC table"));
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // P40 combines the two settings: 1000 for the table switch plus 1 for the tank shape. A
        // plain 1000 would mean that switching the table on had lost the shape.
        EXPECT_EQ(device->Param(40).value, 1001.0) << "the table switched on, the tank shape kept";
        editSource = 1.0;
        editOutput = 2.0;
        ASSERT_TRUE(AddTablePoint(w));
        ASSERT_EQ(TableCount(w), 1);
        const TTableButtons b = OCTableButtons(w);
        EXPECT_TRUE(b.send);
        EXPECT_TRUE(b.save);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Not a check: shows the P350 window on its Outputs, Threshold settings and
// Echo Map pages for a screenshot (TARVO_SHOWCASE_SECONDS, a third each).
TEST_F(P350PrgWindow, PagesShowcase)
{
    // Qt returns 0 both for an unset variable and for text that is no number, so an ordinary run
    // is skipped and does not wait.
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "set TARVO_SHOWCASE_SECONDS to look at the window";
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.move(0, 0);
        const auto showPage = [&](const QString& caption) {
            // The iterator visits nested entries too, so a page is found at any depth of the tree.
            // The loop does not stop at a match; with equal captions the last one stays selected.
            for (QTreeWidgetItemIterator it(w.DevicePrgTreeView); *it; ++it)
                if ((*it)->text(0) == caption)
                    w.DevicePrgTreeView->setCurrentItem(*it);
            // The condition is never true, so the wait runs for its full time. Multiplying before
            // dividing keeps short times usable: 1 second gives 333 ms a page, while 1 / 3 in
            // whole numbers would give 0.
            WaitFor([] { return false; }, seconds * 1000 / 3);
        };
        showPage(QStringLiteral("Outputs"));
        // The two pages shown next are looked up in the tree of the advanced mode, so the switch
        // has to come before them.
        w.SetBasicAdvancedMode(false);
        showPage(QStringLiteral("Threshold settings"));
        showPage(QStringLiteral("Echo Map"));
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

} // namespace
