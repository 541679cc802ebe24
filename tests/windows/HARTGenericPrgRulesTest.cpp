/*
 * Pins down, with plain values and no window, the decisions behind a programming window: change
 * marks, write permission, message texts, page numbers, captions, limits and update brackets. Each
 * test builds its own objects or calls free functions, so no state passes from one test to the
 * next. The change marks have the longest path: Mark sets a group, a refused answer alters how it
 * looks, and the good answer to the command that wrote it clears it. Many texts are compared
 * character for character, so a new wording or line break has to be made here too.
 */
#include "hart/HARTTypes.h"
#include "windows/HARTGenericPrgRules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(DevSettingsChanges, MarksOnceAndNotWhileTheWindowFillsTheEdits)
{
    TDevSettingsChanges c;
    EXPECT_TRUE(c.Mark(dsg_Message));
    EXPECT_FALSE(c.Mark(dsg_Message)) << "a marked group is not marked again";
    // While disabled, Mark returns false and leaves the group unmarked, so values put into the
    // edits by code do not count as the user's changes.
    c.SetDisabled(true);
    EXPECT_FALSE(c.Mark(dsg_Tag));
    EXPECT_FALSE(c.IsMarked(dsg_Tag));
    c.SetDisabled(false);
    // The message marked before the disabled spell is still there: disabling blocks new marks but
    // drops none.
    EXPECT_TRUE(c.IsAny());
}

// All groups are marked before one command is answered, so the inner loop checks both directions:
// the listed groups lose their mark and the others keep it.
TEST(DevSettingsChanges, AGoodAnswerClearsOnlyItsOwnGroups)
{
    struct Case {
        uint16_t cmd;
        std::vector<TDevSettingsGroup> cleared;
    };
    // Command 18 clears three groups at once because tag, descriptor and date travel in one write.
    // 13 and 48 clear nothing, so their lists are empty and each group must stay marked.
    const Case cases[] = {
        {6, {dsg_PollingAddress}},
        {16, {dsg_FinalAssemblyNumber}},
        {19, {dsg_FinalAssemblyNumber}},
        {17, {dsg_Message}},
        {18, {dsg_Tag, dsg_Descriptor, dsg_Date}},
        {22, {dsg_LongTag}},
        {13, {}},
        {48, {}},
    };
    for (const Case& k : cases) {
        // A fresh object for each command, otherwise a group cleared by an earlier row would hide
        // a wrong clear in a later one.
        TDevSettingsChanges c;
        for (int g = 0; g < kDevSettingsGroupCount; ++g)
            c.Mark(TDevSettingsGroup(g));
        c.ClearAnsweredBy(k.cmd);
        for (int g = 0; g < kDevSettingsGroupCount; ++g) {
            const bool cleared = std::find(k.cleared.begin(), k.cleared.end(), TDevSettingsGroup(g)) != k.cleared.end();
            EXPECT_EQ(c.IsMarked(TDevSettingsGroup(g)), !cleared) << "command " << k.cmd << " group " << g;
        }
    }
}

TEST(DevSettingsChanges, TheTagAndTheLongTagAreMarkedApart)
{
    TDevSettingsChanges c;
    c.Mark(dsg_Tag);
    c.Mark(dsg_LongTag);
    // A refused long tag keeps its reason; the tag's good answer is its own.
    c.RefusedAnswerTo(22, QStringLiteral("write protected"));
    // Command 22 carries the long tag, so its refusal changes the look of that group alone; the
    // tag, written by 18, still counts as merely changed.
    EXPECT_EQ(c.Look(dsg_LongTag), tmi_Refused);
    EXPECT_EQ(c.Look(dsg_Tag), tmi_Changed);
    c.ClearAnsweredBy(18);
    EXPECT_FALSE(c.IsMarked(dsg_Tag));
    EXPECT_TRUE(c.IsMarked(dsg_LongTag)) << "a refused long tag must keep the mark";
    // A good answer clears a refused group as well, so after 18 and 22 nothing is left marked.
    c.ClearAnsweredBy(22);
    EXPECT_FALSE(c.IsAny());
}

TEST(PrgKnownValues, AWriteWaitsForEveryValueItPutsOnTheLine)
{
    // What is known (read or typed) -> which writes are allowed: range, damping, trim zero, trim span.
    const struct {
        std::vector<TPrgWriteValue> known;
        std::array<bool, 4> allowed;
    } cases[] = {
        {{}, {false, false, false, false}},
        {{pwv_UpperRange}, {false, false, false, false}},
        {{pwv_UpperRange, pwv_LowerRange}, {true, false, false, false}},
        {{pwv_Damping}, {false, true, false, false}},
        {{pwv_TrimZero}, {false, false, true, false}},
        {{pwv_TrimSpan}, {false, false, false, true}},
        {{pwv_UpperRange, pwv_LowerRange, pwv_Damping, pwv_TrimZero, pwv_TrimSpan}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        TPrgKnownValues known;
        // Even positions go in as read and odd ones as typed. With upper and lower range known,
        // one is read and the other typed, which shows that both sources count alike.
        for (size_t i = 0; i < c.known.size(); ++i)
            (i % 2 ? known.Typed(c.known[i]) : known.Read(c.known[i]));
        // Same order as the columns of allowed; reordering only one of them would compare a write
        // with another write's expectation.
        const TPrgValueWrite writes[] = {pvw_Range, pvw_Damping, pvw_TrimZero, pvw_TrimSpan};
        for (size_t w = 0; w < 4; ++w) {
            EXPECT_EQ(known.WriteAllowed(writes[w]), c.allowed[w]) << c.known.size() << " known, write " << w;
            EXPECT_EQ(known.WriteHint(writes[w]).isEmpty(), c.allowed[w]) << "a refused write says why";
        }
    }
}

TEST(PrgRefusedValues, NamesEveryRefusalAndThatTheSendWasUndone)
{
    const QStringList lines {QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!"),
                             QStringLiteral("Write Parameter (P05): PARAMETER TOO SMALL!")};
    EXPECT_EQ(PrgRefusedValuesText(lines, true),
              QStringLiteral("The device refused these values and kept its own:\r\nWrite Parameter (P04): PARAMETER TOO LARGE!\r\n"
                             "Write Parameter (P05): PARAMETER TOO SMALL!\r\n\r\n"
                             "Nothing of this Send was kept: the device undid what it had taken. Every value of it stays "
                             "marked as changed and goes again with the next Send."));
    // With false as the second argument the closing paragraph about the undone Send is left out,
    // and the text ends without a trailing line break.
    EXPECT_EQ(PrgRefusedValuesText(lines.mid(0, 1), false),
              QStringLiteral("The device refused these values and kept its own:\r\nWrite Parameter (P04): PARAMETER TOO LARGE!"));
}

TEST(PrgPageTree, NumbersTheReachablePagesInOrder)
{
    const std::vector<TPrgPageEntry> pages = {
        {QStringLiteral("Device"), 5},      {QStringLiteral("Identification"), 0}, {QStringLiteral("Hidden"), -1},
        {kProfileModePageCaption, 0},        {QStringLiteral("Output"), 3},         {QStringLiteral("Calibration"), 0},
    };
    // Pages that are left out get -1 and use up no number: Device and Identification take 0 and 1,
    // the page with -1 and the profile mode page are skipped, and Output and Calibration go on
    // with 2 and 3. The profile mode page is skipped by its caption, since its own value 0 is the
    // same as Identification's.
    EXPECT_EQ(PrgPageTreeTags(pages), (std::vector<int> {0, 1, -1, -1, 2, 3}));
    EXPECT_TRUE(PrgPageTreeTags({}).empty());
}

TEST(PrgStatusBar, UserLevelMarksAndLineStateColours)
{
    // The levels sit on both sides of each change of mark: 17 and 18, 118 and 119, 126 and 127.
    // All of them fit into the uint8_t they are cast to, 255 being its largest value.
    const std::pair<int, const char*> marks[] = {{17, ""}, {18, "SuU"}, {51, "SuU"}, {118, "SuU"},
                                                 {119, "ClU"}, {126, "ClU"}, {127, "SeU"}, {255, "SeU"}};
    for (const auto& [level, mark] : marks)
        EXPECT_EQ(UserLevelMark(uint8_t(level)), QLatin1String(mark)) << level;
    EXPECT_EQ(LineStateLook(QStringLiteral("TX")).Background, QStringLiteral("yellow"));
    EXPECT_EQ(LineStateLook(QStringLiteral("WAIT")).Background, QStringLiteral("yellow"));
    EXPECT_EQ(LineStateLook(QStringLiteral("RX")).Background, QStringLiteral("lime"));
    EXPECT_EQ(LineStateLook(QStringLiteral("FAILED")).Background, QStringLiteral("red"));
    EXPECT_FALSE(LineStateLook(QStringLiteral("IDLE")).Bold);
    EXPECT_TRUE(LineStateLook(QStringLiteral("IDLE")).Background.isEmpty());
}

TEST(PrgStatusBar, RepeatProgressTexts)
{
    EXPECT_TRUE(RepeatProgressText(0, 30).isEmpty());
    // These states ignore the seconds: the 30 passed in does not show up in the text.
    for (int state : {1, 2, 4})
        EXPECT_EQ(RepeatProgressText(state, 30), QStringLiteral("Auto update in progress... Reading data"));
    // 3725 seconds are 3600 + 2 * 60 + 5, hence 1:02:05; minutes and seconds are padded to two
    // digits, the hour is not.
    EXPECT_EQ(RepeatProgressText(3, 3725), QStringLiteral("Auto update in progress... ( 1:02:05 )"));
}

TEST(PrgWaitDialog, TitleByRunStatus)
{
    EXPECT_EQ(WaitDialogTitle(sys_stat_GetDevSTATUS), QStringLiteral("The device status query..."));
    EXPECT_EQ(WaitDialogTitle(sys_stat_GETParams), QStringLiteral("Device parameters, settings reading..."));
    EXPECT_EQ(WaitDialogTitle(sys_stat_ReadSettings), QStringLiteral("Device parameters, settings reading..."));
    EXPECT_EQ(WaitDialogTitle(sys_stat_SendParams), QStringLiteral("Uploading the device settings..."));
    // Sending settings and a single command have no title, and the function says so with an empty
    // string.
    EXPECT_TRUE(WaitDialogTitle(sys_stat_SendSettings).isEmpty());
    EXPECT_TRUE(WaitDialogTitle(sys_stat_OneCMD).isEmpty());
}

// The device's write protection (response code 7, "INWRITE PROTECT!") is said
// as the device said it; only a run for which the user entered the device's
// password blames the password.
TEST(PrgErrors, WriteProtectionIsSaidAsTheDeviceSaidIt)
{
    // The refusal comes inside a longer text that also holds the communication status, so it must
    // be found within the text and not by comparing the whole.
    const QString composed = QStringLiteral("HART: OK\r\nDevice : INWRITE PROTECT!");
    struct Case {
        bool passwordEntered;
        const char* text;
    };
    const Case cases[] = {
        {false, "The device is write protected!\r\nRemove the write protection and try again!"},
        {true, "The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!"},
    };
    // Both modes must lead to the same question: write protection is recognised ahead of whatever
    // the mode would otherwise ask.
    for (const Case& c : cases)
        for (TRetryErrorMode mode : {rt_errMode_immediately_end_process, rt_errMode_EndError}) {
            SCOPED_TRACE(c.passwordEntered);
            const TPrgErrorQuestion q = PrgErrorQuestion(composed, mode, c.passwordEntered);
            EXPECT_EQ(q.Text, QString::fromLatin1(c.text));
            EXPECT_EQ(q.Text, WriteProtectedRefusalText(c.passwordEntered));
            EXPECT_EQ(q.Buttons, TMsgButtons(mb_Ok));
            EXPECT_FALSE(q.AnswerSetsMode);
            // OK is the only button and decides nothing, so the mode given comes back unchanged.
            EXPECT_EQ(PrgErrorAnswerMode(mb_Ok, mode), mode);
        }
    EXPECT_TRUE(IsWriteProtectedAnswer(GetErrorMessage(7)));
    EXPECT_FALSE(IsWriteProtectedAnswer(GetErrorMessage(16))) << "access restricted is another answer";
    // An entered password does not recolour other errors: they keep their own text behind the
    // "Error: " prefix.
    EXPECT_EQ(PrgErrorQuestion(QStringLiteral("No answer!"), rt_errMode_EndError, true).Text, QStringLiteral("Error: No answer!"));
}

TEST(PrgErrors, QuestionsAndTheModesTheirAnswersGive)
{
    const TPrgErrorQuestion next = PrgErrorQuestion(QStringLiteral("X"), rt_errMode_Next);
    EXPECT_EQ(next.Buttons, TMsgButtons(mb_Cancel | mb_Retry | mb_Ignore));
    EXPECT_EQ(next.Default, mb_Cancel);
    EXPECT_TRUE(next.Text.endsWith(QStringLiteral("Retry, Cancel, or jump to the next item (Ignore)?")));
    // Cancel ends the run, Retry switches to repeating, and Ignore keeps the mode that moves on to
    // the next item.
    EXPECT_EQ(PrgErrorAnswerMode(mb_Cancel, rt_errMode_Next), rt_errMode_End);
    EXPECT_EQ(PrgErrorAnswerMode(mb_Retry, rt_errMode_Next), rt_errMode_Retry);
    EXPECT_EQ(PrgErrorAnswerMode(mb_Ignore, rt_errMode_Next), rt_errMode_Next);

    const TPrgErrorQuestion other = PrgErrorQuestion(QStringLiteral("X"), rt_errMode_EndErrorQuery);
    // Without a next item to jump to there is no Ignore, and the text carries no question about
    // it.
    EXPECT_EQ(other.Buttons, TMsgButtons(mb_Cancel | mb_Retry));
    EXPECT_EQ(other.Text, QStringLiteral("Error: X"));
    EXPECT_EQ(PrgErrorAnswerMode(mb_Retry, rt_errMode_EndErrorQuery), rt_errMode_Retry);
    EXPECT_EQ(PrgErrorAnswerMode(mb_Cancel, rt_errMode_EndErrorQuery), rt_errMode_End);
}

TEST(PrgCaption, ModeInBracketsNeverStacks)
{
    QString caption = QStringLiteral("Device settings");
    // Each result is fed back as the next input, so a mode that was appended instead of replaced
    // would show up as two brackets.
    caption = CaptionWithMode(caption, true, true, true);
    EXPECT_EQ(caption, QStringLiteral("Device settings [Basic Mode]"));
    caption = CaptionWithMode(caption, true, true, false);
    EXPECT_EQ(caption, QStringLiteral("Device settings [Advanced Mode]"));
    caption = CaptionWithMode(caption, true, true, true);
    EXPECT_EQ(caption, QStringLiteral("Device settings [Basic Mode]"));
    EXPECT_EQ(CaptionWithMode(caption, true, true, true), caption);
    // A false third argument strips the bracket again, while a false second argument, as in the
    // line below, hands the caption back as it came.
    EXPECT_EQ(CaptionWithMode(caption, true, false, true), QStringLiteral("Device settings"));
    EXPECT_EQ(CaptionWithMode(QStringLiteral("Plain"), false, true, true), QStringLiteral("Plain"));
}

TEST(PrgLimits, DateRangeAndCalibrationPageLevel)
{
    // Both ends of the range belong to it, and the days just outside are refused. A null date is
    // refused too.
    EXPECT_TRUE(PrgDateInRange(QDate(1900, 1, 1)));
    EXPECT_TRUE(PrgDateInRange(QDate(2099, 12, 31)));
    EXPECT_FALSE(PrgDateInRange(QDate(1899, 12, 31)));
    EXPECT_FALSE(PrgDateInRange(QDate(2100, 1, 1)));
    EXPECT_FALSE(PrgDateInRange(QDate()));
    EXPECT_FALSE(CalibrationPageAllowed(50));
    EXPECT_TRUE(CalibrationPageAllowed(51));
    EXPECT_EQ(kFinalAssemblyNumberMax, 0xFFFFFF) << "three bytes on the wire";
}

TEST(LoadFileUpdateCounter, NestedBracketsCallEachHookOnce)
{
    TLoadFileUpdateCounter c;
    int begins = 0, ends = 0;
    c.OnBegin = [&] { ++begins; };
    c.OnEnd = [&] { ++ends; };
    // An End without a Begin must not take the depth below zero, or the Begin that follows would
    // no longer count as the outermost one.
    c.End();
    EXPECT_EQ(ends, 0) << "an end without a begin does nothing";
    c.Begin();
    c.Begin();
    EXPECT_TRUE(c.Updating());
    // The inner End only lowers the depth; OnEnd waits for the End that closes the first Begin.
    c.End();
    EXPECT_EQ(ends, 0);
    c.End();
    EXPECT_FALSE(c.Updating());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

} // namespace
