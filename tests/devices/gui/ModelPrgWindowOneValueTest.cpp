// One value and one state per parameter in a model programming window, on the
// simulator over a pseudo-terminal: the basic boxes, the Advanced "Parameters"
// list and its edit dialog, the echo page and the identity pages all edit the
// window's one value and show it and its mark (the device's, changed, refused)
// at once; a Send or Apply of any page takes every change of every page, by
// the same limits; a value goes on the line as the boxes show it, and a value
// typed back to the device's is no change.
#include "ModelPrgWindowOneValue.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "devices/DevTankSiloFrame.h"

#include <iostream>

namespace {

class ModelWindowOneValueTable : public ModelWindowOneValue, public ::testing::WithParamInterface<TSendPage> {};

} // namespace

// Item by item: a change made on one page, a Send or Apply pressed on another.
// The frames on the line are the change's own (132 for a parameter, 18 for the
// tag), the device holds the value read back, and every page shows it as the
// device's afterwards.
TEST_P(ModelWindowOneValueTable, AnyPagesChangeGoesWithThisPagesSend)
{
    const TSendPage send = GetParam();
    {
        ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
        Run([&](THARTZorModelPrgWForm& w) {
            // The echo page shows the curve's values after a Get, as the user works with it.
            w.EchoRequest(1);
            ASSERT_TRUE(WaitIdle(w));
            struct Step {
                TEditPage page;
                int number; // parameter, or 0 for the tag
                const char* value;
                double held;
            };
            const Step steps[] = {
                {TEditPage::BasicBox, 6, "12.5", 12.5},
                {TEditPage::ParametersDialog, 11, "9.5", 9.5},
                {TEditPage::EchoPage, 5, "0.6", 0.6},
                {TEditPage::IdentityFrame, 0, "LT-42", 0},
            };
            for (const Step& s : steps) {
                SCOPED_TRACE(std::string(PageName(s.page)) + " with " + PageName(send));
                asked.clear();
                switch (s.page) {
                case TEditPage::BasicBox: TypeInto(BasicBox(w, s.number), Typed(s.value)); break;
                case TEditPage::ParametersDialog: EditInDialog(w, s.number, Typed(s.value)); break;
                case TEditPage::EchoPage: {
                    TP350EchoListMapWForm* chart = EchoDiagram(w);
                    ASSERT_NE(chart, nullptr);
                    TypeInto(EchoBox(chart, s.number), Typed(s.value));
                    break;
                }
                case TEditPage::IdentityFrame:
                    w.SetBasicAdvancedMode(true);
                    w.DevicePrgPageControl->setCurrentWidget(w.DeviceIdentificationTabSheet);
                    TypeInto(w.DevIDAndInfo_Frm->TagLineEdit(), QString::fromLatin1(s.value));
                    break;
                }
                // Every page shows the change at once.
                if (s.number) {
                    EXPECT_EQ(MarkName(BasicMark(w, s.number)), std::string("changed"));
                    EXPECT_EQ(MarkName(ListMark(w, s.number)), std::string("changed"));
                    if (s.number == 5) {
                        EXPECT_EQ(MarkName(EchoMark(w, s.number)), std::string("changed"));
                    }
                } else {
                    EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Tag]->ShownLook())), std::string("changed"));
                    EXPECT_EQ(MarkName(MarkOfLook(w.DevIDAndInfo_Frm->GroupMark(dsg_Tag)->ShownLook())),
                              std::string("changed"));
                }
                const size_t before = line->Requests().size();
                ASSERT_TRUE(Press(w, send)) << Shown(asked);
                Spin(100);
                const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
                if (s.number) {
                    const QStringList writes = WritesFrom(before);
                    EXPECT_EQ(writes, QStringList {QStringLiteral("P%1=%2").arg(s.number, 2, 10, QLatin1Char('0')).arg(s.held)})
                        << Shown(writes) << " | " << Shown(asked);
                    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 18), 0);
                    EXPECT_NEAR(device->Param(s.number).value, s.held, 1e-6) << "read back from the device";
                    EXPECT_EQ(MarkName(BasicMark(w, s.number)), std::string("device"));
                    EXPECT_EQ(MarkName(ListMark(w, s.number)), std::string("device"));
                    if (s.number == 5) {
                        EXPECT_EQ(MarkName(EchoMark(w, s.number)), std::string("device"));
                    }
                } else {
                    EXPECT_TRUE(WritesFrom(before).isEmpty()) << Shown(WritesFrom(before));
                    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 18), 1);
                    EXPECT_EQ(device->Tag(), std::string(s.value)) << "read back from the device";
                    EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Tag]->ShownLook())), std::string("device"));
                    EXPECT_EQ(MarkName(MarkOfLook(w.DevIDAndInfo_Frm->GroupMark(dsg_Tag)->ShownLook())),
                              std::string("device"));
                }
                EXPECT_FALSE(w.IsAnyDevSettingsChanged());
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ModelWindowOneValueTable,
                         ::testing::Values(TSendPage::BasicSend, TSendPage::ParametersSend, TSendPage::EchoApply),
                         [](const auto& info) {
                             switch (info.param) {
                             case TSendPage::BasicSend: return std::string("BasicSend");
                             case TSendPage::ParametersSend: return std::string("ParametersSend");
                             case TSendPage::EchoApply: return std::string("EchoApply");
                             }
                             return std::string();
                         });

// The Advanced Parameters dialog's change waits in the window: the basic
// face's Send takes it (it used to drop it and send nothing).
TEST_F(ModelWindowOneValue, TheDialogsChangeGoesWithTheBasicSend)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        EditInDialog(w, 11, Typed("9.5"));
        w.SetBasicAdvancedMode(true);
        EXPECT_EQ(MarkName(BasicMark(w, 11)), std::string("changed"));
        EXPECT_DOUBLE_EQ(SpinValue(SpinOf(&w, 11)), 9.5);
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        ASSERT_EQ(DataOf(before, 132), (std::vector<Bytes> {{0x0B, 0x41, 0x18, 0x00, 0x00}})) << Shown(asked);
        EXPECT_DOUBLE_EQ(device->Param(11).value, 9.5);
        EXPECT_EQ(MarkName(BasicMark(w, 11)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 11)), std::string("device"));

        // A second change made on the basic page goes alone; nothing claims a value the device lacks.
        EditInDialog(w, 11, Typed("8.5"));
        TypeInto(BasicBox(w, 8), Typed("4.5"));
        const size_t second = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        EXPECT_EQ(WritesFrom(second), (QStringList {QStringLiteral("P08=4.5"), QStringLiteral("P11=8.5")}));
        EXPECT_DOUBLE_EQ(device->Param(11).value, 8.5);
        EXPECT_DOUBLE_EQ(device->Param(8).value, 4.5);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A read of the echo data brings pages of the parameter table with it: the
// changes waiting on any page stay changes, and the next Send takes them.
TEST_F(ModelWindowOneValue, AnEchoReadKeepsTheChangesWaiting)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        EditInDialog(w, 10, Typed("1.5"));
        TypeInto(BasicBox(w, 6), Typed("15"));
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        for (int n : {6, 10}) {
            EXPECT_EQ(MarkName(BasicMark(w, n)), std::string("changed")) << n;
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("changed")) << n;
        }
        EXPECT_EQ(MarkName(EchoMark(w, 10)), std::string("changed")) << "the echo list shows P10 too";
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        EXPECT_EQ(WritesFrom(before), (QStringList {QStringLiteral("P06=15"), QStringLiteral("P10=1.5")})) << Shown(asked);
        EXPECT_DOUBLE_EQ(device->Param(10).value, 1.5);
        EXPECT_EQ(MarkName(EchoMark(w, 10)), std::string("device"));
    });
}

// The dialog takes what the list and the basic box show: P10's two decimals.
TEST_F(ModelWindowOneValue, TheDialogTakesOnlyWhatItShows)
{
    struct Case {
        const char* locale;
        const char* keys;
        const char* shows;
        Bytes data;
        double held;
    };
    // A third decimal is no key of a two-decimal box; '.' groups under de_DE.
    const Case cases[] = {
        {"de_DE", "1,255", "1,25", {0x0A, 0x3F, 0xA0, 0x00, 0x00}, 1.25},
        {"de_DE", "1,375", "1,37", {0x0A, 0x3F, 0xAF, 0x5C, 0x29}, double(1.37f)},
        {"hu_HU", "2.5", "2,5", {0x0A, 0x40, 0x20, 0x00, 0x00}, 2.5},
        {"en_US", "0.125", "0.12", {0x0A, 0x3D, 0xF5, 0xC2, 0x8F}, double(0.12f)},
    };
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " under " + c.locale);
            const typednumbers::TDefaultLocaleScope locale(c.locale);
            const QString shown = EditInDialog(w, 10, QString::fromLatin1(c.keys));
            EXPECT_EQ(shown, QLatin1String(c.shows));
            ASSERT_NE(Row(w, 10), nullptr);
            EXPECT_EQ(Row(w, 10)->Value, QLocale().toString(c.held, 'f', 2));
            EXPECT_NEAR(SpinValue(BasicBox(w, 10)), c.held, 1e-6) << "the basic box shows it too";
            const size_t before = line->Requests().size();
            ASSERT_TRUE(Press(w, TSendPage::BasicSend));
            EXPECT_EQ(DataOf(before, 132), std::vector<Bytes> {c.data}) << Shown(asked);
            EXPECT_NEAR(device->Param(10).value, c.held, 1e-6);
        }
    });
}

// A value typed back to what the device holds is no change, as shown at the
// parameter's decimals (the device's 0,3 arrives as a single).
TEST_F(ModelWindowOneValue, AValueTypedBackIsNoChange)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610));
    Run([&](THARTZorModelPrgWForm& w) {
        struct Case {
            int number;
            const char* away;
            const char* back;
        };
        for (const Case& c : {Case {5, "0.4", "0.3"}, Case {6, "12", "10"}}) {
            SCOPED_TRACE(c.number);
            TypeInto(BasicBox(w, c.number), Typed(c.away));
            EXPECT_EQ(MarkName(BasicMark(w, c.number)), std::string("changed"));
            EXPECT_TRUE(w.MentesGomb->isEnabled());
            TypeInto(BasicBox(w, c.number), Typed(c.back));
            EXPECT_EQ(MarkName(BasicMark(w, c.number)), std::string("device"));
            EXPECT_EQ(MarkName(ListMark(w, c.number)), std::string("device"));
            EXPECT_FALSE(w.MentesGomb->isEnabled());
            EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        }
        // A Send of another parameter takes it alone: the values typed back wait for nothing.
        const size_t before = line->Requests().size();
        EditInDialog(w, 3, QStringLiteral("1"));
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        const QStringList writes = WritesFrom(before);
        EXPECT_EQ(writes, QStringList {QStringLiteral("P03=1")}) << Shown(asked);
    });
}

// After a Send the device refused and undid, every page shows the same mark:
// the refused value refused (the device's reason with it), the others of the
// Send changed, the identity write that never went changed; nothing shows a
// value the device does not hold as its own.
TEST_F(ModelWindowOneValue, AfterARefusedSendEveryPageShowsTheSameMark)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        device->SetSensorUpperLimit(1000.0f); // the device itself refuses 999 m
        TypeInto(BasicBox(w, 4), Typed("999"));
        EditInDialog(w, 6, Typed("20"));
        TP350EchoListMapWForm* chart = EchoDiagram(w);
        ASSERT_NE(chart, nullptr);
        TypeInto(EchoBox(chart, 5), Typed("0.4"));
        w.SetBasicAdvancedMode(true);
        w.DevicePrgPageControl->setCurrentWidget(w.DeviceIdentificationTabSheet);
        TypeInto(w.DevIDAndInfo_Frm->TagLineEdit(), QStringLiteral("LT-7"));
        const std::string tag = device->Tag();
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::EchoApply));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("refused")).isEmpty(); })) << Shown(asked);
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), before), (std::vector<int> {1, 2})) << "undone";
        EXPECT_EQ(device->Param(4).value, 10.0);
        EXPECT_DOUBLE_EQ(device->Param(5).value, 0.3);
        EXPECT_DOUBLE_EQ(device->Param(6).value, 10.0);
        EXPECT_EQ(device->Tag(), tag);

        struct Expect {
            int number;
            TMark mark;
        };
        for (const Expect& e : {Expect {4, TMark::Refused}, Expect {5, TMark::Changed}, Expect {6, TMark::Changed}}) {
            SCOPED_TRACE(e.number);
            EXPECT_EQ(MarkName(BasicMark(w, e.number)), std::string(MarkName(e.mark)));
            EXPECT_EQ(MarkName(ListMark(w, e.number)), std::string(MarkName(e.mark)));
            if (e.number != 6) {
                EXPECT_EQ(MarkName(EchoMark(w, e.number)), std::string(MarkName(e.mark)));
            }
            EXPECT_NE(Row(w, e.number)->Status, QStringLiteral("OK!")) << "the undone write's answer is not the device's";
        }
        EXPECT_EQ(BasicHint(w, 4), QStringLiteral("PARAMETER TOO LARGE!"));
        EXPECT_EQ(Row(w, 4)->Status, QStringLiteral("PARAMETER TOO LARGE!"));
        EXPECT_EQ(EchoItem(w, 4)->ValueRefusal(), QStringLiteral("PARAMETER TOO LARGE!"));
        EXPECT_EQ(Row(w, 6)->Value, QLocale().toString(20.0, 'f', 1));
        EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Tag]->ShownLook())), std::string("changed"));
        EXPECT_EQ(MarkName(MarkOfLook(w.DevIDAndInfo_Frm->GroupMark(dsg_Tag)->ShownLook())), std::string("changed"));

        // Typed back on the echo page to what the device holds: no change on any page.
        TypeInto(EchoBox(EchoDiagram(w), 5), Typed("0.3"));
        EXPECT_EQ(MarkName(BasicMark(w, 5)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("device"));
        EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("device"));
    });
}

// The echo page's Apply checks the values by the window's limits: P05 beyond
// [0 m..5 m] is refused by the window, and nothing goes on the line.
TEST_F(ModelWindowOneValue, TheEchoApplyRefusesWhatTheWindowRefuses)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        TP350EchoListMapWForm* chart = EchoDiagram(w);
        ASSERT_NE(chart, nullptr);
        TypeInto(EchoBox(chart, 5), Typed("6"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::EchoApply));
        Spin(200);
        EXPECT_TRUE(nettest::CommandsFrom(line->Requests(), before).empty())
            << "nothing on the line: " << Shown(WritesFrom(before));
        const QStringList refused = asked.filter(QStringLiteral("(P05)"));
        ASSERT_EQ(refused.size(), 1) << Shown(asked);
        EXPECT_TRUE(refused[0].contains(QStringLiteral("[0 m..5 m]"))) << refused[0].toStdString();
        EXPECT_TRUE(asked.filter(QStringLiteral("Are you sure upload")).isEmpty()) << "refused before any question";
        EXPECT_DOUBLE_EQ(device->Param(5).value, 0.3);
    });
}

// A refused identity write carries the refused mark, the device's reason as its
// hint, on both identity pages; a new edit is no refused one.
TEST_F(ModelWindowOneValue, ARefusedIdentityWriteIsMarkedOnBothPages)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(true);
        w.DevicePrgPageControl->setCurrentWidget(w.DeviceIdentificationTabSheet);
        TypeInto(w.DevIDAndInfo_Frm->TagLineEdit(), QStringLiteral("LT-9"));
        device->SetWriteProtected(true);
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("refused")).isEmpty(); })) << Shown(asked);
        for (TIdentityMark* mark : {w.IdentityMarks[dsg_Tag], w.DevIDAndInfo_Frm->GroupMark(dsg_Tag)}) {
            EXPECT_EQ(MarkName(MarkOfLook(mark->ShownLook())), std::string("refused"));
            EXPECT_FALSE(mark->toolTip().isEmpty());
        }
        EXPECT_EQ(MarkName(MarkOfLook(w.DevIDAndInfo_Frm->LongTagMark()->ShownLook())), std::string("device"))
            << "the long tag is a value of its own: not changed";
        EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Descriptor]->ShownLook())), std::string("device")) << "not changed";
        EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Message]->ShownLook())), std::string("device"));
        TypeInto(w.DevIDAndInfo_Frm->TagLineEdit(), QStringLiteral("LT-10"));
        EXPECT_EQ(MarkName(MarkOfLook(w.IdentityMarks[dsg_Tag]->ShownLook())), std::string("changed"));
        EXPECT_EQ(MarkName(MarkOfLook(w.DevIDAndInfo_Frm->GroupMark(dsg_Tag)->ShownLook())), std::string("changed"));
    });
}

// A value beyond the parameter's limits, typed on the basic page or the echo
// page, is the window's one value too: every page shows it with the refused
// mark and the same reason, and the next Send or Apply of any page refuses it
// (nothing on the line). Typed back to the device's value, it is no change.
TEST_F(ModelWindowOneValue, ARefusedTypedValueIsShownAlikeAndNeverSent)
{
    struct Case {
        TEditPage page;
        TSendPage send;
    };
    const Case cases[] = {
        {TEditPage::BasicBox, TSendPage::BasicSend},
        {TEditPage::BasicBox, TSendPage::EchoApply},
        {TEditPage::EchoPage, TSendPage::BasicSend},
        {TEditPage::EchoPage, TSendPage::ParametersSend},
    };
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PageName(c.page)) + " with " + PageName(c.send));
            if (c.page == TEditPage::BasicBox) {
                TypeInto(BasicBox(w, 5), Typed("6"));
            } else {
                TP350EchoListMapWForm* chart = EchoDiagram(w);
                ASSERT_NE(chart, nullptr);
                TypeInto(EchoBox(chart, 5), Typed("6"));
            }
            // One value, one mark, one reason on every page.
            EXPECT_DOUBLE_EQ(SpinValue(SpinOf(&w, 5)), 6.0);
            ASSERT_NE(Row(w, 5), nullptr);
            EXPECT_DOUBLE_EQ(QLocale().toDouble(Row(w, 5)->Value), 6.0) << Row(w, 5)->Value.toStdString();
            ASSERT_NE(EchoItem(w, 5), nullptr);
            EXPECT_DOUBLE_EQ(EchoItem(w, 5)->Value(), 6.0);
            EXPECT_EQ(BasicLook(w, 5), tmi_NotValid) << "the basic box's red X: its item refuses the value";
            EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("refused"));
            EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("refused"));
            const QString reason = Row(w, 5)->Status;
            EXPECT_TRUE(reason.contains(QStringLiteral("[0 m..5 m]"))) << reason.toStdString();
            EXPECT_EQ(EchoItem(w, 5)->ValueRefusal(), reason);
            EXPECT_EQ(BasicHint(w, 5), reason);
            EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "the refused value still waits";

            asked.clear();
            const size_t before = line->Requests().size();
            ASSERT_TRUE(Press(w, c.send));
            Spin(200);
            EXPECT_TRUE(nettest::CommandsFrom(line->Requests(), before).empty())
                << "nothing on the line: " << Shown(WritesFrom(before));
            EXPECT_EQ(asked.filter(QStringLiteral("(P05)")).size(), 1) << Shown(asked);
            EXPECT_DOUBLE_EQ(device->Param(5).value, 0.3);
            EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("refused")) << "still refused after the Send";
            EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("refused"));

            TypeInto(BasicBox(w, 5), Typed("0.3"));
            EXPECT_EQ(MarkName(BasicMark(w, 5)), std::string("device"));
            EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("device"));
            EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("device"));
            EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        }
    });
}

// The echo page's Apply is the window's Send: its question names every
// change of the window that goes (the typed P04 with its value and unit, the
// tag of the identity page), as the close question does.
TEST_F(ModelWindowOneValue, TheEchoApplyQuestionNamesEveryChangeThatGoes)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        w.SetBasicAdvancedMode(true);
        w.DevicePrgPageControl->setCurrentWidget(w.DeviceIdentificationTabSheet);
        TypeInto(w.DevIDAndInfo_Frm->TagLineEdit(), QStringLiteral("LT-7"));
        TP350EchoListMapWForm* chart = EchoDiagram(w);
        ASSERT_NE(chart, nullptr);
        TypeInto(EchoBox(chart, 4), Typed("12"));
        asked.clear();
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::EchoApply));
        const QStringList questions = asked.filter(QStringLiteral("Are you sure upload new settings"));
        ASSERT_EQ(questions.size(), 1) << Shown(asked);
        const QString& q = questions[0];
        EXPECT_TRUE(q.contains(QStringLiteral("\r\n\r\nThese values go to the device:\r\nMaximum measuring distance (P04) = ")
                               + Typed("12.000") + QStringLiteral(" m\r\nTag = \"LT-7\"")))
            << q.toStdString();
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P04=12")});
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 18), 1);
        // The long tag is named exactly when its write goes.
        EXPECT_EQ(q.contains(QStringLiteral("\r\nLong tag = \"") + QString::fromStdString(device->LongTag()) + QLatin1Char('"')),
                  std::count(cmds.begin(), cmds.end(), 22) == 1)
            << q.toStdString();
        EXPECT_EQ(device->Tag(), std::string("LT-7"));
    });
}

// A value the device refused carries the refused mark on the echo page's
// list too, and resting the mouse on its row (its mark or any cell) says the
// device's reason, as the Parameters list's status and the basic box's hint do.
TEST_F(ModelWindowOneValue, TheEchoListSaysWhyTheDeviceRefusedAValue)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        // A sensor that reaches past the device's P04 range: the device itself refuses 999 m.
        device->SetSensorUpperLimit(1000.0f);
        TypeInto(BasicBox(w, 4), Typed("999"));
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("PARAMETER TOO LARGE!")).isEmpty(); })) << Shown(asked);
        ASSERT_EQ(MarkName(EchoMark(w, 4)), std::string("refused"));
        const QString reason = EchoItem(w, 4)->ValueRefusal();
        EXPECT_TRUE(reason.contains(QStringLiteral("PARAMETER TOO LARGE!"))) << reason.toStdString();
        EXPECT_EQ(Row(w, 4)->Status, reason) << "one reason on every page";
        TP350EchoListMapWForm* chart = EchoDiagram(w);
        ASSERT_NE(chart, nullptr);
        const TEchoInfoParamListModel* list = chart->EchoInfoParamLV->Model();
        const TEchoMapInfoParamItems* items = w.ModelEngine()->EchoInfoStorageHolder()->EchoInfoParameters();
        const int row = items->IndexOf(EchoItem(w, 4));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->ImageIndex(row), list->ImageIndex_ItemRefused);
        for (int col = 0; col < list->columnCount(); ++col)
            EXPECT_EQ(list->data(list->index(row, col), Qt::ToolTipRole).toString(), reason) << col;
        // The device's own value shows with the decimals the pages give it.
        const int p05 = items->IndexOf(EchoItem(w, 5));
        EXPECT_EQ(list->CellText(p05, eipTag_Value), BoxNumberText(device->Param(5).value, 3));
    });
}

// Refresh with edits waiting on every page (a basic box, the Parameters
// dialog, the echo page): the read brings the device's values, changed behind
// the window, and the edits stay shown and changed in front of them; Send
// writes the edits. An edit the device's new value equals is no change.
class ModelWindowOneValueKinds : public ModelWindowOneValue, public ::testing::WithParamInterface<sim::DeviceKind> {};

TEST_P(ModelWindowOneValueKinds, RefreshKeepsTheEditsOfEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        // The sensor's limits known beforehand: the Send goes in one run.
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.SensorInfoTabSheet);
        QTest::mouseClick(w.ReadSensorInfoGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        TypeInto(BasicBox(w, 4), Typed("10.5"));
        TypeInto(BasicBox(w, 6), Typed("11"));
        EditInDialog(w, 11, Typed("9.5"));
        TP350EchoListMapWForm* chart = EchoDiagram(w);
        ASSERT_NE(chart, nullptr);
        TypeInto(EchoBox(chart, 5), Typed("0.4"));
        // The device changes behind the window: P05 and P06 hold other values now.
        ASSERT_TRUE(device->SetParam(5, 0.5));
        ASSERT_TRUE(device->SetParam(6, 12));
        ASSERT_TRUE(device->SetParam(8, 4)); // no edit of P08: the read shows the device's
        w.SetBasicAdvancedMode(true);
        const size_t read = line->Requests().size();
        QTest::mouseClick(w.DownloadDeviceSettingsFromDeviceGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_GT(SentSince(read, 131) + SentSince(read, 144), 0) << "the device was read";
        EXPECT_TRUE(asked.isEmpty()) << Shown(asked);
        struct Kept {
            int number;
            double edit;
        };
        for (const Kept& k : {Kept {4, 10.5}, Kept {5, 0.4}, Kept {6, 11}, Kept {11, 9.5}}) {
            SCOPED_TRACE(k.number);
            EXPECT_NEAR(ModelValue(w, k.number), k.edit, 1e-6) << "the edit is shown";
            EXPECT_TRUE(ModelValueChanged(w, k.number));
            EXPECT_EQ(MarkName(ListMark(w, k.number)), std::string("changed"));
            TZorOldItemState held;
            ASSERT_TRUE(ZorReadOldItem(w.Items(), k.number, held));
            EXPECT_NEAR(held.Value, k.edit, 1e-6);
            EXPECT_NEAR(held.DeviceValue, device->Param(k.number).value, 1e-6) << "the device's value, read again";
            EXPECT_TRUE(held.Changed);
            if (SpinOf(&w, k.number)) {
                EXPECT_EQ(MarkName(BasicMark(w, k.number)), std::string("changed"));
                EXPECT_NEAR(SpinValue(BasicBox(w, k.number)), k.edit, 1e-6);
            }
        }
        EXPECT_NEAR(EchoItem(w, 5)->Value(), 0.4, 1e-6);
        EXPECT_NEAR(EchoItem(w, 5)->DeviceValue(), 0.5, 1e-6) << "the device's value, read again";
        EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("changed"));
        EXPECT_NEAR(ModelValue(w, 8), 4.0, 1e-6);
        EXPECT_FALSE(ModelValueChanged(w, 8));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        // P06 typed back to the device's new 12: no change; to its old 10: a change.
        TypeInto(BasicBox(w, 6), Typed("12"));
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), (QStringList {QStringLiteral("P04=10.5"), QStringLiteral("P05=0.4"), QStringLiteral("P11=9.5")}))
            << Shown(asked);
        EXPECT_NEAR(device->Param(4).value, 10.5, 1e-6);
        EXPECT_NEAR(device->Param(5).value, 0.4, 1e-6);
        EXPECT_NEAR(device->Param(6).value, 12, 1e-6);
        EXPECT_NEAR(device->Param(11).value, 9.5, 1e-6);
        for (int n : {4, 5, 6, 11})
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("device")) << n;
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A read of the echo data while edits wait, the user unit's name (a text
// parameter) among them: every edit stays, and Send takes the numbers.
TEST_P(ModelWindowOneValueKinds, AnEchoReadKeepsEveryEditWaiting)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        TypeInto(BasicBox(w, 6), Typed("13"));
        EditInDialog(w, 11, Typed("8.5"));
        ASSERT_TRUE(SetUserUnitName(w, QStringLiteral("hl")));
        TZorOldItemState unitName;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 510, unitName));
        ASSERT_TRUE(unitName.Changed);
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 510, unitName));
        EXPECT_EQ(unitName.ValueText, QStringLiteral("hl"));
        EXPECT_TRUE(unitName.Changed) << "the text edit waits too";
        for (const auto& [n, edit] : {std::pair {6, 13.0}, std::pair {11, 8.5}}) {
            EXPECT_NEAR(ModelValue(w, n), edit, 1e-6) << n;
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("changed")) << n;
        }
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), (QStringList {QStringLiteral("P06=13"), QStringLiteral("P11=8.5")})) << Shown(asked);
    });
}

INSTANTIATE_TEST_SUITE_P(Models, ModelWindowOneValueKinds, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const ::testing::TestParamInfo<sim::DeviceKind>& info) {
                             return info.param == sim::DeviceKind::P350 ? std::string("P350") : std::string("KR610");
                         });

// Send follows a box's text as it is typed: enabled while the text is a value
// other than the device's, grey again when it is typed back, before the box
// is left.
TEST_F(ModelWindowOneValue, SendFollowsTheTextBeingTyped)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* damping = BasicBox(w, 6);
        ASSERT_NE(damping, nullptr);
        const QString device6 = QLocale().toString(device->Param(6).value);
        ASSERT_FALSE(w.MentesGomb->isEnabled());
        damping->setFocus();
        damping->selectAll();
        struct Step {
            const char* keys; // typed over the box's text
            bool offered;
        };
        const Step steps[] = {{"17", true}, {"", false}, {"1", true}, {"17.5", true}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.keys);
            damping->selectAll();
            if (*s.keys)
                Type(damping, Typed(s.keys));
            else
                Type(damping, device6); // typed back
            EXPECT_TRUE(damping->hasFocus()) << "still typing";
            EXPECT_EQ(w.MentesGomb->isEnabled(), s.offered);
        }
        // Typed back once more, then left: nothing waits.
        damping->selectAll();
        Type(damping, device6);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        Key(damping, Qt::Key_Tab);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        // Another change waiting keeps Send offered while this box is typed back.
        EditInDialog(w, 11, Typed("8.5"));
        damping = BasicBox(w, 6);
        damping->setFocus();
        damping->selectAll();
        Type(damping, Typed("17"));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        damping->selectAll();
        Type(damping, device6);
        EXPECT_TRUE(w.MentesGomb->isEnabled()) << "P11 still waits";
        Key(damping, Qt::Key_Return);
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P11=8.5")}) << Shown(asked);
    });
}

// A value beyond the sensor's limits is refused before anything goes, as the
// device's refusal shows: the refused mark with the reason on every page.
TEST_F(ModelWindowOneValue, ASensorLimitRefusalIsMarkedOnEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        TypeInto(BasicBox(w, 4), Typed("25"));
        EditInDialog(w, 6, Typed("12"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("(Sensor Info)")).isEmpty(); })) << Shown(asked);
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_TRUE(WritesFrom(before).isEmpty()) << Shown(WritesFrom(before));
        ASSERT_EQ(asked.filter(QStringLiteral("(Sensor Info)")).size(), 1) << Shown(asked);
        const QString reason = QStringLiteral("Above the sensor's upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m (Sensor Info)");
        EXPECT_EQ(MarkName(BasicMark(w, 4)), std::string("refused"));
        EXPECT_EQ(BasicHint(w, 4), reason);
        EXPECT_EQ(MarkName(ListMark(w, 4)), std::string("refused"));
        EXPECT_EQ(Row(w, 4)->Status, reason);
        EXPECT_EQ(MarkName(EchoMark(w, 4)), std::string("refused"));
        EXPECT_EQ(EchoItem(w, 4)->ValueRefusal(), reason);
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("changed")) << "the other value of the Send waits";
        // A new value is no refused one, and goes.
        TypeInto(BasicBox(w, 4), Typed("11"));
        EXPECT_EQ(MarkName(BasicMark(w, 4)), std::string("changed"));
        EXPECT_EQ(MarkName(EchoMark(w, 4)), std::string("changed"));
        const size_t again = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(again), (QStringList {QStringLiteral("P04=11"), QStringLiteral("P06=12")})) << Shown(asked);
    });
}

// The Parameters dialog opens on the list's number, never its text read back,
// and what is typed goes on the line as typed, in every language's form.
TEST_F(ModelWindowOneValue, TheDialogsValueReachesTheLineAsTyped)
{
    struct Case {
        const char* locale;
        const char* keys;
        double held;
    };
    const Case cases[] = {{"de_DE", "7,25", 7.25}, {"hu_HU", "6,5", 6.5}, {"en_US", "8.75", 8.75}};
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " under " + c.locale);
            const typednumbers::TDefaultLocaleScope locale(c.locale);
            EditInDialog(w, 11, QString::fromLatin1(c.keys));
            const size_t before = line->Requests().size();
            ASSERT_TRUE(Press(w, TSendPage::ParametersSend)) << Shown(asked);
            EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P11=%1").arg(c.held)}) << Shown(asked);
            EXPECT_NEAR(device->Param(11).value, c.held, 1e-6);
            // Opened again, the dialog shows the device's number as the list does.
            QString shown;
            OtherForm = [&](QObject* object) -> int {
                auto* edit = qobject_cast<TParameterEditForm*>(object);
                if (!edit)
                    return -1;
                shown = static_cast<QAbstractSpinBox*>(edit->ValueEdit())->text();
                return QDialog::Rejected;
            };
            ASSERT_TRUE(w.Parameters_Frm->SelectParameter(11));
            w.Parameters_Frm->EditSelectedParameter();
            OtherForm = nullptr;
            EXPECT_EQ(shown, Row(w, 11)->Value);
        }
    });
}

// The marks say only what is so. A box's mark follows the text being typed
// (changed while Send is offered by it, the device's when typed back); after
// Refresh the list shows no "OK!" beside an edit still waiting; after Send the
// device's answer stands beside the value it took.
TEST_F(ModelWindowOneValue, TheMarksFollowTheTypedTextAndTheRead)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        // The root box's serial number is written as the Device ID beside it.
        const QString serial = w.fDeviceInfoBox->ShownText(QStringLiteral("DeviceSerialNumber_StaticText"));
        EXPECT_EQ(serial, w.DeviceID->text());
        EXPECT_EQ(serial, MeasDeviceIDText(w.ModelEngine()->DeviceIdentData()->DevID()));

        TMyPHSpinEditCustom* damping = BasicBox(w, 6);
        ASSERT_NE(damping, nullptr);
        const QString device6 = QLocale().toString(device->Param(6).value);
        damping->setFocus();
        damping->selectAll();
        Type(damping, Typed("17"));
        ASSERT_TRUE(damping->hasFocus()) << "still typing";
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("changed")) << "the mark follows the text Send would take";
        damping->selectAll();
        Type(damping, device6);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device")) << "typed back";
        Key(damping, Qt::Key_Return);
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));

        TypeInto(BasicBox(w, 6), Typed("13"));
        ASSERT_EQ(MarkName(BasicMark(w, 6)), std::string("changed"));
        const size_t read = line->Requests().size();
        QTest::mouseClick(w.DownloadDeviceSettingsFromDeviceGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_GT(SentSince(read, 131) + SentSince(read, 144), 0) << "the device was read";
        EXPECT_EQ(SentSince(read, 132), 0) << "nothing was written";
        const TParameterRow* row6 = Row(w, 6);
        const TParameterRow* row11 = Row(w, 11);
        ASSERT_TRUE(row6 && row11);
        RecordProperty("after Refresh, P06 typed 13",
                       QStringLiteral("row changed='%1' status='%2'; basic mark=%3; P11 row status='%4'")
                           .arg(row6->Changed, row6->Status, QLatin1String(MarkName(BasicMark(w, 6))), row11->Status)
                           .toStdString());
        EXPECT_FALSE(row6->Changed.isEmpty()) << "the edit waits";
        EXPECT_NE(row6->Status, QStringLiteral("OK!")) << "the device's answer is not the edit's";
        EXPECT_TRUE(row6->Status.isEmpty()) << row6->Status.toStdString();
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("changed"));
        EXPECT_EQ(row11->Status, QStringLiteral("OK!")) << "a value the device gave";
        EXPECT_EQ(MarkName(ListMark(w, 11)), std::string("device"));

        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P06=13")}) << Shown(asked);
        EXPECT_NEAR(device->Param(6).value, 13.0, 1e-6);
        EXPECT_EQ(Row(w, 6)->Status, QStringLiteral("OK!"));
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("device"));
    });
}

// "Load from file..." sends nothing: a loaded value other than the device's
// is a change on the basic page as in the list until Send writes it.
TEST_F(ModelWindowOneValue, ALoadedValueIsAChangeUntilSent)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.par"));
    Run([&](THARTZorModelPrgWForm& w) {
        const QString device6 = QLocale().toString(device->Param(6).value);
        const double device11 = device->Param(11).value;
        // A file that holds P06 = 13 and the device's other values.
        TypeInto(BasicBox(w, 6), Typed("13"));
        FileAnswer = file;
        w.Action_SaveSettingsToFile->trigger();
        ASSERT_TRUE(QFileInfo::exists(file)) << Shown(asked);
        TypeInto(BasicBox(w, 6), device6);
        ASSERT_FALSE(w.IsAnyDevSettingsChanged());
        ASSERT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));

        const size_t before = line->Requests().size();
        asked.clear();
        w.Action_LoadSettingsFromFile->trigger();
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(SentSince(before, 132), 0) << "a load sends nothing";
        RecordProperty("after Load, P06 = 13 in the file",
                       QStringLiteral("basic mark=%1 list mark=%2; P11 basic mark=%3 list mark=%4")
                           .arg(QLatin1String(MarkName(BasicMark(w, 6))), QLatin1String(MarkName(ListMark(w, 6))),
                                QLatin1String(MarkName(BasicMark(w, 11))), QLatin1String(MarkName(ListMark(w, 11))))
                           .toStdString());
        EXPECT_NEAR(ModelValue(w, 6), 13.0, 1e-6);
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("changed")) << "not the device's mark: nothing was sent";
        EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("changed"));
        EXPECT_NEAR(ModelValue(w, 11), device11, 1e-6);
        EXPECT_EQ(MarkName(BasicMark(w, 11)), std::string("device")) << "the device holds the loaded value";
        EXPECT_EQ(MarkName(ListMark(w, 11)), std::string("device")) << "no change on any page";
        EXPECT_TRUE(w.MentesGomb->isEnabled());

        const size_t send = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        // The file's values the device holds already are no change: only P06 goes.
        EXPECT_EQ(WritesFrom(send), QStringList {QStringLiteral("P06=13")}) << Shown(WritesFrom(send));
        EXPECT_NEAR(device->Param(6).value, 13.0, 1e-6);
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("device"));
        FileAnswer.clear();
    });
}

// A loaded value the device holds is no change, whatever waited before it:
// P04 typed, then a file loaded that holds the device's P04. Nothing of P04
// goes with the next Send, and every page shows the device's mark.
TEST_F(ModelWindowOneValue, ALoadedValueTheDeviceHoldsEndsTheEditWaiting)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    ASSERT_TRUE(device->SetParam(4, 3.2));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("device.par"));
    Run([&](THARTZorModelPrgWForm& w) {
        // A file of the device's values (P04 = 3.2).
        FileAnswer = file;
        w.Action_SaveSettingsToFile->trigger();
        ASSERT_TRUE(QFileInfo::exists(file)) << Shown(asked);
        TypeInto(BasicBox(w, 4), Typed("5"));
        ASSERT_EQ(MarkName(BasicMark(w, 4)), std::string("changed"));
        ASSERT_TRUE(w.IsAnyDevSettingsChanged());

        const size_t before = line->Requests().size();
        w.Action_LoadSettingsFromFile->trigger();
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        TZorOldItemState held;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 4, held));
        RecordProperty("after Load of P04 = 3.2 over the typed 5",
                       QStringLiteral("list value=%1 device=%2 changed=%3 row=%4; model value=%5 changed=%6 basic mark=%7")
                           .arg(held.Value).arg(held.DeviceValue).arg(held.Changed)
                           .arg(QLatin1String(MarkName(ListMark(w, 4))))
                           .arg(ModelValue(w, 4)).arg(ModelValueChanged(w, 4))
                           .arg(QLatin1String(MarkName(BasicMark(w, 4))))
                           .toStdString());
        EXPECT_NEAR(held.Value, 3.2, 1e-6);
        EXPECT_FALSE(held.Changed) << "the device's value is no change";
        EXPECT_FALSE(ModelValueChanged(w, 4));
        EXPECT_EQ(MarkName(BasicMark(w, 4)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 4)), std::string("device"));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "nothing waits to be sent";
        EXPECT_FALSE(w.MentesGomb->isEnabled());

        // Whatever else the Send takes, P04 is not on the line.
        TypeInto(BasicBox(w, 6), Typed("13"));
        const size_t send = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        RecordProperty("frames after the Load", WritesFrom(before).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(WritesFrom(send), QStringList {QStringLiteral("P06=13")}) << Shown(WritesFrom(send));
        EXPECT_NEAR(device->Param(4).value, 3.2, 1e-6);
        FileAnswer.clear();
    });
}

// The question before a Send names each value as its page does: the page's
// caption, a list value by its name, a parameter shown by its digits by the
// digit that changed; the configuration word only when it is written.
TEST_F(ModelWindowOneValue, TheQuestionNamesEachValueAsItsPageDoes)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}}); // a table the device takes: the mode may go alone
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(true);
        TPHCustomComboBox* mode = BasicCombo(w, 1, pdst_DigitA);
        TPHCustomComboBox* units = BasicCombo(w, 2, pdst_DigitB);
        ASSERT_TRUE(mode && units);
        ASSERT_TRUE(Pick(mode, int(device->Param(1).value) % 10 == 2 ? 1 : 2));
        ASSERT_TRUE(Pick(units, int(device->Param(2).value) / 10 % 10 == 1 ? 0 : 1));
        ASSERT_TRUE(UseTable(w));
        const QString modeName = mode->currentText();
        const QString unitName = units->currentText();
        asked.clear();
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) ? mb_No : SafeAnswer(r.Buttons);
        };
        const size_t before = line->Requests().size();
        QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_FALSE(asked.isEmpty());
        const QString q = asked.first();
        RecordProperty("question", q.toStdString());
        EXPECT_TRUE(q.contains(QStringLiteral("\r\nOperating mode (P01) = ") + modeName)) << q.toStdString();
        EXPECT_TRUE(q.contains(QStringLiteral("\r\nEngineering units (P02-b) = ") + unitName)) << q.toStdString();
        EXPECT_TRUE(q.contains(QStringLiteral("\r\nCalculation Mode (P40) = OC table"))) << q.toStdString();
        for (const char* never : {"PV mode", "Tank / silo shape", "(P38) (P38)", "Configuration (P00)", "(P02) = 0"})
            EXPECT_FALSE(q.contains(QString::fromLatin1(never))) << never << " | " << q.toStdString();
        EXPECT_EQ(SentSince(before, 132), 0) << "the user said No";
    });
}

// The question names the calculation mode, the error masks' values and the
// units as the pages do, on both models: the OC-Table page's mode chosen or
// left (its digit D, not the tank page's other digits), the error-mask group
// whose value box changed (not "Value (P38)"), and a volume in "CuMt" (the
// device's answer spells it "CuMtr"); the Parameters list calls P01 what its
// page does.
class ModelWindowQuestionNames : public ModelWindowOneValue, public ::testing::WithParamInterface<sim::DeviceKind> {};

TEST_P(ModelWindowQuestionNames, AreThePagesNames)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "the OC table chosen" : "the tank shape chosen back");
        // A table the device takes, so the table's mode may go alone.
        if (table) {
            device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}});
        }
        // The device computes by its table already when the tank shape is chosen back.
        if (!table) {
            ASSERT_TRUE(device->SetParam(40, device->Param(40).value + 1000));
        }
        Run([&](THARTZorModelPrgWForm& w) {
            w.SetBasicAdvancedMode(true);
            TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
            ASSERT_TRUE(f);
            if (table) {
                ASSERT_TRUE(UseTable(w));
            } else {
                ASSERT_TRUE(Pick(f->CalculationModeVMTOnOff, 0));
            }
            TMyPHSpinEditCustom* mask = BasicBox(w, 38);
            ASSERT_TRUE(mask);
            TypeInto(mask, QString::number(int(device->Param(38).value) == 3 ? 2 : 3));
            TMyPHSpinEditCustom* volume = BasicBox(w, 47);
            ASSERT_TRUE(volume);
            TypeInto(volume, Typed("3.5"));
            asked.clear();
            service.Answerer = [this](const TMessageRequest& r) {
                asked << r.Text;
                return r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) ? mb_No : SafeAnswer(r.Buttons);
            };
            const size_t before = line->Requests().size();
            QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
            Spin(50);
            ASSERT_TRUE(WaitIdle(w));
            ASSERT_FALSE(asked.isEmpty());
            const QString q = asked.first();
            RecordProperty(table ? "question_table" : "question_shape", QString(q).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toStdString());
            EXPECT_TRUE(q.contains(QStringLiteral("\r\nCalculation Mode (P40) = ") + (table ? QStringLiteral("OC table")
                                                                                          : QStringLiteral("Tank shape"))))
                << q.toStdString();
            EXPECT_TRUE(q.contains(QStringLiteral("\r\nAllowed Relay error indication (P38) = ") + mask->text())) << q.toStdString();
            // The tank page's volume is the device's to ignore while it computes by its table.
            if (table) {
                EXPECT_TRUE(q.contains(QStringLiteral("Total tank volume (P47) = ") + Typed("3.500") + QStringLiteral(" CuMt")))
                    << q.toStdString();
            }
            for (const char* never : {"Value (P38)", "Tank Shape", "Bottom Shape", "CuMtr", "PV mode"})
                EXPECT_FALSE(q.contains(QString::fromLatin1(never))) << never << " | " << q.toStdString();
            EXPECT_EQ(SentSince(before, 132), 0) << "the user said No";
            // The Parameters list names P01 as its page and the question do.
            ASSERT_TRUE(Row(w, 1));
            EXPECT_EQ(Row(w, 1)->Caption, QStringLiteral("P01 Operating mode"));
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelWindowQuestionNames, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(info.param == sim::DeviceKind::P350 ? "P350" : "KR610"); });

// Each calculation mode, the tank's shape changed beside it or alone, and a
// shape chosen and taken back, on both models: the question names each part
// of P40 the user changed, as its page names it, and no part left as it was;
// Yes writes what it named.
TEST_P(ModelWindowQuestionNames, NameEachChangedPartOfTheCalculationMode)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}}); // a table the device takes
    struct TCase {
        const char* name;
        int mode; // the OC-Table page's entry: 0 tank shape, 1 OC table, -1 left
        const char* shape; // the tank page's shape picked, or nullptr
        bool shapeBack; // the device's shape picked again afterwards
        QStringList named, never;
    };
    const TCase cases[] = {
        {"OC table alone", 1, nullptr, false, {"Calculation Mode (P40) = OC table"}, {"Tank Shape", "Bottom Shape"}},
        {"the shape alone", -1, "Lying cylinder", false, {"Tank Shape (P40) = Lying cylinder"}, {"Calculation Mode", "Bottom Shape"}},
        {"OC table and a shape", 1, "Sphere", false,
         {"Calculation Mode (P40) = OC table", "Tank Shape (P40) = Sphere"}, {"Bottom Shape"}},
        {"tank shape back, a shape", 0, "Lying cylinder", false,
         {"Calculation Mode (P40) = Tank shape", "Tank Shape (P40) = Lying cylinder"}, {"Bottom Shape"}},
        {"a shape chosen and taken back", -1, "Sphere", true, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The device starts on its first shape; on its table for the case that leaves it.
        const double start = c.mode == 0 ? 1001 : (GetParam() == sim::DeviceKind::KR610 ? 1 : 0);
        ASSERT_TRUE(device->SetParam(40, start));
        QString question;
        std::string sent;
        Run([&](THARTZorModelPrgWForm& w) {
            w.SetBasicAdvancedMode(true);
            TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
            ASSERT_TRUE(f);
            if (c.mode >= 0) {
                ASSERT_TRUE(Pick(f->CalculationModeVMTOnOff, c.mode));
            }
            TValueComboBox* shape = w.TankSiloFrm->TartalyAlakzat->ValueComboBox();
            const int held = shape->currentIndex();
            const auto pickShape = [&](int index) {
                shape->setCurrentIndex(index);
                emit shape->activated(index);
            };
            if (c.shape) {
                const int index = shape->findText(QString::fromLatin1(c.shape));
                ASSERT_GE(index, 0) << Shown(shape->Items());
                pickShape(index);
                if (c.shapeBack)
                    pickShape(held);
            }
            asked.clear();
            service.Answerer = [this](const TMessageRequest& r) {
                asked << r.Text;
                return r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) ? mb_Yes : SafeAnswer(r.Buttons);
            };
            const size_t before = line->Requests().size();
            QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
            Spin(50);
            ASSERT_TRUE(WaitIdle(w));
            question = asked.value(0);
            sent = TableWriteFramesFrom(line->Requests(), before);
            service.Answerer = [this](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
        });
        std::cout << sim::DeviceKindName(GetParam()) << ", " << c.name << ": asked ["
                  << QString(question).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toStdString() << "] sent ["
                  << sent << "] device P40=" << device->Param(40).value << "\n";
        for (const QString& n : c.named)
            EXPECT_TRUE(question.contains(QStringLiteral("\r\n") + n)) << n.toStdString() << " | " << question.toStdString();
        for (const QString& n : c.never)
            EXPECT_FALSE(question.contains(n)) << n.toStdString() << " | " << question.toStdString();
        if (c.named.isEmpty()) {
            EXPECT_EQ(sent, "") << question.toStdString();
            EXPECT_EQ(device->Param(40).value, start);
        } else {
            EXPECT_NE(device->Param(40).value, start) << sent;
            EXPECT_EQ(int(device->Param(40).value) / 1000, c.mode < 0 ? int(start) / 1000 : c.mode) << sent;
        }
    }
}

// P11 from its basic box to the line and back, and P05 from the echo page:
// the one holder (the flat list's item) takes the edit, every page shows it
// from there, the device's answer goes into the holder behind it.
TEST_F(ModelWindowOneValue, AValueWalksFromAnyPageToTheLineAndBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        struct Walk {
            TEditPage page;
            TSendPage send;
            int number;
            const char* typed;
            double value;
        };
        for (const Walk& s : {Walk {TEditPage::BasicBox, TSendPage::BasicSend, 11, "9.5", 9.5},
                              Walk {TEditPage::EchoPage, TSendPage::EchoApply, 5, "0.6", 0.6}}) {
            SCOPED_TRACE(PageName(s.page));
            const double before = device->Param(s.number).value;
            ASSERT_NE(before, s.value);
            if (s.page == TEditPage::BasicBox) {
                TypeInto(BasicBox(w, s.number), Typed(s.typed));
            } else {
                TP350EchoListMapWForm* chart = EchoDiagram(w);
                ASSERT_NE(chart, nullptr);
                TypeInto(EchoBox(chart, s.number), Typed(s.typed));
            }
            // The holder: the edit in front of the device's value.
            TZorOldItemState held;
            ASSERT_TRUE(ZorReadOldItem(w.Items(), s.number, held));
            // Where the value stands on its way, for the record.
            const auto where = [&](const char* when) {
                TZorOldItemState h;
                ZorReadOldItem(w.Items(), s.number, h);
                const TEchoMapInfoParamItem* e = EchoItem(w, s.number);
                RecordProperty(QStringLiteral("P%1 %2 (%3)").arg(s.number, 2, 10, QLatin1Char('0')).arg(QLatin1String(when)).arg(QLatin1String(PageName(s.page))).toStdString(),
                               QStringLiteral("list item value=%1 device=%2 changed=%3 row=%4; model value=%5 changed=%6; echo value=%7 device=%8 mark=%9")
                                   .arg(h.Value).arg(h.DeviceValue).arg(h.Changed).arg(MarkName(ListMark(w, s.number)))
                                   .arg(ModelValue(w, s.number)).arg(ModelValueChanged(w, s.number))
                                   .arg(e ? e->Value() : -1).arg(e ? e->DeviceValue() : -1).arg(MarkName(EchoMark(w, s.number)))
                                   .toStdString());
            };
            where("typed");
            EXPECT_NEAR(held.Value, s.value, 1e-6);
            EXPECT_NEAR(held.DeviceValue, before, 1e-6);
            EXPECT_TRUE(held.Changed);
            // Every page shows the holder's.
            EXPECT_NEAR(ModelValue(w, s.number), s.value, 1e-6);
            EXPECT_TRUE(ModelValueChanged(w, s.number));
            EXPECT_NEAR(EchoItem(w, s.number)->Value(), s.value, 1e-6);
            EXPECT_EQ(MarkName(EchoMark(w, s.number)), std::string("changed"));
            EXPECT_NEAR(EchoItem(w, s.number)->DeviceValue(), before, 1e-6);
            EXPECT_EQ(MarkName(ListMark(w, s.number)), std::string("changed"));
            // The line, and the device's answer back into the holder.
            const size_t sent = line->Requests().size();
            ASSERT_TRUE(Press(w, s.send)) << Shown(asked);
            EXPECT_EQ(WritesFrom(sent), QStringList {QStringLiteral("P%1=%2").arg(s.number, 2, 10, QLatin1Char('0')).arg(s.value)})
                << Shown(asked);
            RecordProperty(QStringLiteral("P%1 line (%2)").arg(s.number, 2, 10, QLatin1Char('0')).arg(QLatin1String(PageName(s.page))).toStdString(),
                           WritesFrom(sent).join(QLatin1Char(' ')).toStdString());
            where("after Send");
            EXPECT_NEAR(device->Param(s.number).value, s.value, 1e-6);
            ASSERT_TRUE(ZorReadOldItem(w.Items(), s.number, held));
            EXPECT_NEAR(held.DeviceValue, s.value, 1e-6);
            EXPECT_FALSE(held.Changed);
            EXPECT_FALSE(ModelValueChanged(w, s.number));
            EXPECT_NEAR(EchoItem(w, s.number)->DeviceValue(), s.value, 1e-6);
            EXPECT_EQ(MarkName(EchoMark(w, s.number)), std::string("device"));
            EXPECT_EQ(MarkName(ListMark(w, s.number)), std::string("device"));
        }
    });
}

// P11 changed on a basic box, then in the Parameters dialog: one place keeps
// the value, the flat list's item (the edit in front of the device's value).
// The newer model's item and the echo page's entry keep none of their own:
// they read that item, so every page shows the one value and mark at once,
// and after the Send the device's.
TEST_F(ModelWindowOneValue, P11IsKeptInOnePlaceAndEveryPageReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        const auto model = [&] { return w.ParameterHolderV3()->Parameters()->GetItemByParamNumberID(11); };
        ASSERT_NE(model(), nullptr);
        struct Walk {
            TEditPage page;
            const char* typed;
            double value;
        };
        for (const Walk& s : {Walk {TEditPage::BasicBox, "9.5", 9.5}, Walk {TEditPage::ParametersDialog, "8.25", 8.25}}) {
            SCOPED_TRACE(PageName(s.page));
            const double before = device->Param(11).value;
            if (s.page == TEditPage::BasicBox)
                TypeInto(BasicBox(w, 11), Typed(s.typed));
            else
                EditInDialog(w, 11, Typed(s.typed));
            TZorOldItemState held;
            ASSERT_TRUE(ZorReadOldItem(w.Items(), 11, held));
            TEchoMapInfoParamItem* echo = EchoItem(w, 11);
            ASSERT_NE(echo, nullptr);
            TEchoMapHeldValue echoHeld;
            RecordProperty(QStringLiteral("P11 kept after %1").arg(QLatin1String(PageName(s.page))).toStdString(),
                           QStringLiteral("list item value=%1 device=%2 changed=%3 (the one holder); model item reads "
                                          "the list=%4 shows %5 changed=%6; echo entry reads the list=%7 shows %8 "
                                          "device=%9 mark=%10; list row mark=%11; basic mark=%12")
                               .arg(held.Value).arg(held.DeviceValue).arg(held.Changed)
                               .arg(model()->ShowsHeldValue()).arg(ModelValue(w, 11)).arg(ModelValueChanged(w, 11))
                               .arg(echo->HeldValue(echoHeld)).arg(echo->Value()).arg(echo->DeviceValue())
                               .arg(QLatin1String(MarkName(EchoMark(w, 11))))
                               .arg(QLatin1String(MarkName(ListMark(w, 11))))
                               .arg(QLatin1String(MarkName(BasicMark(w, 11))))
                               .toStdString());
            EXPECT_NEAR(held.Value, s.value, 1e-6);
            EXPECT_NEAR(held.DeviceValue, before, 1e-6);
            EXPECT_TRUE(held.Changed);
            EXPECT_TRUE(model()->ShowsHeldValue()) << "the model item keeps no value of its own";
            EXPECT_TRUE(echo->HeldValue(echoHeld)) << "the echo entry keeps no value of its own";
            for (const TMark m : {BasicMark(w, 11), ListMark(w, 11), EchoMark(w, 11)})
                EXPECT_EQ(MarkName(m), std::string("changed"));
            EXPECT_NEAR(ModelValue(w, 11), s.value, 1e-6);
            EXPECT_NEAR(echo->Value(), s.value, 1e-6);
            EXPECT_NEAR(echo->DeviceValue(), before, 1e-6);

            const size_t sent = line->Requests().size();
            ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
            EXPECT_EQ(WritesFrom(sent), QStringList {QStringLiteral("P11=%1").arg(s.value)});
            EXPECT_NEAR(device->Param(11).value, s.value, 1e-6);
            for (const TMark m : {BasicMark(w, 11), ListMark(w, 11), EchoMark(w, 11)})
                EXPECT_EQ(MarkName(m), std::string("device"));
            EXPECT_NEAR(echo->DeviceValue(), s.value, 1e-6);
        }
    });
}

// Every kind of basic box puts its value into the one holder (the flat list)
// first, and its item shows what the holder took: after each edit, typed or
// picked, taken or refused, the model and the list hold the same values,
// changes and refusals.
TEST_F(ModelWindowOneValue, BasicBoxesPutTheirValueInTheHolderFirst)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ModelDiffersFromList(w).isEmpty()) << Shown(ModelDiffersFromList(w));
        w.SetBasicAdvancedMode(true);
        TPHCustomComboBox* mode = BasicCombo(w, 1, pdst_DigitA);
        TPHCustomComboBox* units = BasicCombo(w, 2, pdst_DigitB);
        ASSERT_TRUE(mode && units);
        const double device11 = device->Param(11).value;
        const double device5 = device->Param(5).value;
        struct Step {
            const char* what;
            int number;
            std::function<void()> act;
            double held; // the list's value afterwards
            bool refused;
        };
        const int pickedMode = int(device->Param(1).value) % 10 == 2 ? 1 : 2;
        const int pickedUnit = int(device->Param(2).value) / 10 % 10 == 1 ? 0 : 1;
        const double p1 = std::floor(device->Param(1).value / 10) * 10 + pickedMode;
        const double p2 = device->Param(2).value + (pickedUnit - int(device->Param(2).value) / 10 % 10) * 10;
        const Step steps[] = {
            {"P11 typed", 11, [&] { TypeInto(BasicBox(w, 11), Typed("9.5")); }, 9.5, false},
            {"P05 typed beyond its limits", 5, [&] { TypeInto(BasicBox(w, 5), Typed("6")); }, 6.0, true},
            {"P01's mode picked", 1, [&] { Pick(mode, pickedMode); }, p1, false},
            {"P02's unit picked", 2, [&] { Pick(units, pickedUnit); }, p2, false},
            {"P05 typed back", 5, [&] { TypeInto(BasicBox(w, 5), Typed("0.3")); }, device5, false},
            {"P11 typed back", 11, [&] { TypeInto(BasicBox(w, 11), Typed("10")); }, device11, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const QStringList order = StoresChangedBy(w, step.number, step.act);
            RecordProperty(step.what, order.join(QStringLiteral(", ")).toStdString());
            ASSERT_FALSE(order.isEmpty()) << "nothing changed";
            EXPECT_EQ(order.first(), QStringLiteral("list")) << Shown(order);
            EXPECT_FALSE(order.join(QLatin1Char(' ')).contains(QStringLiteral("another value"))) << Shown(order);
            TZorOldItemState held;
            ASSERT_TRUE(ZorReadOldItem(w.Items(), step.number, held));
            EXPECT_NEAR(held.Value, step.held, 1e-5);
            EXPECT_EQ(held.Refusal.isEmpty(), !step.refused) << held.Refusal.toStdString();
            EXPECT_TRUE(ModelDiffersFromList(w).isEmpty()) << Shown(ModelDiffersFromList(w));
        }
        EXPECT_FALSE(ModelValueChanged(w, 11)) << "typed back: the device's again";
        EXPECT_FALSE(ModelValueChanged(w, 5));
        EXPECT_TRUE(ModelValueChanged(w, 1));
    });
}

// Return in the Parameters value dialog moves to Ok; Ok then takes Return
// like any button and presses it: the value goes with the next Send.
TEST_F(ModelWindowOneValue, ReturnInTheValueDialogMovesToOkAndOkTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.ParamtetersTabSheet);
        bool okFocused = false;
        OtherForm = [&](QObject* object) -> int {
            auto* edit = qobject_cast<TParameterEditForm*>(object);
            if (!edit)
                return -1;
            if (!ShownActive(edit))
                return -1;
            QWidget* box = QApplication::focusWidget();
            if (!box || (!edit->ValueEdit()->isAncestorOf(box) && box != edit->ValueEdit())) {
                ADD_FAILURE() << "the value box has no focus: " << (box ? box->metaObject()->className() : "none");
                return -1;
            }
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->ValueEdit()))
                spin->selectAll();
            Type(box, Typed("8.5"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            okFocused = QApplication::focusWidget() == edit->OkButton();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            const int result = edit->isVisible() ? -1 : edit->result();
            edit->hide();
            return result;
        };
        ASSERT_TRUE(w.Parameters_Frm->SelectParameter(11));
        w.Parameters_Frm->EditSelectedParameter();
        OtherForm = nullptr;
        EXPECT_TRUE(okFocused) << "Return in the value moves to Ok";
        TZorOldItemState held;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 11, held));
        EXPECT_NEAR(held.Value, 8.5, 1e-6) << "Return on Ok took the value";
        EXPECT_TRUE(held.Changed);
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P11=8.5")}) << Shown(asked);
    });
}

// Return on Ok with a value beyond the parameter's limits (P05 beyond 5 m):
// Ok says why and keeps the dialog open; nothing is taken and nothing goes.
TEST_F(ModelWindowOneValue, ReturnInTheValueDialogNeverTakesARefusedValue)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.ParamtetersTabSheet);
        TZorOldItemState before;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 5, before));
        bool stayedOpen = false;
        bool okFocused = false;
        QString shown;
        OtherForm = [&](QObject* object) -> int {
            auto* edit = qobject_cast<TParameterEditForm*>(object);
            if (!edit)
                return -1;
            if (!ShownActive(edit))
                return -1;
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->ValueEdit()))
                spin->selectAll();
            Type(QApplication::focusWidget(), Typed("9"));
            shown = static_cast<QAbstractSpinBox*>(edit->ValueEdit())->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            okFocused = QApplication::focusWidget() == edit->OkButton();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            stayedOpen = edit->isVisible();
            const int result = stayedOpen ? QDialog::Rejected : edit->result();
            edit->hide();
            return result;
        };
        asked.clear();
        ASSERT_TRUE(w.Parameters_Frm->SelectParameter(5));
        w.Parameters_Frm->EditSelectedParameter();
        OtherForm = nullptr;
        EXPECT_EQ(shown, Typed("9"));
        EXPECT_TRUE(okFocused) << "Return in the value moves to Ok";
        EXPECT_TRUE(stayedOpen) << "Ok refused the value";
        EXPECT_FALSE(asked.isEmpty()) << "and said why";
        RecordProperty("refusal", asked.join(QLatin1Char('|')).toStdString());
        TZorOldItemState held;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 5, held));
        EXPECT_NEAR(held.Value, before.Value, 1e-6);
        EXPECT_FALSE(held.Changed);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
    });
}
