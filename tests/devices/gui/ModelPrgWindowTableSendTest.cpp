// The OC-Table page's Send and Get on the simulator's PL350, as the user
// works them: a full table of the device's 32 points goes without a closing
// item and reads back whole; one point more is refused before anything goes;
// a Send the device undoes leaves no row saying "OK!"; a Send that switches
// the device to its table goes whole or not at all; a Get asks before it
// replaces points the device does not hold. What the device received is read
// from the line.
#include "ModelPrgWindowLine.h"
#include "ParamWriteFrames.h"
#include "core/TextFormat.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "files/VMTTableCheck.h"
#include "hart/HARTZorGeneric.h"
#include "tables/VMTContainerV3.h"
#include "windows/PrgSendPlan.h"

#include <QCheckBox>
#include <QPushButton>

#include <iostream>

namespace {

class ModelTableSend : public ModelPrgWindowLine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::PL350));
        device->SetLinearisation({});
        editDeviceData = true; // points typed as the device's values
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings"))
                || r.Text.startsWith(ZorTableChangedQuestionText()))
                return mb_Yes;
            if (GetAnswer && r.Text.startsWith(QStringLiteral("The table holds")))
                return *GetAnswer;
            return SafeAnswer(r.Buttons);
        };
    }
    static TVMTableItems_V3* Table(THARTZorModelPrgWForm& w) { return w.ZorEngine()->NewVMT_Table()->VMTable(); }
    void TypePoints(THARTZorModelPrgWForm& w, int count, double step = 1)
    {
        for (int n = 1; n <= count; ++n) {
            editSource = n;
            editOutput = n * step;
            ASSERT_TRUE(AddTablePoint(w)) << n;
        }
        ASSERT_EQ(TableCount(w), count);
    }
    // The table's requests the device received since the request index.
    std::string TableFramesSince(size_t from) const { return TableWriteFramesFrom(line->Requests(), from); }
    QStringList Statuses(THARTZorModelPrgWForm& w)
    {
        QStringList s;
        for (int row = 0; row < TableCount(w); ++row)
            s << TablePointStatus(w, row);
        return s;
    }
    int PointsNotHeld(THARTZorModelPrgWForm& w)
    {
        int n = 0;
        for (int i = 0; i < Table(w)->Count(); ++i)
            n += Table(w)->Items(i)->ItemDownloaded() ? 0 : 1;
        return n;
    }
    std::optional<TMsgButton> GetAnswer;
};

TEST_F(ModelTableSend, AFullTableGoesWithoutClosingItemAndOneMoreIsRefusedFirst)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 32, 10));
        size_t from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        std::string expected = "130:1 ";
        for (int n = 1; n <= 32; ++n)
            expected += "134#" + std::to_string(n) + " ";
        expected += "130:0 ";
        const std::string sent = TableFramesSince(from);
        std::cout << "32 points, Send: " << sent << "\n";
        EXPECT_EQ(sent, expected) << asked.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(device->Linearisation().size(), 32u);
        EXPECT_EQ(device->Linearisation().back().out, 320.0f);
        EXPECT_EQ(Statuses(w).join(QLatin1Char(' ')), QStringList(32, QStringLiteral("OK!")).join(QLatin1Char(' ')));

        from = line->Requests().size();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "32 points, Get: " << TableFramesSince(from) << "\n";
        ASSERT_EQ(TableCount(w), 32);
        EXPECT_EQ(TablePoint(w, 31).in, 32.0);
        EXPECT_EQ(TablePoint(w, 31).out, 320.0);
        EXPECT_EQ(PointsNotHeld(w), 0);

        // A 33rd point (an insert takes it into a full table): refused with
        // the reason before anything is written.
        ASSERT_NE(Table(w)->InsertNewItem(32, 33.0, 330.0, QString()), nullptr);
        ASSERT_EQ(TableCount(w), 33);
        asked.clear();
        from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        const QString said = asked.join(QStringLiteral(" | "));
        std::cout << "33 points, Send: [" << TableFramesSince(from) << "] " << said.toStdString() << "\n";
        EXPECT_EQ(TableFramesSince(from), "");
        EXPECT_TRUE(said.contains(VMTCheckErrorText(vmtcheck::TooManyPoints, 33))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The device holds at most 32 points; the table has 33.")))
            << said.toStdString();
        EXPECT_EQ(device->Linearisation().size(), 32u);
        Table(w)->Delete(32);
    });
}

// The device refuses a point the program believed it could hold: its session
// is cancelled and the device keeps its old table. No row says "OK!"; the
// refused point shows the device's answer, the others that they were not kept.
TEST_F(ModelTableSend, AnUndoneSendLeavesNoRowSayingOk)
{
    device->SetLinearisation({{1.0f, 1.0f}, {2.0f, 2.0f}});
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        w.ZorEngine()->SetVMTTableMaxSize(33); // a program that takes the device for a larger one
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 33, 10));
        const size_t from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::string sent = TableFramesSince(from);
        std::cout << "33 points past the check: " << sent << "\n";
        EXPECT_NE(sent.find("134#33 "), std::string::npos) << sent;
        EXPECT_NE(sent.find("130:2 "), std::string::npos) << "the session is cancelled: " << sent;
        ASSERT_EQ(device->Linearisation().size(), 2u) << "the device keeps its old table";
        const QStringList statuses = Statuses(w);
        std::cout << "statuses: " << statuses.first().toStdString() << " ... " << statuses.last().toStdString() << "\n";
        EXPECT_FALSE(statuses.contains(QStringLiteral("OK!"))) << Shown(statuses);
        EXPECT_TRUE(statuses.last().contains(QStringLiteral("TOO LARGE"))) << Shown(statuses);
        EXPECT_EQ(statuses.first(), QStringLiteral("Not kept: the device undid this Send"));
        EXPECT_EQ(PointsNotHeld(w), 33) << "every point is still to be sent";
        w.ZorEngine()->SetVMTTableMaxSize(32);
        Table(w)->Delete(32);
        // Read back: the device's own table, every row as it holds it (the
        // points not kept are asked about first).
        GetAnswer = mb_Yes;
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(TableCount(w), 2);
    });
}

// Outputs the device reports as not rising are refused before anything is
// written, the point that breaks the rule named; one that rises goes.
TEST_F(ModelTableSend, TheCheckRefusesWhatTheDeviceRefusesAndNamesThePoint)
{
    const struct {
        std::vector<std::pair<double, double>> points;
        int blamed; // 0: goes
    } cases[] = {
        {{{1, 0}, {2, -1}}, 2},
        {{{1, 0}, {2, 0}, {3, -1}}, 3},
        {{{1, 0}, {2, 0}, {3, 0}, {4, 5}}, 4},
        {{{1, -2}, {2, -1}, {3, 0}, {4, 5}}, 4},
        {{{1, 0}, {2, 0}, {3, 5}, {4, 8}}, 0},
    };
    ASSERT_TRUE(device->SetParam(40, 1000)) << "the device runs on its table: it reports one not rising";
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        for (const auto& c : cases) {
            Table(w)->DelAllItems();
            std::string shown;
            for (auto [in, out] : c.points) {
                // As a table file brings them: the same values in both pairs.
                ASSERT_NE(Table(w)->AddNewItem(in, out, QString()), nullptr);
                Table(w)->LastItem()->CopyDevDataToUserData();
                Table(w)->LastItem()->SetItemChanged();
                shown += std::to_string(int(in)) + ";" + std::to_string(int(out)) + " / ";
            }
            SCOPED_TRACE(shown);
            asked.clear();
            const size_t from = line->Requests().size();
            f->SendButton()->click();
            ASSERT_TRUE(WaitIdle(w));
            const QString said = asked.join(QStringLiteral(" | "));
            std::cout << shown << "-> [" << TableFramesSince(from) << "] " << said.toStdString() << "\n";
            if (c.blamed == 0) {
                EXPECT_EQ(device->Linearisation().size(), c.points.size()) << said.toStdString();
                EXPECT_EQ(device->ErrorWord() & 0x0018, 0);
                continue;
            }
            EXPECT_EQ(TableFramesSince(from), "");
            EXPECT_TRUE(said.contains(VMTCheckErrorText(vmtcheck::OutputNotRising, c.blamed))) << said.toStdString();
            const double out = c.points[size_t(c.blamed - 1)].second;
            const double outBefore = c.points[size_t(c.blamed - 2)].second;
            // A zero on point 3 or later is named as such: the outputs around it may rise.
            if (outBefore == 0 && c.blamed > 3) {
                EXPECT_TRUE(said.contains(QStringLiteral("Point %1 reads an output of 0: only the first two points "
                                                         "may read 0.")
                                              .arg(c.blamed - 1)))
                    << said.toStdString();
                continue;
            }
            // In the table's output unit, whichever the device's P01 gives.
            EXPECT_TRUE(said.contains(QStringLiteral("Point %1: output %2 ").arg(c.blamed).arg(BoxNumberText(out, 3)))
                        && said.contains(QStringLiteral(" is not above point %1's %2 ")
                                             .arg(c.blamed - 1)
                                             .arg(BoxNumberText(outBefore, 3))))
                << said.toStdString();
        }
    });
}

// With the table's calculation mode chosen (P40) and points typed in the
// user's units not yet calculated, Send writes nothing: neither P40 nor the
// table. The marks stay, Send stays offered, closing still asks.
TEST_F(ModelTableSend, ASendThatSwitchesToTheTableGoesWholeOrNotAtAll)
{
    editDeviceData = false;
    const double p40 = device->Param(40).value;
    bool closingAsked = false;
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        for (auto [level, volume] : {std::pair{1.0, 0.2}, {5.0, 1.0}}) {
            editSource = level;
            editOutput = volume;
            ASSERT_TRUE(AddTablePoint(w));
        }
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        asked.clear();
        const size_t from = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const QString said = asked.join(QStringLiteral(" | "));
        std::cout << "Send with P40 and points not calculated: [" << TableFramesSince(from) << "] "
                  << said.toStdString() << "\n";
        EXPECT_EQ(TableFramesSince(from), "") << "nothing written";
        EXPECT_EQ(device->Param(40).value, p40);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.first().startsWith(PrgTableModeWithoutTableText())) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Ignore"))) << said.toStdString();
        EXPECT_EQ(PointsNotHeld(w), 2);
        EXPECT_TRUE(w.MentesGomb->isEnabled()) << "Send stays offered";
        EXPECT_TRUE(w.VMTItemSettingsChanged());
        EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "closing asks";
        // Closing asks about the pending edits (answered No: nothing is sent).
        service.Answerer = [&](const TMessageRequest& r) {
            closingAsked = closingAsked || r.Text.startsWith(QStringLiteral("The settings changed!"));
            return SafeAnswer(r.Buttons);
        };
    });
    EXPECT_TRUE(closingAsked);
    EXPECT_EQ(device->Param(40).value, p40);
    EXPECT_TRUE(device->Linearisation().empty());
}

// The device already runs on its table (P40 not in the Send): a table that is
// not sent with the parameters, refused by its check and ignored or answered
// No, stays a change to send. Its rows keep their marks, Send stays offered,
// closing asks; the device holds the parameter and its old table.
TEST_F(ModelTableSend, ATableLeftOutOfASendStaysAChangeToSend)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> points;
        TMsgButton answer; // to the table's question
    } cases[] = {
        {"falling, Ignore", {{1, 5}, {2, 3}}, mb_Ignore},
        {"rising, No", {{1, 5}, {2, 8}}, mb_No},
    };
    ASSERT_TRUE(device->SetParam(40, 1000));
    device->SetLinearisation({{1.0f, 1.0f}, {2.0f, 2.0f}});
    const TMsgButton* answer = nullptr;
    bool closingAsked = false;
    service.Answerer = [&](const TMessageRequest& r) {
        asked << r.Text;
        if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
            return mb_Yes;
        if (r.Text.startsWith(QStringLiteral("The settings changed!")))
            closingAsked = true;
        if (r.Text.startsWith(QStringLiteral("The table holds")))
            return mb_Yes;
        if (answer && (r.Buttons & *answer) && (r.Text.startsWith(ZorTableChangedQuestionText())
                                                || r.Text.startsWith(ZorTableFillingWrongText())))
            return *answer;
        return SafeAnswer(r.Buttons);
    };
    double damping = device->Param(6).value;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(f->VMTOnStateCheckBox->isChecked()) << "the device's own mode";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            answer = &c.answer;
            ASSERT_TRUE(ReadTable(w));
            ASSERT_TRUE(WaitIdle(w));
            Table(w)->DelAllItems();
            for (auto [in, out] : c.points) {
                editSource = in;
                editOutput = out;
                ASSERT_TRUE(AddTablePoint(w));
            }
            damping += 2;
            TMyPHSpinEditCustom* spin = SpinOf(w.ApplicationTabSheet, 6);
            ASSERT_NE(spin, nullptr);
            SetSpin(spin, damping);
            asked.clear();
            const size_t from = line->Requests().size();
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            const std::string sent = TableFramesSince(from);
            std::cout << c.name << ": [" << sent << "] " << Shown(asked) << "\n";
            EXPECT_EQ(sent.find("134#"), std::string::npos) << sent;
            EXPECT_DOUBLE_EQ(device->Param(6).value, damping) << Shown(asked);
            EXPECT_EQ(device->Linearisation().size(), 2u) << "the device keeps its old table";
            EXPECT_EQ(PointsNotHeld(w), int(c.points.size()));
            for (int row = 0; row < TableCount(w); ++row)
                EXPECT_TRUE(TablePointChanged(w, row)) << row;
            EXPECT_TRUE(w.VMTItemSettingsChanged());
            EXPECT_TRUE(w.MentesGomb->isEnabled()) << "Send stays offered for the table";
            EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "closing asks";
        }
        answer = nullptr;
    });
    EXPECT_TRUE(closingAsked);
    EXPECT_EQ(device->Linearisation().size(), 2u);
}

// One step off the full table: 31 points and a last (0, 0), which the device
// takes for its end, is refused; 32 rows with an empty one between send the 31
// filled points and their closing item; a full table from which one point is
// deleted and one inserted goes whole, the inserted point where it stands.
TEST_F(ModelTableSend, TablesOneStepOffTheFullOneReachTheDeviceAsMeant)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 31, 10));
        ASSERT_NE(Table(w)->AddNewItem(0, 0, QString()), nullptr);
        Table(w)->LastItem()->CopyDevDataToUserData();
        Table(w)->LastItem()->SetItemChanged();
        asked.clear();
        size_t from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "31 + (0,0): [" << TableFramesSince(from) << "] " << Shown(asked) << "\n";
        EXPECT_EQ(TableFramesSince(from), "");
        EXPECT_TRUE(Shown(asked).find("point 32 is (0, 0)") != std::string::npos) << Shown(asked);
        EXPECT_TRUE(device->Linearisation().empty());

        // Row 32 filled again, row 10 emptied: 31 points go, then the closing item.
        Table(w)->Items(31)->SetValue(vmtcInput, 32);
        Table(w)->Items(31)->SetValue(vmtcOutput, 320);
        Table(w)->Items(31)->CopyDevDataToUserData();
        Table(w)->Items(9)->SetValueOkValid(false);
        asked.clear();
        from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        std::string sent = TableFramesSince(from);
        std::cout << "32 rows, one empty: [" << sent << "] " << Shown(asked) << "\n";
        ASSERT_EQ(device->Linearisation().size(), 31u) << sent << Shown(asked);
        EXPECT_EQ(device->Linearisation()[9].in, 11.0f) << "the empty row is left out";
        EXPECT_EQ(device->Linearisation().back().out, 320.0f);

        // A full table read back, one point deleted and one inserted: 32 go.
        GetAnswer = mb_Yes;
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 31);
        ASSERT_NE(Table(w)->InsertNewItem(9, 10.0, 100.0, QString()), nullptr);
        Table(w)->Items(9)->CopyDevDataToUserData();
        Table(w)->Items(9)->SetItemChanged();
        ASSERT_EQ(TableCount(w), 32);
        Table(w)->Delete(4);
        ASSERT_NE(Table(w)->InsertNewItem(4, 5.0, 55.0, QString()), nullptr);
        Table(w)->Items(4)->CopyDevDataToUserData();
        Table(w)->Items(4)->SetItemChanged();
        asked.clear();
        from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        sent = TableFramesSince(from);
        std::cout << "32 after delete and insert: [" << sent << "] " << Shown(asked) << "\n";
        EXPECT_EQ(sent.find("134#33"), std::string::npos) << sent;
        ASSERT_EQ(device->Linearisation().size(), 32u) << sent << Shown(asked);
        EXPECT_EQ(device->Linearisation()[4].out, 55.0f);
        EXPECT_EQ(device->Linearisation()[9].out, 100.0f);
        EXPECT_EQ(PointsNotHeld(w), 0);
    });
}

// P40 changed to the table's mode with a valid table: both go, the table in
// the same write session before P40, and the device runs on the new table.
TEST_F(ModelTableSend, ASendThatSwitchesToAValidTableWritesBoth)
{
    ASSERT_EQ(int(device->Param(40).value) / 1000, 0) << "the device does not run on its table";
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 3, 10));
        asked.clear();
        const size_t from = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::string sent = TableFramesSince(from);
        std::cout << "P40 and a valid table: [" << sent << "] " << Shown(asked) << "\n";
        EXPECT_EQ(int(device->Param(40).value) / 1000, 1) << Shown(asked);
        ASSERT_EQ(device->Linearisation().size(), 3u) << sent;
        const size_t lastPoint = sent.rfind("134#");
        const size_t p40 = sent.find("132 P40=");
        ASSERT_NE(p40, std::string::npos) << sent;
        EXPECT_LT(lastPoint, p40) << "the table before the mode that runs on it: " << sent;
        EXPECT_EQ(PointsNotHeld(w), 0);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// Get answered No keeps the typed points; the next Send writes them.
TEST_F(ModelTableSend, PointsKeptFromAGetAnsweredNoAreSent)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 2, 10));
        GetAnswer = mb_No;
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 2);
        EXPECT_TRUE(w.VMTItemSettingsChanged());
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 2u) << Shown(asked);
        EXPECT_EQ(device->Linearisation().back().out, 20.0f);
        EXPECT_EQ(Statuses(w).join(QLatin1Char(' ')), QStringLiteral("OK! OK!"));
    });
}

// Get replaces the list with the device's table: points typed and never sent
// are asked about first; No keeps them and reads nothing.
TEST_F(ModelTableSend, GetAsksBeforeReplacingPointsNeverSent)
{
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoints(w, 2));
        GetAnswer = mb_No;
        asked.clear();
        size_t from = line->Requests().size();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "Get, answered No: [" << TableFramesSince(from) << "] " << Shown(asked) << "\n";
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(), THARTZorGenericPrgWForm::VMTGetReplacesPointsText(2));
        EXPECT_EQ(TableFramesSince(from), "");
        EXPECT_EQ(TableCount(w), 2);

        GetAnswer = mb_Yes;
        asked.clear();
        from = line->Requests().size();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "Get, answered Yes: [" << TableFramesSince(from) << "] " << Shown(asked) << "\n";
        EXPECT_NE(TableFramesSince(from), "");
        EXPECT_EQ(TableCount(w), 0) << "the device's table is empty";

        // Nothing of the user's left: a Get asks nothing.
        asked.clear();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(asked.isEmpty()) << Shown(asked);
    });
}

} // namespace
