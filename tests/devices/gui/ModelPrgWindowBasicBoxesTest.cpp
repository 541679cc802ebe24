// The basic page's boxes as a field engineer uses them, one step off each
// path, on the simulator over a pseudo-terminal: keys with a slip mended, the
// other separator, a group separator, a value beyond the limits and typed
// back; a digit picked; a loaded file edited further; a value changed behind
// the window. What a box shows is what the list holds, what Send writes and
// what the device reads back.
#include "ModelPrgWindowOneValue.h"

#include <algorithm>
#include <cmath>

namespace {

struct TKindLocale {
    sim::DeviceKind kind;
    const char* locale;
};

std::string KindName(sim::DeviceKind kind) { return kind == sim::DeviceKind::P350 ? "P350" : "KR610"; }

class ModelBasicBoxes : public ModelWindowOneValue {
protected:
    // Keys one by one into the box ('\b' is Backspace), then Return; the
    // box's text as the keys left it.
    static QString KeysInto(TMyPHSpinEditCustom* box, const QString& keys)
    {
        box->setFocus();
        box->selectAll();
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                Key(box, Qt::Key_Backspace);
            else
                Type(box, QString(c));
        }
        const QString shown = box->cleanText();
        Key(box, Qt::Key_Return);
        return shown;
    }
    static TZorOldItemState Held(THARTZorModelPrgWForm& w, int number)
    {
        TZorOldItemState held;
        EXPECT_TRUE(ZorReadOldItem(w.Items(), number, held)) << number;
        return held;
    }
};

class ModelBasicNumberBox : public ModelBasicBoxes, public ::testing::WithParamInterface<TKindLocale> {};
class ModelBasicBoxKinds : public ModelBasicBoxes, public ::testing::WithParamInterface<sim::DeviceKind> {};

} // namespace

// P06 typed three ways, each sent and read back from the device: the box's
// text is the value the list holds and the line carries. P05 beyond its
// limits is refused alike on the box, the list and the echo page, and Send
// writes nothing; typed back to the device's values, nothing waits.
TEST_P(ModelBasicNumberBox, TakesWhatItShowsAndRefusesWhatItsLimitsRefuse)
{
    const typednumbers::TDefaultLocaleScope locale(GetParam().locale);
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().kind));
    Run([&](THARTZorModelPrgWForm& w) {
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        const QStringList unread = ModelDiffersFromList(w);
        RecordProperty("model and list differ at opening", Shown(unread));
        const QChar dec = QLocale().decimalPoint().at(0);
        const QChar group = QLocale().groupSeparator().at(0);
        const QChar other = dec == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        struct Step {
            const char* what;
            QString keys;
            QString shows;
            double held;
        };
        const Step steps[] = {
            {"a slip mended", QStringLiteral("12") + dec + QStringLiteral("7\b5"), QStringLiteral("12") + dec + QLatin1Char('5'), 12.5},
            {"the other separator", QStringLiteral("1") + other + QLatin1Char('5'), QStringLiteral("15"), 15},
            {"a group separator", QStringLiteral("2") + group + QStringLiteral("50"), QStringLiteral("250"), 250},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            TMyPHSpinEditCustom* box = BasicBox(w, 6);
            ASSERT_NE(box, nullptr);
            const QString shown = KeysInto(box, s.keys);
            RecordProperty(QStringLiteral("%1 %2: keys").arg(QLatin1String(GetParam().locale), QLatin1String(s.what)).toStdString(),
                           QString(s.keys).replace(QLatin1Char('\b'), QStringLiteral("<BS>")).toStdString() + " -> " + shown.toStdString());
            EXPECT_EQ(shown, s.shows);
            EXPECT_DOUBLE_EQ(SpinValue(box), s.held);
            const TZorOldItemState held = Held(w, 6);
            EXPECT_NEAR(held.Value, s.held, 1e-6);
            EXPECT_TRUE(held.Changed);
            EXPECT_EQ(ModelDiffersFromList(w), unread) << Shown(ModelDiffersFromList(w));
            EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("changed"));
            EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("changed"));
            const size_t before = line->Requests().size();
            ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
            EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P06=%1").arg(s.held)}) << Shown(asked);
            EXPECT_NEAR(device->Param(6).value, s.held, 1e-6) << "read back from the device";
            EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));
            EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("device"));
        }

        // Beyond the limits: one value, one mark, one reason on every page.
        const double device5 = device->Param(5).value;
        KeysInto(BasicBox(w, 5), QStringLiteral("6"));
        EXPECT_EQ(BasicLook(w, 5), tmi_NotValid);
        EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("refused"));
        EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("refused"));
        ASSERT_NE(Row(w, 5), nullptr);
        const QString reason = Row(w, 5)->Status;
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(BasicHint(w, 5), reason);
        EXPECT_EQ(EchoItem(w, 5)->ValueRefusal(), reason);
        RecordProperty("P05 typed 6", reason.toStdString());
        asked.clear();
        const size_t refused = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend));
        Spin(200);
        EXPECT_TRUE(nettest::CommandsFrom(line->Requests(), refused).empty()) << Shown(WritesFrom(refused));
        EXPECT_EQ(asked.filter(QStringLiteral("(P05)")).size(), 1) << Shown(asked);
        EXPECT_DOUBLE_EQ(device->Param(5).value, device5);

        // Typed back to what the device holds: nothing waits, Send is grey.
        KeysInto(BasicBox(w, 5), QLocale().toString(device5));
        KeysInto(BasicBox(w, 6), QLocale().toString(device->Param(6).value));
        for (int n : {5, 6}) {
            EXPECT_EQ(MarkName(BasicMark(w, n)), std::string("device")) << n;
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("device")) << n;
        }
        EXPECT_EQ(MarkName(EchoMark(w, 5)), std::string("device"));
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

INSTANTIATE_TEST_SUITE_P(KindsAndLocales, ModelBasicNumberBox,
                         ::testing::Values(TKindLocale {sim::DeviceKind::P350, "de_DE"}, TKindLocale {sim::DeviceKind::P350, "en_US"},
                                           TKindLocale {sim::DeviceKind::KR610, "de_DE"}, TKindLocale {sim::DeviceKind::KR610, "en_US"}),
                         [](const ::testing::TestParamInfo<TKindLocale>& info) {
                             return KindName(info.param.kind) + "_" + std::string(info.param.locale);
                         });

// A digit picked (P01's operating mode, P02's units) is the whole parameter's
// value in the list, in the question (named as the page names it) and on the
// line; the device reads it back.
TEST_P(ModelBasicBoxKinds, ADigitPickedIsTheWholeValueInTheListAndOnTheLine)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        const QStringList unread = ModelDiffersFromList(w);
        w.SetBasicAdvancedMode(true);
        TPHCustomComboBox* mode = BasicCombo(w, 1, pdst_DigitA);
        TPHCustomComboBox* units = BasicCombo(w, 2, pdst_DigitB);
        ASSERT_TRUE(mode && units);
        // Picked away and back: no change.
        const int deviceMode = int(device->Param(1).value) % 10;
        ASSERT_TRUE(Pick(mode, deviceMode == 2 ? 1 : 2));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        ASSERT_TRUE(Pick(mode, deviceMode));
        EXPECT_EQ(MarkName(ListMark(w, 1)), std::string("device"));
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        const int pickedMode = int(device->Param(1).value) % 10 == 2 ? 1 : 2;
        const int pickedUnit = int(device->Param(2).value) / 10 % 10 == 1 ? 0 : 1;
        const double p1 = std::floor(device->Param(1).value / 10) * 10 + pickedMode;
        const double p2 = device->Param(2).value + (pickedUnit - int(device->Param(2).value) / 10 % 10) * 10;
        ASSERT_TRUE(Pick(mode, pickedMode));
        ASSERT_TRUE(Pick(units, pickedUnit));
        for (const auto& [n, whole] : {std::pair {1, p1}, std::pair {2, p2}}) {
            SCOPED_TRACE(n);
            const TZorOldItemState held = Held(w, n);
            EXPECT_DOUBLE_EQ(held.Value, whole);
            EXPECT_TRUE(held.Changed);
            ASSERT_NE(Row(w, n), nullptr);
            RecordProperty(QStringLiteral("P%1 row").arg(n, 2, 10, QLatin1Char('0')).toStdString(), Row(w, n)->Value.toStdString());
            EXPECT_EQ(Row(w, n)->Value, QStringLiteral("%1").arg(int(whole), 4, 10, QLatin1Char('0')));
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("changed"));
        }
        EXPECT_EQ(ModelDiffersFromList(w), unread) << Shown(ModelDiffersFromList(w));
        asked.clear();
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        const QStringList questions = asked.filter(QStringLiteral("Are you sure upload new settings"));
        ASSERT_EQ(questions.size(), 1) << Shown(asked);
        RecordProperty("question", questions[0].toStdString());
        EXPECT_TRUE(questions[0].contains(QStringLiteral("\r\nOperating mode (P01) = ") + mode->currentText())) << questions[0].toStdString();
        EXPECT_TRUE(questions[0].contains(QStringLiteral("\r\nEngineering units (P02-b) = ") + units->currentText()))
            << questions[0].toStdString();
        const QStringList writes = WritesFrom(before);
        RecordProperty("written", writes.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(writes, (QStringList {QStringLiteral("P01=%1").arg(p1), QStringLiteral("P02=%1").arg(p2)}));
        EXPECT_DOUBLE_EQ(device->Param(1).value, p1) << "read back from the device";
        EXPECT_DOUBLE_EQ(device->Param(2).value, p2);
        for (int n : {1, 2})
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("device")) << n;
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A parameter another master changed on the device behind the window is
// never written back by a Send of another edit; Refresh shows the device's.
TEST_P(ModelBasicBoxKinds, AValueChangedBehindTheWindowIsNeverWrittenBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(device->SetParam(8, 5));
        KeysInto(BasicBox(w, 6), Typed("14"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P06=14")}) << Shown(asked);
        EXPECT_DOUBLE_EQ(device->Param(8).value, 5.0) << "the other master's value stands";
        EXPECT_DOUBLE_EQ(device->Param(6).value, 14.0);
        QTest::mouseClick(w.DownloadDeviceSettingsFromDeviceGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_DOUBLE_EQ(SpinValue(BasicBox(w, 8)), 5.0);
        EXPECT_EQ(MarkName(BasicMark(w, 8)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 8)), std::string("device"));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A digit picked while another master changed another digit of the same
// parameter behind the window: the Send reads the parameter just before its
// session and writes the picked digit into what the device holds, never the
// digits the window had read before.
TEST_P(ModelBasicBoxKinds, ADigitPickedKeepsTheDigitsAnotherMasterChanged)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(true);
        TPHCustomComboBox* units = BasicCombo(w, 2, pdst_DigitB);
        ASSERT_TRUE(units);
        const int was = int(device->Param(2).value);
        const int unit = was / 10 % 10;
        const int picked = unit == 1 ? 0 : 1;
        const int behind = was + (was / 100 % 10 == 1 ? -100 : 100); // the other master's hundreds digit
        ASSERT_TRUE(device->SetParam(2, behind));
        ASSERT_TRUE(Pick(units, picked));
        const int expected = behind + (picked - unit) * 10;
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        const QStringList writes = WritesFrom(before);
        RecordProperty("P02 read, behind, written", QStringLiteral("%1, %2, %3").arg(was).arg(behind).arg(writes.join(QLatin1Char(' '))).toStdString());
        EXPECT_EQ(writes, QStringList {QStringLiteral("P02=%1").arg(expected)}) << "before: P02=" << was + (picked - unit) * 10;
        EXPECT_EQ(int(device->Param(2).value), expected) << "the other master's digit stands";
        const std::vector<int> commands = nettest::CommandsFrom(line->Requests(), before);
        const auto read = std::find(commands.begin(), commands.end(), 131);
        const auto write = std::find(commands.begin(), commands.end(), 132);
        EXPECT_TRUE(read != commands.end() && read < write) << "read just before the session";
        EXPECT_EQ(MarkName(ListMark(w, 2)), std::string("device"));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// P02's hundreds digit has no box on the page: a digit picked keeps the one
// the device holds, in the list and on the line, also after a Send that wrote
// into what another master had changed; picked away and back, nothing waits.
TEST_P(ModelBasicBoxKinds, ADigitPickedKeepsTheDigitThePageHasNoBoxFor)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const int opened = int(device->Param(2).value) % 100 + 100;
    ASSERT_TRUE(device->SetParam(2, opened));
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(true);
        TPHCustomComboBox* units = BasicCombo(w, 2, pdst_DigitB);
        ASSERT_TRUE(units);
        const auto whole = [](int hundreds, int rest, int unit) { return hundreds * 100 + rest % 100 - rest / 10 % 10 * 10 + unit * 10; };
        const auto shown = [](int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); };
        const int picked = opened / 10 % 10 == 1 ? 0 : 1;
        ASSERT_TRUE(Pick(units, picked));
        EXPECT_EQ(Row(w, 2)->Value, shown(whole(1, opened, picked)));
        ASSERT_TRUE(device->SetParam(2, opened + 100)); // another master's hundreds digit
        size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        const int sent = whole(2, opened, picked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P02=%1").arg(sent)});
        ASSERT_EQ(int(device->Param(2).value), sent);
        EXPECT_EQ(Row(w, 2)->Value, shown(sent));

        ASSERT_TRUE(Pick(units, 2));
        EXPECT_EQ(Row(w, 2)->Value, shown(whole(2, opened, 2)));
        ASSERT_TRUE(Pick(units, picked));
        EXPECT_EQ(MarkName(ListMark(w, 2)), std::string("device"));
        EXPECT_EQ(Row(w, 2)->Value, shown(sent));
        EXPECT_FALSE(w.MentesGomb->isEnabled()) << "nothing to send";

        ASSERT_TRUE(Pick(units, 2));
        before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), QStringList {QStringLiteral("P02=%1").arg(whole(2, opened, 2))});
        EXPECT_EQ(int(device->Param(2).value), whole(2, opened, 2));
        EXPECT_EQ(Row(w, 2)->Value, shown(whole(2, opened, 2)));
        EXPECT_EQ(MarkName(ListMark(w, 2)), std::string("device"));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A digit-coded value typed whole in the Parameters list is the user's
// whole value: it goes as typed, with no read before it, whatever another
// master wrote behind the window.
TEST_P(ModelBasicBoxKinds, AValueTypedWholeInTheListGoesAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    Run([&](THARTZorModelPrgWForm& w) {
        const int was = int(device->Param(2).value);
        const int typed = was - was % 10 + (was % 10 == 1 ? 2 : 1); // another calculation system
        ASSERT_TRUE(device->SetParam(2, was + (was / 100 % 10 == 1 ? -100 : 100)));
        EditInDialog(w, 2, QString::number(typed));
        ASSERT_EQ(int(Held(w, 2).Value), typed);
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::ParametersSend)) << Shown(asked);
        const QStringList writes = WritesFrom(before);
        RecordProperty("P02 read, typed, written", QStringLiteral("%1, %2, %3").arg(was).arg(typed).arg(writes.join(QLatin1Char(' '))).toStdString());
        EXPECT_EQ(writes, QStringList {QStringLiteral("P02=%1").arg(typed)});
        for (const Bytes& read : DataOf(before, 131))
            EXPECT_NE(read.empty() ? -1 : int(read[0]), 2) << "no read of P02 before it";
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelBasicBoxKinds, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const ::testing::TestParamInfo<sim::DeviceKind>& info) { return KindName(info.param); });

// A file's values loaded and kept through a Refresh, one of them edited
// further in its basic box and one typed back to the device's: Send writes
// exactly the values that differ from the device's, as the boxes show them.
TEST_F(ModelBasicBoxes, ALoadedValueEditedInItsBoxGoesAsEdited)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Run([&](THARTZorModelPrgWForm& w) {
        const double device6 = device->Param(6).value;
        const double device8 = device->Param(8).value;
        const double device11 = device->Param(11).value;
        // The file: P06, P10 and P11 other than the device's, P08 the device's.
        KeysInto(BasicBox(w, 6), Typed("13"));
        EditInDialog(w, 10, Typed("1.5"));
        KeysInto(BasicBox(w, 11), Typed("9.5"));
        FileAnswer = dir.filePath(QStringLiteral("settings.par"));
        w.Action_SaveSettingsToFile->trigger();
        ASSERT_TRUE(QFileInfo::exists(FileAnswer)) << Shown(asked);
        KeysInto(BasicBox(w, 6), QLocale().toString(device6));
        EditInDialog(w, 10, QLocale().toString(device->Param(10).value));
        KeysInto(BasicBox(w, 11), QLocale().toString(device11));
        ASSERT_FALSE(w.IsAnyDevSettingsChanged());

        w.Action_LoadSettingsFromFile->trigger();
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        FileAnswer.clear();
        for (int n : {6, 11})
            EXPECT_EQ(MarkName(BasicMark(w, n)), std::string("changed")) << n;
        EXPECT_EQ(MarkName(BasicMark(w, 8)), std::string("device"));
        // Refresh: the loaded values wait in front of the device's, no "OK!" beside them.
        const size_t read = line->Requests().size();
        QTest::mouseClick(w.DownloadDeviceSettingsFromDeviceGomb, Qt::LeftButton);
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_GT(SentSince(read, 131) + SentSince(read, 144), 0) << "the device was read";
        EXPECT_EQ(SentSince(read, 132), 0);
        for (int n : {6, 10, 11}) {
            EXPECT_EQ(MarkName(ListMark(w, n)), std::string("changed")) << n;
            EXPECT_NE(Row(w, n)->Status, QStringLiteral("OK!")) << n;
        }
        for (int n : {6, 11})
            EXPECT_EQ(MarkName(BasicMark(w, n)), std::string("changed")) << n;
        // P11 edited further, P06 typed back to the device's.
        KeysInto(BasicBox(w, 11), Typed("8.5"));
        KeysInto(BasicBox(w, 6), QLocale().toString(device6));
        EXPECT_EQ(MarkName(BasicMark(w, 6)), std::string("device"));
        EXPECT_EQ(MarkName(ListMark(w, 6)), std::string("device"));
        EXPECT_NEAR(Held(w, 11).Value, 8.5, 1e-6);
        EXPECT_TRUE(ModelDiffersFromList(w).isEmpty()) << Shown(ModelDiffersFromList(w));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        EXPECT_EQ(WritesFrom(before), (QStringList {QStringLiteral("P10=1.5"), QStringLiteral("P11=8.5")})) << Shown(asked);
        EXPECT_DOUBLE_EQ(device->Param(6).value, device6);
        EXPECT_DOUBLE_EQ(device->Param(8).value, device8);
        EXPECT_DOUBLE_EQ(device->Param(10).value, 1.5);
        EXPECT_DOUBLE_EQ(device->Param(11).value, 8.5);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
    });
}

// A value beyond the limits is held, refused: the box's hint gives the reason
// and never says the value was not taken ("Not assigned to parameter item!"),
// for the list holds it and Send names it.
TEST_F(ModelBasicBoxes, ARefusedValueHeldIsNotCalledNotAssigned)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* box = BasicBox(w, 5);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Application")));
        ASSERT_TRUE(box->isVisible());
        KeysInto(box, QStringLiteral("6"));
        ASSERT_TRUE(box->hasFocus());
        ASSERT_EQ(MarkName(ListMark(w, 5)), std::string("refused")) << "held, refused";
        QStringList shown;
        std::vector<TMyParamItemHintWindow*> hints {box->HintWindow()};
        for (QWidget* p = box; p && p != &w; p = p->parentWidget())
            if (auto* line = dynamic_cast<TMyBaseControlWithPHForDTM*>(p))
                hints.push_back(line->HintWindow());
        for (TMyParamItemHintWindow* hint : hints)
            if (hint->isVisible())
                shown << hint->text();
        RecordProperty("hints", Shown(shown));
        EXPECT_FALSE(shown.isEmpty()) << "the box says why";
        for (const QString& text : shown) {
            EXPECT_FALSE(text.contains(QStringLiteral("Not assigned"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("[0 m..5 m]"))) << text.toStdString();
        }
    });
}

// While a value beyond the limits is being typed, the box's mark already says
// what Send would do with it: refused, with the reason, not a change to send.
TEST_F(ModelBasicBoxes, TheMarkOfAValueBeingTypedBeyondItsLimitsIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Run([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* box = BasicBox(w, 5);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Application")));
        box->setFocus();
        box->selectAll();
        Type(box, QStringLiteral("7"));
        ASSERT_TRUE(box->hasFocus()) << "still typing";
        EXPECT_EQ(BasicLook(w, 5), tmi_NotValid) << "not the changed mark";
        EXPECT_TRUE(BasicHint(w, 5).contains(QStringLiteral("[0 m..5 m]"))) << BasicHint(w, 5).toStdString();
        box->selectAll();
        Type(box, Typed("4.5"));
        EXPECT_EQ(MarkName(BasicMark(w, 5)), std::string("changed"));
        EXPECT_TRUE(BasicHint(w, 5).isEmpty()) << BasicHint(w, 5).toStdString();
        box->selectAll();
        Type(box, Typed("7"));
        Key(box, Qt::Key_Return);
        EXPECT_EQ(BasicLook(w, 5), tmi_NotValid) << "taken: the same mark";
        EXPECT_EQ(MarkName(ListMark(w, 5)), std::string("refused"));
    });
}
