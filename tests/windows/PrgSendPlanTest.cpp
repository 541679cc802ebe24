// One Send of a programming window without the window: which typed values
// stop it, which questions it puts in which order, what each answer does, the
// ordered batches it gives, and what those put into the engine.
#include "controls/ParamInputCheck.h"
#include "core/ParameterHolderV3.h"
#include "core/parametercontener.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTZorGeneric.h"
#include "hart/ZorTestSupport.h"
#include "windows/DevIdentityValues.h"
#include "windows/PrgSendPlan.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>
#include <memory>
#include <optional>

namespace {

using SendKinds = std::vector<TPrgSendBatchKind>;
using SendQuestions = std::vector<TPrgSendQuestionKind>;

// An answer to whatever the plan asks: a button, or a password (nullopt: cancelled).
struct SendReply {
    // Used for each question except psq_Password, which takes Password instead. AnswerAll picks
    // the field by the kind asked, not by how the reply was built.
    TMsgButton Button = mb_Yes;
    std::optional<uint16_t> Password;
};
SendReply SendButton(TMsgButton b) { return {b, std::nullopt}; }
SendReply SendPassword(std::optional<uint16_t> p) { return {mb_None, p}; }

// Answers the plan's questions in turn; the kinds it asked.
SendQuestions AnswerAll(TPrgSendPlan& plan, const std::vector<SendReply>& replies)
{
    // Collects the kinds in the order they were asked, so a test can compare the whole course of
    // the dialogue with one list.
    SendQuestions asked;
    size_t next = 0;
    // The limit of 10 keeps a plan that goes on asking from hanging the test; the longest course
    // expected here has three questions.
    for (TPrgSendQuestion q = plan.Question(); q.Kind != psq_None && asked.size() < 10; q = plan.Question()) {
        asked.push_back(q.Kind);
        // Once the replies run out the answer is Cancel. A question the test did not foresee still
        // lands in the returned list and makes the comparison fail.
        const SendReply r = next < replies.size() ? replies[next++] : SendButton(mb_Cancel);
        if (q.Kind == psq_Password)
            plan.AnswerPassword(r.Password);
        else
            plan.Answer(r.Button);
    }
    return asked;
}

SendKinds SendKindsOf(const TPrgSendPlan& plan)
{
    SendKinds kinds;
    for (const TPrgSendBatch& b : plan.Batches())
        kinds.push_back(b.Kind);
    return kinds;
}

// Fills each identity value but marks only the given groups. A batch for an unmarked group
// therefore points to the plan's choice and not to a difference in the data.
TPrgSendInput SendChanged(const std::vector<TDevSettingsGroup>& groups)
{
    TPrgSendInput in;
    for (TDevSettingsGroup g : groups)
        in.Changes.Mark(g);
    in.PollingAddress = 5;
    in.FinalAssemblyNumber = 123456;
    in.Tag = QStringLiteral("TANK1");
    in.Descriptor = QStringLiteral("LEVEL");
    in.Date = QDate(2024, 3, 9);
    in.LongTag = QStringLiteral("LONG TANK TAG");
    in.Message = QStringLiteral("HELLO");
    return in;
}

TZorSendParam SendParam(int index, int number, double value, bool marked, bool checked)
{
    // The fields are set by position, so a new field in the middle of TZorSendParam would shift
    // the ones after it. The 3 is the number of decimals: a value of 12 is written as 12.000
    // unless a test changes it.
    return {index, number, value, marked, checked, 0, {}, 3, {}};
}

// setup works on an empty input and replies are given in turn; asked, go and batches are what the
// plan has to show afterwards.
struct SendPlanCase {
    const char* name;
    std::function<void(TPrgSendInput&)> setup;
    std::vector<SendReply> replies;
    SendQuestions asked;
    bool go;
    SendKinds batches;
};

TEST(PrgSendPlan, QuestionsAnswersAndBatchOrder)
{
    const SendReply yes = SendButton(mb_Yes), no = SendButton(mb_No), cancel = SendButton(mb_Cancel);
    // The groups and the flag are captured by value, because the returned function runs later in
    // the loop, when the arguments of this one are gone.
    const auto identity = [](std::vector<TDevSettingsGroup> g, bool rev7) {
        return [g, rev7](TPrgSendInput& in) {
            // The whole input is replaced by a new one, so whatever a case sets on top has to be
            // set after this call.
            TPrgSendInput c = SendChanged(g);
            c.Revision7 = rev7;
            in = c;
        };
    };
    // Takes identity by reference, which holds because both live until the end of the test. The
    // message gives the Send an identity batch beside the table.
    const auto lockedWithTable = [&](TPrgSendInput& in) {
        identity({dsg_Message}, false)(in);
        in.DeviceLocked = true;
        in.TableChanged = true;
        in.TableCheckPassed = true;
    };
    // The order of the marks does not matter for the batches. The second case marks message, date,
    // tag, number, address and long tag, yet the batches run address, number, tag with date, long
    // tag, message.
    const SendPlanCase cases[] = {
        {"one change: the message", identity({dsg_Message}, false), {yes}, {psq_Overwrite}, true, {psb_Message}},
        {"every group of a HART 7 device, in the device's order",
         identity({dsg_Message, dsg_Date, dsg_Tag, dsg_FinalAssemblyNumber, dsg_PollingAddress, dsg_LongTag}, true),
         {yes},
         {psq_Overwrite},
         true,
         {psb_PollingAddress, psb_FinalAssemblyNumber, psb_TagDescriptorDate, psb_LongTag, psb_Message}},
        {"the descriptor alone goes with tag and date; HART 5 has no long tag", identity({dsg_Descriptor}, false), {yes},
         {psq_Overwrite}, true, {psb_TagDescriptorDate}},
        {"the date alone, HART 7: the long tag stays", identity({dsg_Date}, true), {yes}, {psq_Overwrite}, true,
         {psb_TagDescriptorDate}},
        {"the tag alone, HART 7: no long tag", identity({dsg_Tag}, true), {yes}, {psq_Overwrite}, true,
         {psb_TagDescriptorDate}},
        {"the long tag alone, HART 7: no tag", identity({dsg_LongTag}, true), {yes}, {psq_Overwrite}, true,
         {psb_LongTag}},
        {"a long tag of HART 5 has nothing to go with", identity({dsg_LongTag, dsg_Message}, false), {yes},
         {psq_Overwrite}, true, {psb_Message}},
        {"No to the overwrite warning sends nothing", identity({dsg_Message}, false), {no}, {psq_Overwrite}, false, {}},
        {"an address in use: Yes keeps it",
         [&](TPrgSendInput& in) {
             // The group has to be filled in first: done the other way round, the assignment of
             // the whole input would wipe the flag set below.
             identity({dsg_PollingAddress}, false)(in);
             in.PollingAddressInUse = true;
         },
         {yes, yes}, {psq_Overwrite, psq_AddressInUse}, true, {psb_PollingAddress}},
        {"an address in use: No stops",
         [&](TPrgSendInput& in) {
             // The message is marked too, so the empty list of batches shows that No stops the
             // whole Send and not just the address.
             identity({dsg_PollingAddress, dsg_Message}, false)(in);
             in.PollingAddressInUse = true;
         },
         {yes, no}, {psq_Overwrite, psq_AddressInUse}, false, {}},
        {"an address in use that was not changed asks nothing",
         [&](TPrgSendInput& in) {
             // The address is in use but not marked. The question belongs to a new address only,
             // so just the overwrite warning is left.
             identity({dsg_Message}, false)(in);
             in.PollingAddressInUse = true;
         },
         {yes}, {psq_Overwrite}, true, {psb_Message}},
        {"a locked device: the password before the table", lockedWithTable, {yes, SendPassword(4321), yes},
         {psq_Overwrite, psq_Password, psq_TableChanged}, true, {psb_Table, psb_Message}},
        {"a cancelled password stops", lockedWithTable, {yes, SendPassword(std::nullopt)}, {psq_Overwrite, psq_Password},
         false, {}},
        {"table and marked parameters before the identity",
         [&](TPrgSendInput& in) {
             identity({dsg_Tag}, false)(in);
             in.TableChanged = true;
             in.TableCheckPassed = true;
             // The count opens the parameter part of the Send; the entry in Parameters then goes
             // because of its own mark.
             in.MarkedParameters = 1;
             in.Parameters = {SendParam(0, 10, 5, true, false)};
         },
         {yes, yes}, {psq_Overwrite, psq_TableChanged}, true, {psb_Table, psb_Parameters, psb_TagDescriptorDate}},
        {"only parameters",
         [](TPrgSendInput& in) {
             // This flag opens the parameter part as well, without any count of marked or ticked
             // rows.
             in.ParametersChanged = true;
             in.Parameters = {SendParam(0, 10, 5, true, false)};
         },
         {yes}, {psq_Overwrite}, true, {psb_Parameters}},
        {"a change no mark nor edit stands for any more: nothing is asked",
         [](TPrgSendInput& in) {
             // The flag is still set, but the only entry is neither marked nor edited. The plan
             // then has nothing to send and does not even show the overwrite warning.
             in.ParametersChanged = true;
             in.Parameters = {SendParam(0, 10, 5, false, false)};
         },
         {}, {}, false, {}},
        {"cancel at the table question stops everything",
         [&](TPrgSendInput& in) {
             // The message alone could still go, but Cancel at the table stops that batch as well,
             // unlike No, which drops the table only.
             identity({dsg_Message}, false)(in);
             in.TableChanged = true;
             in.TableCheckPassed = true;
         },
         {yes, cancel}, {psq_Overwrite, psq_TableChanged}, false, {}},
    };
    for (const SendPlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPrgSendInput in;
        c.setup(in);
        TPrgSendPlan plan(in);
        EXPECT_TRUE(plan.Refusals().isEmpty());
        EXPECT_EQ(AnswerAll(plan, c.replies), c.asked);
        EXPECT_EQ(plan.Go(), c.go);
        // Go is false in two cases: the user stopped the Send, or there was nothing to send. Only
        // the first counts as cancelled.
        EXPECT_EQ(plan.Cancelled(), !c.go && !plan.NothingToSend());
        EXPECT_EQ(SendKindsOf(plan), c.batches);
        // Holds must agree with the list of batches, also for a stopped plan, where the list is
        // empty and the answer is false.
        EXPECT_EQ(plan.Holds(psb_LongTag), std::find(c.batches.begin(), c.batches.end(), psb_LongTag) != c.batches.end());
    }
}

TEST(PrgSendPlan, BatchesCarryTheEditsValues)
{
    TPrgSendInput in = SendChanged({dsg_PollingAddress, dsg_FinalAssemblyNumber, dsg_Tag, dsg_Message, dsg_LongTag});
    in.Revision7 = true;
    TPrgSendPlan plan(in);
    // One Yes is enough: no address is in use, no table has changed and the device is not locked,
    // so the overwrite warning is the only question.
    AnswerAll(plan, {SendButton(mb_Yes)});
    // An assertion and not an expectation, because the lines below index the list.
    ASSERT_EQ(plan.Batches().size(), 5u);
    EXPECT_EQ(plan.Batches()[0].Number, 5u);
    EXPECT_EQ(plan.Batches()[1].Number, 123456u);
    // Only the tag was marked, but descriptor and date share its write and so are carried in the
    // same batch.
    const TPrgSendBatch& tag = plan.Batches()[2];
    EXPECT_EQ(tag.Tag, "TANK1");
    EXPECT_EQ(tag.Descriptor, "LEVEL");
    EXPECT_EQ(tag.Date, QDate(2024, 3, 9));
    // The long tag stands before the message here because the input is a HART 7 one; with HART 5
    // it would have no batch.
    EXPECT_EQ(plan.Batches()[3].LongTag, "LONG TANK TAG");
    EXPECT_EQ(plan.Batches()[4].Message, "HELLO");

    // A date the device cannot hold is not written: the device keeps its own.
    in.Date = QDate(1899, 12, 31);
    TPrgSendPlan old(in);
    AnswerAll(old, {SendButton(mb_Yes)});
    ASSERT_GE(old.Batches().size(), 3u);
    // The batch itself still goes, with an invalid date in it. The day chosen is the last one
    // before 1900-01-01, where the accepted range begins.
    EXPECT_FALSE(old.Batches()[2].Date.isValid());
}

TEST(PrgSendPlan, QuestionTexts)
{
    TPrgSendInput in = SendChanged({dsg_PollingAddress});
    in.PollingAddressInUse = true;
    TPrgSendPlan plan(in);
    // The warning names the content at once, so the new address already stands in the first
    // question, before the one about its being in use.
    TPrgSendQuestion q = plan.Question();
    EXPECT_EQ(q.Kind, psq_Overwrite);
    EXPECT_EQ(q.MsgKind, mk_Warning);
    EXPECT_EQ(q.Text, "Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten!"
                      "\r\n\r\nThese values go to the device:\r\nHART Device Short Address = 5");
    EXPECT_EQ(q.Buttons, TMsgButtons(mb_Yes | mb_No));
    EXPECT_EQ(q.Default, mb_No);
    plan.Answer(mb_Yes);
    // The question is a value fetched at this moment; after each answer it has to be fetched again
    // to see the next one.
    q = plan.Question();
    EXPECT_EQ(q.Kind, psq_AddressInUse);
    EXPECT_EQ(q.Text, PrgAddressInUseText(5));
    EXPECT_EQ(q.Text, "The short HART address (5) is already in use by another device!\r\nKeep the new address or change it?");
    EXPECT_EQ(q.Buttons, TMsgButtons(mb_Yes | mb_No | mb_Cancel));
    EXPECT_EQ(q.Default, mb_No);
    // Each button says what it does; No and Cancel both stop, but differ (the window acts on them).
    EXPECT_EQ(q.Captions, (TMsgButtonCaptions {{mb_Yes, "Keep the new address"}, {mb_No, "Type another address"},
                                               {mb_Cancel, "Keep the old address"}}));
    // Cancelled and Confirmed do not exclude each other: Confirmed records the Yes to the
    // overwrite warning, Cancelled that a later answer stopped the Send.
    plan.Answer(mb_Cancel);
    EXPECT_TRUE(plan.Cancelled());
    EXPECT_TRUE(plan.Confirmed()) << "stopped after the user confirmed";
    EXPECT_EQ(plan.Question().Kind, psq_None);
}

// The Send question and the close question name what goes: each parameter
// with its value (as its box writes it) and unit, each changed identity field,
// the table once it passed its check; one word ("upload") for the one act.
TEST(PrgSendPlan, TheQuestionsNameWhatGoes)
{
    // The expected texts are built with the separator of the running locale, so the test holds
    // whatever the machine is set to.
    const QString sep = QLocale().decimalPoint();
    TPrgSendInput in = SendChanged({dsg_Tag, dsg_Message, dsg_FinalAssemblyNumber, dsg_LongTag});
    in.Revision7 = true;
    in.ParametersChanged = true;
    in.TableChanged = true;
    in.TableCheckPassed = true;
    TZorSendParam p04 = SendParam(0, 4, 12.0, true, false);
    p04.Name = QStringLiteral("Maximum measuring distance");
    p04.Unit = QStringLiteral("m");
    // Ticked but not marked, while P04 is marked but not ticked: either one is enough for a value
    // to go and to be named.
    TZorSendParam p06 = SendParam(1, 6, 17.0, false, true);
    p06.Name = QStringLiteral("Damping");
    p06.Decimals = 1;
    p06.Unit = QStringLiteral("s");
    TZorSendParam p34 = SendParam(2, 34, 7.0, true, false);
    p34.Name = QStringLiteral("Threshold offset");
    // Without decimals there is no separator, and without a unit there is no trailing space: the
    // line ends at the 7.
    p34.Decimals = 0;
    TZorSendParam idle = SendParam(3, 5, 0.3, false, false); // not changed: it does not go
    in.Parameters = {p04, p06, p34, idle};
    // The order is that of the batches and not that of the marks above: table, parameters in list
    // order, then the identity fields.
    const QStringList content = {QStringLiteral("Linearisation table"),
                                 QStringLiteral("Maximum measuring distance (P04) = 12") + sep + QStringLiteral("000 m"),
                                 QStringLiteral("Damping (P06) = 17") + sep + QStringLiteral("0 s"),
                                 QStringLiteral("Threshold offset (P34) = 7"),
                                 QStringLiteral("Final assembly number = 123456"),
                                 QStringLiteral("Tag = \"TANK1\""),
                                 QStringLiteral("Long tag = \"LONG TANK TAG\""),
                                 QStringLiteral("Message = \"HELLO\"")};
    TPrgSendPlan plan(in);
    EXPECT_EQ(plan.Content(), content);
    // The Send question and the close question share this block; only the sentence in front of it
    // differs.
    const QString block = QStringLiteral("\r\n\r\nThese values go to the device:\r\n") + content.join(QStringLiteral("\r\n"));
    EXPECT_EQ(plan.Question().Text,
              QStringLiteral("Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten!") + block);
    EXPECT_EQ(PrgCloseQuestionText(plan.Content()),
              QStringLiteral("The settings changed!\r\nUpload the new settings (parameters) into the device?") + block);
    // With no content the heading of the list goes too, so the question does not end in an empty
    // list.
    EXPECT_EQ(PrgCloseQuestionText({}), QStringLiteral("The settings changed!\r\nUpload the new settings (parameters) into the device?"));

    // The table the user drops is no longer named; the identity's date goes in the form the pages show it.
    plan.Answer(mb_Yes);
    ASSERT_EQ(plan.Question().Kind, psq_TableChanged);
    EXPECT_TRUE(plan.Question().Text.contains(QStringLiteral("upload the new values?"))) << plan.Question().Text.toStdString();
    // No takes just the table out of the Send. The plan still goes, and Content, asked again,
    // follows that decision.
    plan.Answer(mb_No);
    ASSERT_TRUE(plan.Go());
    EXPECT_FALSE(plan.Content().contains(QStringLiteral("Linearisation table")));
    TPrgSendInput dated = SendChanged({dsg_Date, dsg_PollingAddress});
    // The address comes first although the date was marked first. The expected date uses the
    // pages' own format and the running locale, so it follows when either changes.
    EXPECT_EQ(TPrgSendPlan(dated).Content(),
              (QStringList {QStringLiteral("HART Device Short Address = 5"),
                            QStringLiteral("Date = ") + QLocale().toString(QDate(2024, 3, 9), DevIdentDateFormat())}));
    // A table whose filling is wrong never goes: it is not named.
    in.TableCheckPassed = false;
    in.TableErrorCode = 1;
    // Asked of a fresh plan before any answer: the failed check alone keeps the table out of the
    // list.
    EXPECT_FALSE(TPrgSendPlan(in).Content().contains(QStringLiteral("Linearisation table")));
    // A value whose digits the box's decimals would hide (1,23456 m from a
    // file's 123,456 cm) is named as it goes.
    TPrgSendInput loaded;
    loaded.ParametersChanged = true;
    // Going through float leaves a double that is not exactly 1.23456. The text must still read
    // 1.23456: neither cut to 1.235 by the three decimals nor drawn out with the digits float
    // adds.
    TZorSendParam fine = SendParam(0, 4, double(1.23456f), true, false);
    fine.Name = QStringLiteral("Maximum measuring distance");
    fine.Unit = QStringLiteral("m");
    loaded.Parameters = {fine};
    EXPECT_EQ(TPrgSendPlan(loaded).Content(),
              QStringList {QStringLiteral("Maximum measuring distance (P04) = 1") + sep + QStringLiteral("23456 m")});
}

// A list parameter's item of a page, its values named.
std::unique_ptr<TIntegerParamItem> ListItem(int number, TParamSegmentedType segment,
                                            std::initializer_list<std::pair<int, const char*>> names)
{
    auto item = std::make_unique<TIntegerParamItem>(nullptr, number);
    item->SetParameterNumberID(number);
    // The segment tells which decimal digit of the value the list names: A the ones, B the tens, D
    // the thousands. pst_NotSegmented takes the value as a whole.
    item->SetParameterSegmentedType(segment);
    TValueNameList* list = item->ValueNameListsTable()->Add()->ValueNameList();
    // The same group number is selected on the item at the end, which ties the item to this list.
    list->SetGroupID(1);
    for (const auto& [value, name] : names) {
        TValueNameListItem* e = list->Add();
        e->SetValue(value);
        e->SetCaption(QString::fromLatin1(name));
    }
    item->SetSelectedValueNameListGroupIndex(1);
    return item;
}

// The questions name a parameter and its value as its page shows them: the
// page's caption, a list value by its name; a parameter the pages show by its
// digits by each digit that changed (its caption and name); a number (a value
// the list does not name, one without a list) as its box writes it; the
// number never twice.
TEST(PrgSendPlan, TheQuestionsNameAValueAsItsPageShowsIt)
{
    const QString sep = QLocale().decimalPoint();
    // The items stay owned here and outlive each plan below; the lines of the input only get plain
    // pointers to them.
    const auto pvMode = ListItem(1, pst_SegmentedA, {{0, "Level"}, {1, "Distance"}, {2, "Volume"}});
    const auto relay = ListItem(13, pst_SegmentedA, {{0, "Off"}, {1, "On"}});
    // Shares number 13 with the relay above but names the tens digit. With 1 in the device and 11
    // to send, the ones digit stays 1 and the tens digit goes from 0 to 1, so the line names the
    // function as Error and not the mode.
    const auto relayFunction = ListItem(13, pst_SegmentedB, {{0, "Level"}, {1, "Error"}});
    const auto units = ListItem(2, pst_NotSegmented, {{0, "m"}, {1, "ft"}});
    const auto shape = ListItem(40, pst_SegmentedA, {{0, "Cylinder"}, {1, "Cone"}});
    // Names the thousands digit of P40, whose ones digit belongs to the shape. Going from 1 to
    // 1001 changes only the thousands, from 0 to 1, and gives "OC table".
    const auto calculation = ListItem(40, pst_SegmentedD, {{0, "Tank shape"}, {1, "OC table"}});
    // A value outside the list, such as 7, keeps the page's caption and is written as a number. A
    // broken one, such as 1.5, has no digit to look up, so the parameter's own name is used
    // instead.
    const struct {
        const char* name; // in the list
        int number;
        double value;
        // What the device holds now; for a parameter shown by its digits, the comparison with it
        // decides which digit is named.
        double device;
        int decimals;
        QString line;
    } cases[] = {
        {"PV mode", 1, 2, 0, 0, QStringLiteral("Operating mode (P01) = Volume")},
        {"PV mode", 1, 0, 0, 0, QStringLiteral("Operating mode (P01) = Level")},
        {"PV mode", 1, 7, 0, 0, QStringLiteral("Operating mode (P01) = 7")}, // not in the list
        {"PV mode", 1, 1.5, 0, 1, QStringLiteral("PV mode (P01) = 1") + sep + QStringLiteral("5")}, // not a whole value
        {"Engineering units", 2, 1, 0, 0, QStringLiteral("Engineering units (P02) = ft")}, // not segmented
        {"Relay", 13, 1, 0, 0, QStringLiteral("Relay mode (P13) = On")},                  // the digit that changed
        {"Relay", 13, 11, 1, 0, QStringLiteral("Relay function (P13) = Error")},
        {"Tank / silo shape", 40, 1001, 1, 0, QStringLiteral("Calculation Mode (P40) = OC table")},
        {"Damping", 6, 12, 0, 1, QStringLiteral("Damping (P06) = 12") + sep + QStringLiteral("0 s")}, // no list
        {"Error mask (P38)", 38, 5, 0, 0, QStringLiteral("Error mask (P38) = 5")},
    };
    for (const auto& c : cases) {
        TPrgSendInput in;
        in.ParametersChanged = true;
        TZorSendParam p = SendParam(0, c.number, c.value, true, false);
        p.Name = QString::fromLatin1(c.name);
        p.Decimals = c.decimals;
        p.DeviceValue = c.device;
        if (c.number == 6)
            p.Unit = QStringLiteral("s");
        in.Parameters = {p};
        // Captions lose their colon and get the number only where it is not there yet. The
        // calculation item appears first without a caption, and the captioned line must win; the
        // operating mode appears twice, and its first caption must win.
        in.Lines = {{QStringLiteral("Operating mode (P01):"), pvMode.get()},
                    {QStringLiteral("Relay mode:"), relay.get()},
                    {QStringLiteral("Relay function:"), relayFunction.get()},
                    {QStringLiteral("Engineering units:"), units.get()},
                    {QStringLiteral("Tank Shape:"), shape.get()},
                    {QString(), calculation.get()}, // a box without a caption of its own
                    {QStringLiteral("Calculation Mode:"), calculation.get()},
                    {QStringLiteral("Again:"), pvMode.get()}};
        const TPrgSendPlan plan(in);
        EXPECT_EQ(plan.Content(), QStringList {c.line}) << c.name << " " << c.value;
        // The line has to be the last of the question, which also shows that the extra lines of
        // the page add nothing after it.
        EXPECT_TRUE(plan.Question().Text.endsWith(QStringLiteral("\r\n") + c.line)) << plan.Question().Text.toStdString();
    }
}

// The configuration word goes only when it differs from the device's: the
// questions do not name it when the device holds it already.
TEST(PrgSendPlan, TheConfigurationWordIsNamedOnlyWhenItGoes)
{
    // P00 is to be sent as 0. Against a device value of 0 it is no change and only the damping is
    // named; against 3 it differs and stands first of two lines.
    for (const double device : {0.0, 3.0}) {
        TPrgSendInput in;
        in.ParametersChanged = true;
        TZorSendParam p00 = SendParam(0, 0, 0, true, false);
        p00.Name = QStringLiteral("Configuration");
        p00.DeviceValue = device;
        TZorSendParam p06 = SendParam(1, 6, 12, true, false);
        p06.Name = QStringLiteral("Damping");
        in.Parameters = {p00, p06};
        const QStringList content = TPrgSendPlan(in).Content();
        EXPECT_EQ(content.size(), device == 0.0 ? 1 : 2) << content.join(QLatin1Char('|')).toStdString();
        // value(0) gives an empty string for a missing entry, so an empty list makes the check
        // fail instead of reading past its end.
        EXPECT_EQ(content.value(0).startsWith(QStringLiteral("Configuration (P00) = ")), device != 0.0);
    }
}

TEST(PrgSendPlan, TableDecisions)
{
    struct Case {
        const char* name;
        bool passes;
        int code;
        std::vector<SendReply> replies;
        SendQuestions asked;
        // Two separate results: dropped means the table was left out and the rest may go, while go
        // being false means that nothing is sent.
        bool go, dropped;
        SendKinds batches;
    };
    // When the table was the only change and is dropped, the plan still goes, with no batch in it.
    // Code 255 stands for an empty table, which is nothing to send and raises no question, while
    // codes 1 and 2 lead to the question about the filling.
    const Case cases[] = {
        {"yes sends it", true, 0, {SendButton(mb_Yes), SendButton(mb_Yes)}, {psq_Overwrite, psq_TableChanged}, true, false,
         {psb_Table}},
        {"no drops it", true, 0, {SendButton(mb_Yes), SendButton(mb_No)}, {psq_Overwrite, psq_TableChanged}, true, true, {}},
        {"cancel stops", true, 0, {SendButton(mb_Yes), SendButton(mb_Cancel)}, {psq_Overwrite, psq_TableChanged}, false, false, {}},
        {"an empty table alone: nothing to send, nothing asked", false, 255, {}, {}, false, false, {}},
        {"wrong filling, Ignore drops it", false, 1, {SendButton(mb_Yes), SendButton(mb_Ignore)}, {psq_Overwrite, psq_TableFilling},
         true, true, {}},
        {"wrong filling, OK stops", false, 2, {SendButton(mb_Yes), SendButton(mb_Ok)}, {psq_Overwrite, psq_TableFilling}, false,
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrgSendInput in;
        in.TableChanged = true;
        in.TableCheckPassed = c.passes;
        in.TableErrorCode = c.code;
        TPrgSendPlan plan(in);
        EXPECT_EQ(AnswerAll(plan, c.replies), c.asked);
        EXPECT_EQ(plan.Go(), c.go);
        EXPECT_EQ(plan.TableDropped(), c.dropped);
        EXPECT_EQ(SendKindsOf(plan), c.batches);
    }
    TPrgSendInput in;
    in.TableChanged = true;
    in.TableCheckPassed = true;
    TPrgSendPlan plan(in);
    // Yes to the overwrite warning; only then does the question about the table become the current
    // one.
    plan.Answer(mb_Yes);
    const TPrgSendQuestion q = plan.Question();
    EXPECT_EQ(q.Text, ZorTableChangedQuestionText());
    EXPECT_EQ(q.Buttons, TMsgButtons(mb_Yes | mb_No | mb_Cancel));
    EXPECT_EQ(q.Default, mb_Yes);
    in.TableCheckPassed = false;
    in.TableErrorCode = 3;
    // A plan is built for each input, so the changed check result needs a new one, and the
    // overwrite warning has to be answered again.
    TPrgSendPlan wrong(in);
    wrong.Answer(mb_Yes);
    EXPECT_EQ(wrong.Question().Text, ZorTableFillingWrongText());
    EXPECT_TRUE(wrong.Question().Text.contains(QStringLiteral("\"Ignore\"")));
    // There is no Yes here, since a wrongly filled table cannot be sent: OK stops the Send and
    // Ignore goes on without the table.
    EXPECT_EQ(wrong.Question().Buttons, TMsgButtons(mb_Ok | mb_Ignore));
}

// The Send also writes the calculation mode that puts the device on its
// table (P40): a table that fails its check stops the whole Send before
// anything is asked or written; there is no Ignore that would leave the
// device on the table it holds. A table that passes, or an empty one, is
// asked about as ever.
TEST(PrgSendPlan, TableModeGoesOnlyWithItsTable)
{
    TPrgSendInput in;
    in.TableChanged = true;
    in.TableCheckPassed = false;
    in.TableErrorCode = 4;
    in.TableCheckDetail = QStringLiteral("Point 1: ...");
    // Says that the Send also writes P40 with the mode that uses the table. This changes the
    // course of the questions: the same failed check without it would come after the overwrite
    // warning and offer Ignore.
    in.TableModeSent = true;
    in.ParametersChanged = true;
    in.Parameters = {SendParam(0, 40, 1000, true, false)};
    TPrgSendPlan plan(in);
    const TPrgSendQuestion q = plan.Question();
    EXPECT_EQ(q.Kind, psq_TableFilling) << "asked first";
    // The detail of the check follows the explanation after an empty line, so the user sees which
    // point is wrong.
    EXPECT_EQ(q.Text, PrgTableModeWithoutTableText() + QStringLiteral("\r\n\r\nPoint 1: ..."));
    EXPECT_EQ(q.Buttons, TMsgButtons(mb_Ok));
    plan.Answer(mb_Ok);
    EXPECT_FALSE(plan.Go());
    EXPECT_TRUE(plan.Cancelled());
    EXPECT_TRUE(plan.Batches().empty());
    // The table was not left out of a Send that goes on; the Send as a whole was stopped, so it
    // does not count as dropped.
    EXPECT_FALSE(plan.TableDropped());

    in.TableCheckPassed = true;
    in.TableErrorCode = 0;
    TPrgSendPlan passed(in);
    EXPECT_EQ(AnswerAll(passed, {SendButton(mb_Yes), SendButton(mb_Yes)}), (SendQuestions {psq_Overwrite, psq_TableChanged}));
    // The table goes before the parameters, so the device has its new table before the mode that
    // uses it arrives.
    EXPECT_EQ(SendKindsOf(passed), (SendKinds {psb_Table, psb_Parameters}));

    // Every answer to the changed table's question: the mode with its table,
    // or nothing (No is not offered: it would send the mode without it).
    TPrgSendPlan asked(in);
    asked.Answer(mb_Yes);
    const TPrgSendQuestion table = asked.Question();
    EXPECT_EQ(table.Kind, psq_TableChanged);
    EXPECT_EQ(table.Buttons, TMsgButtons(mb_Yes | mb_Cancel));
    EXPECT_EQ(table.Text, ZorTableChangedQuestionText() + QStringLiteral("\r\n\r\n") + PrgTableModeWithTableText());
    // No is not among the buttons but is answered here all the same: even then the plan may give
    // only the table with its mode, or nothing.
    for (const TMsgButton answer : {mb_Yes, mb_No, mb_Cancel}) {
        TPrgSendPlan p(in);
        p.Answer(mb_Yes);
        p.Answer(answer);
        const SendKinds kinds = SendKindsOf(p);
        EXPECT_TRUE(kinds == (SendKinds {psb_Table, psb_Parameters}) || kinds.empty()) << int(answer);
        EXPECT_FALSE(p.TableDropped()) << int(answer);
    }

    // The table not changed: the one the device runs on is checked all the
    // same, and one it refuses stops the Send before anything is asked.
    in.TableChanged = false;
    // The table is now unchanged, yet its failed check still stops the Send, because the mode
    // would put the device on exactly that table.
    in.TableCheckPassed = false;
    in.TableErrorCode = 5;
    TPrgSendPlan held(in);
    EXPECT_EQ(held.Question().Kind, psq_TableFilling);
    EXPECT_EQ(held.Question().Buttons, TMsgButtons(mb_Ok));
    held.Answer(mb_Ok);
    EXPECT_FALSE(held.Go());
    in.TableCheckPassed = true;
    in.TableErrorCode = 0;
    TPrgSendPlan heldPasses(in);
    EXPECT_EQ(AnswerAll(heldPasses, {SendButton(mb_Yes)}), (SendQuestions {psq_Overwrite}));
    // The unchanged table is checked but not sent again, so only the parameter batch with the mode
    // is left.
    EXPECT_EQ(SendKindsOf(heldPasses), (SendKinds {psb_Parameters}));
}

// Marks that stand for nothing the device would get (a change a read
// overwrote, an empty table): no question, no batch, and the window knows it.
TEST(PrgSendPlan, NothingToSendAsksNothing)
{
    struct Case {
        const char* name;
        std::function<void(TPrgSendInput&)> setup;
        // Expected from NothingToSend, which is known as soon as the plan is built, before any
        // question is answered.
        bool nothing;
    };
    const Case cases[] = {
        {"no mark at all", [](TPrgSendInput&) {}, true},
        {"a parameter change whose mark a read took", [](TPrgSendInput& in) {
             in.ParametersChanged = true;
             in.Parameters = {SendParam(0, 10, 5, false, false)};
         }, true},
        {"an empty table", [](TPrgSendInput& in) {
             in.TableChanged = true;
             // The check has not passed here either; the code alone tells an empty table, which is
             // silently nothing, from a wrongly filled one, which must be asked about.
             in.TableErrorCode = 255;
         }, true},
        {"an empty table and a marked parameter", [](TPrgSendInput& in) {
             in.TableChanged = true;
             in.TableErrorCode = 255;
             // The marked parameter keeps the plan alive although the table beside it counts for
             // nothing.
             in.MarkedParameters = 1;
             in.Parameters = {SendParam(0, 10, 5, true, false)};
         }, false},
        {"a wrongly filled table asks", [](TPrgSendInput& in) {
             in.TableChanged = true;
             in.TableErrorCode = 1;
         }, false},
        {"an edited row", [](TPrgSendInput& in) {
             // The count of ticked rows opens the parameter part, and the entry itself goes for
             // its tick and not for a mark.
             in.FrameCheckedRows = 1;
             in.Parameters = {SendParam(0, 10, 5, false, true)};
         }, false},
        {"an identity group", [](TPrgSendInput& in) { in = SendChanged({dsg_Message}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrgSendInput in;
        c.setup(in);
        TPrgSendPlan plan(in);
        EXPECT_EQ(plan.NothingToSend(), c.nothing);
        EXPECT_EQ(plan.Question().Kind == psq_None, c.nothing);
        if (c.nothing) {
            // Go, drop and batches must agree with NothingToSend: a plan without content is
            // neither ready to run nor one whose table the user gave up.
            EXPECT_FALSE(plan.Go());
            EXPECT_FALSE(plan.TableDropped());
            EXPECT_TRUE(plan.Batches().empty());
        }
    }
}

TEST(PrgSendPlan, ParametersTakenByMarksAndEdits)
{
    struct Case {
        const char* name;
        // How many rows are ticked and how many are marked. The counts only open the parameter
        // part; they do not choose the entries.
        int frameChecked, marked;
        bool changed;
        std::vector<int> numbers;
    };
    // Item 0 (P10) marked, item 1 (P20) edited (checked), item 2 (P30) neither.
    // An edit goes whichever face of the window made it and whichever is shown.
    const Case cases[] = {
        {"marked and edited, in list order", 1, 1, false, {10, 20}},
        {"a change alone opens the parameter step", 0, 0, true, {10, 20}},
        {"no tick, no mark, no change: no parameter step", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrgSendInput in;
        // Any of these three opens the parameter part. Which entries go is then decided by the
        // flags of each entry, so the first two cases give the same {10, 20} although one uses
        // counts and the other only the change flag.
        in.FrameCheckedRows = c.frameChecked;
        in.MarkedParameters = c.marked;
        in.ParametersChanged = c.changed;
        in.Parameters = {SendParam(0, 10, 1.5, true, false), SendParam(1, 20, 2.5, false, true), SendParam(2, 30, 3.5, false, false)};
        TPrgSendPlan plan(in);
        AnswerAll(plan, {SendButton(mb_Yes)});
        // Gathered over all batches in their order, so a parameter sent twice or out of list order
        // would show up as well.
        std::vector<int> numbers;
        for (const TPrgSendBatch& b : plan.Batches())
            for (const TZorSendParam& p : b.Parameters)
                numbers.push_back(p.Number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// ---- refused values ----------------------------------------------------------

class PrgSendRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        p07 = Add(7);
        p08 = Add(8);
    }
    // Gives a float parameter limited to 0 to 100 with both limits checked, so that 150 is refused
    // and 20 is fine.
    TFloatParamItem* Add(int number)
    {
        // The cast holds only as long as the type passed to Add is ptype_Float; a change of one
        // needs a change of the other.
        auto* item = static_cast<TFloatParamItem*>(h.Parameters()->Add(number, ptype_Float, pst_NotSegmented, number));
        item->SetUsed(true);
        item->SetSecurityLevel(0xC000);
        auto* l = static_cast<TFloatParamMaxMinLimitItem*>(item->ValueLimits()->Items(1));
        l->SetMinValue(0);
        l->SetMaxValue(100);
        l->SetMinValueCheckOn(true);
        l->SetMaxValueCheckOn(true);
        // Lets the item take a value beyond its limits and report it as invalid. Otherwise 150
        // could not be typed in, and the tests would have nothing to refuse.
        item->SetDisabledWrongValueAssigment(false);
        item->SetValueUnit(QStringLiteral("m"));
        return item;
    }
    TParameterHolderV3 h;
    // Both point into the parameter list of h and are valid only as long as it lives.
    TFloatParamItem* p07 = nullptr;
    TFloatParamItem* p08 = nullptr;
};

TEST_F(PrgSendRefusals, ARefusedValueStopsTheSendBeforeAnyQuestion)
{
    p07->SetValueInStr(QStringLiteral("150"));
    // A refusal needs both: a value outside the limits and one that the user changed. The test
    // below takes the second away and is not refused.
    ASSERT_FALSE(p07->ValueValid());
    ASSERT_TRUE(p07->ValueChanged());
    p08->SetValueInStr(QStringLiteral("20"));
    // The marked message could go by itself; it shows that one refused value holds back the whole
    // Send.
    TPrgSendInput in = SendChanged({dsg_Message});
    // The same parameter on two lines (two pages) is named once.
    in.Lines = {{QStringLiteral("Maximum distance (P07):"), p07},
                {QStringLiteral("Minimum distance (P08):"), p08},
                {QStringLiteral("Maximum distance:"), p07},
                {QStringLiteral("No parameter"), nullptr}};
    TPrgSendPlan plan(in);
    // The first line's caption is used, without its colon. P08 with 20 lies inside its limits, and
    // the line without an item is passed over.
    const QString line = RefusedValueText(QStringLiteral("Maximum distance (P07):"), p07);
    EXPECT_EQ(plan.Refusals(), QStringList {line});
    EXPECT_TRUE(line.startsWith(QStringLiteral("Maximum distance (P07) = 150 m\r\n")));
    EXPECT_EQ(plan.RefusalMessage(), RefusedValuesSendText({line}));
    EXPECT_EQ(plan.Question().Kind, psq_None) << "nothing is asked";
    EXPECT_FALSE(plan.Go());
    EXPECT_TRUE(plan.Batches().empty());
}

TEST_F(PrgSendRefusals, ADeviceValueOutsideTheLimitsIsShownNotRefused)
{
    p07->SetValueInStr(QStringLiteral("150"));
    // The value stays 150 and invalid; only the changed state goes, and with it the reason to
    // refuse.
    p07->SetValueChangedState(false); // as a value read from the device
    ASSERT_FALSE(p07->ValueValid());
    TPrgSendInput in = SendChanged({dsg_Message});
    in.Lines = {{QStringLiteral("Maximum distance (P07):"), p07}};
    TPrgSendPlan plan(in);
    EXPECT_TRUE(plan.Refusals().isEmpty());
    EXPECT_TRUE(plan.RefusalMessage().isEmpty());
    // The Send goes on as usual: the message is marked, so the overwrite warning comes.
    EXPECT_EQ(plan.Question().Kind, psq_Overwrite);
}

// The sensor's limits the device gave (Sensor Info) bound the distances the
// sensor measures: a Send beyond them stops before anything is asked, naming the
// limit. Limits never read while such a distance would go: the plan says so, and
// the window reads them before anything is asked.
TEST(PrgSendPlan, DistancesBeyondTheSensorLimitsStopTheSend)
{
    // Limits from 0 to 12 m. The first field tells whether they were read at all; the cases with
    // an empty set leave it false.
    const TPrgSensorLimits sensor {true, 0.0, 12.0, 45, QStringLiteral("m")};
    // Values are converted to the sensor's unit before the comparison and named in it: 50 ft are
    // 50 * 0.3048 = 15.240 m and too much, 30 ft are 9.144 m and fit. The limit itself is allowed.
    // A unit that cannot be converted is not compared, and P06 has no sensor limit.
    const struct {
        const char* name;
        TPrgSensorLimits limits;
        int number;
        double value;
        uint8_t unit;
        const char* refusal; // empty: the plan goes on to its questions
    } cases[] = {
        {"AboveUpper", sensor, 4, 999.0, 45, "Maximum measuring distance (P04) = 999.000 m\r\nAbove the sensor's upper limit: 12.000 m (Sensor Info)"},
        {"AtUpper", sensor, 4, 12.0, 45, ""},
        {"BelowLower", {true, 0.5, 12.0, 45, QStringLiteral("m")}, 5, 0.25, 45,
         "Minimum measuring distance (P05) = 0.250 m\r\nBelow the sensor's lower limit: 0.500 m (Sensor Info)"},
        // A value whose digits the decimals hide (0,4 mm loaded as 0,0004 m) is named as it goes, never as 0.
        {"BelowLowerInDigitsTheBoxHides", {true, 0.2, 12.0, 45, QStringLiteral("m")}, 4, double(0.0004f), 45,
         "Maximum measuring distance (P04) = 0.0004 m\r\nBelow the sensor's lower limit: 0.200 m (Sensor Info)"},
        {"InFeetAboveMetres", sensor, 4, 50.0, 44, "Maximum measuring distance (P04) = 15.240 m\r\nAbove the sensor's upper limit: 12.000 m (Sensor Info)"},
        {"InFeetWithin", sensor, 4, 30.0, 44, ""},
        {"NotASensorDistance", sensor, 6, 999.0, 51, ""},
        {"LimitsNotRead", {}, 4, 999.0, 45, ""},
        {"LimitsNotReadP05", {}, 5, 0.25, 45, ""},
        {"UnitNotConvertible", sensor, 4, 999.0, 39, ""},
    };
    // The expected texts use a point as decimal separator, so the default locale is set for the
    // loop and put back at the end. The checks inside are expectations, which do not leave the
    // test early.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    for (const auto& c : cases) {
        TPrgSendInput in;
        in.SensorLimits = c.limits;
        in.ParametersChanged = true;
        TZorSendParam p = SendParam(0, c.number, c.value, true, false);
        p.UnitCode = c.unit;
        p.Name = c.number == 5 ? QStringLiteral("Minimum measuring distance") : QStringLiteral("Maximum measuring distance");
        // The damping goes along and has no sensor limit. It must not be named in a refusal, but
        // it is stopped together with the distance.
        in.Parameters = {p, SendParam(1, 6, 20.0, true, false)};
        TPrgSendPlan plan(in);
        // Unread limits matter only when P04 or P05 would go. They are reported apart from the
        // refusals, so the plan still asks its questions as usual.
        EXPECT_EQ(plan.SensorLimitsUnread(), !c.limits.Known && (c.number == 4 || c.number == 5)) << c.name;
        if (*c.refusal) {
            // Joined, so that a second refusal would break the comparison instead of being
            // overlooked.
            EXPECT_EQ(plan.Refusals().join(QLatin1Char('|')).toStdString(), c.refusal) << c.name;
            EXPECT_EQ(plan.Question().Kind, psq_None) << c.name << ": nothing is asked";
            EXPECT_FALSE(plan.Go()) << c.name;
        } else {
            EXPECT_TRUE(plan.Refusals().isEmpty()) << c.name << ": " << plan.Refusals().join('|').toStdString();
            EXPECT_EQ(plan.Question().Kind, psq_Overwrite) << c.name;
        }
    }
    QLocale::setDefault(before);
}

// The refusal writes its numbers as the value's box shows them: the
// parameter's decimals and the user's decimal separator, never a thousands
// group (de_DE "1.500", hu_HU "1 500") nor an exponent ("1,2346E+05").
TEST(PrgSendPlan, SensorLimitRefusalWritesNumbersAsTheBoxes)
{
    // The bar stands for the decimal separator and is replaced by the one of the locale under
    // test. The limit is written with the decimals of the parameter: 1000 becomes 1000.000 with
    // three and 999.5 keeps its one.
    const struct {
        double value;
        int decimals;
        double upper;
        const char* value_; // digits before and after the separator
        const char* limit;
    } cases[] = {
        { 1500, 3, 1000, "1500|000", "1000|000" },
        { 123456, 3, 1000, "123456|000", "1000|000" },
        { 1234.5, 1, 999.5, "1234|5", "999|5" },
        { 25000, 0, 12000, "25000", "12000" },
    };
    for (const char* name : { "de_DE", "hu_HU", "en_US", "C" }) {
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(name)));
        // Has to be read after the default was changed, or it would be the separator of the locale
        // before.
        const QString point = QLocale().decimalPoint();
        const auto number = [&point](const char* digits) { return QString::fromLatin1(digits).replace(QLatin1Char('|'), point); };
        for (const auto& c : cases) {
            TZorSendParam p = SendParam(0, 4, c.value, true, false);
            p.UnitCode = 45;
            p.Name = QStringLiteral("Maximum measuring distance");
            p.Decimals = c.decimals;
            // Calls the rule directly, without a plan: each value lies above its limit, so exactly
            // one refusal is expected.
            const QStringList refusals = PrgSensorLimitRefusals({ true, 0.0, c.upper, 45, QStringLiteral("m") }, { p });
            EXPECT_EQ(refusals.join(QLatin1Char('|')),
                      QStringLiteral("Maximum measuring distance (P04) = ") + number(c.value_)
                          + QStringLiteral(" m\r\nAbove the sensor's upper limit: ") + number(c.limit)
                          + QStringLiteral(" m (Sensor Info)"))
                << name << " " << c.value;
        }
        // Put back inside the loop, so the next round again saves the locale the program started
        // with.
        QLocale::setDefault(before);
    }
}

// ---- into the engine ---------------------------------------------------------

// The commands of the batch's steps, built one after the other.
std::vector<int> SendBuiltCommands(THART_Generic& engine)
{
    // A control step and a step whose function returns false add nothing, so the list holds only
    // requests that were really built.
    std::vector<int> cmds;
    for (int i = 0; i < engine.BatchList().Count(); ++i) {
        const TBatchListItem* item = engine.BatchList().Item(i);
        // Calling the function puts the request into the engine's outgoing frame, which the next
        // step overwrites; the frame therefore has to be read before going on.
        if (item && item->QueryFnc && !item->IsControl() && item->QueryFnc())
            cmds.push_back(zortest::ParseRequest(engine.OutgoingFrame()).Cmd);
    }
    return cmds;
}

// The requests the batch's steps build, one after the other.
std::vector<zortest::Request> SendBuiltRequests(THART_Generic& engine)
{
    // Same walk as for the commands, but the data is kept as well, for tests that look at the
    // bytes.
    std::vector<zortest::Request> requests;
    for (int i = 0; i < engine.BatchList().Count(); ++i) {
        const TBatchListItem* item = engine.BatchList().Item(i);
        if (item && item->QueryFnc && !item->IsControl() && item->QueryFnc())
            requests.push_back(zortest::ParseRequest(engine.OutgoingFrame()));
    }
    return requests;
}

QString PackedTextOf(const zortest::Request& r, size_t first, int bytes)
{
    // Packed ASCII holds four characters in three bytes, so 6 bytes give 8 characters and 12 give
    // 16; the padding blanks are trimmed. Data that is too short gives an empty text, which fails
    // the comparison instead of reading past the end.
    return r.Data.size() >= first + size_t(bytes) ? PackedASCIIToStr(r.Data.data() + first, bytes).trimmed() : QString();
}

TEST(PrgSendPlanToEngine, IdentityCommandsInOrderWithTheEditsValues)
{
    THART_Generic engine;
    zortest::Address(engine);
    // A step that must not survive: the count of 5 and the list of commands below show that the
    // plan replaces the batch and does not append to it.
    engine.AddNewBatchItem([&] { return engine.RdMessage(); }); // left from before
    // Tag, descriptor and date are all marked here. With one of them unmarked, a read would come
    // before the write and the count would be one higher.
    TPrgSendInput in = SendChanged(
        {dsg_PollingAddress, dsg_FinalAssemblyNumber, dsg_Tag, dsg_Descriptor, dsg_Date, dsg_Message, dsg_LongTag});
    in.Revision7 = true;
    TPrgSendPlan plan(in);
    AnswerAll(plan, {SendButton(mb_Yes)});
    EXPECT_EQ(PrgSendPlanToEngine(plan, &engine), 5);
    // Address, final assembly number, tag with descriptor and date, long tag, message: one command
    // for each batch, in the order of the plan.
    EXPECT_EQ(SendBuiltCommands(engine), (std::vector<int> {6, 19, 18, 22, 17}));
    // The requests carry the edits' values ...
    const std::vector<zortest::Request> r = SendBuiltRequests(engine);
    ASSERT_EQ(r.size(), 5u);
    ASSERT_FALSE(r[0].Data.empty());
    EXPECT_EQ(r[0].Data[0], 5);
    // Most significant byte first: 0x01E240 is 65536 + 226 * 256 + 64 = 123456.
    EXPECT_EQ(r[1].Data, (zortest::Bytes {0x01, 0xE2, 0x40}));
    EXPECT_EQ(PackedTextOf(r[2], 0, 6), "TANK1");
    EXPECT_EQ(PackedTextOf(r[2], 6, 12), "LEVEL");
    // 6 bytes of tag, 12 of descriptor and 3 of date.
    ASSERT_EQ(r[2].Data.size(), 21u);
    // Day, month and the year counted from 1900: 2024 - 1900 = 124.
    EXPECT_EQ((zortest::Bytes {r[2].Data[18], r[2].Data[19], r[2].Data[20]}), (zortest::Bytes {9, 3, 124}));
    ASSERT_EQ(r[3].Data.size(), 32u);
    // The field has a fixed 32 bytes, and only the first 13, the length of the text, are compared.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r[3].Data.data()), 13), "LONG TANK TAG");
    EXPECT_EQ(PackedTextOf(r[4], 0, 24), "HELLO");
    // ... and the identity takes them only from the device's answers.
    EXPECT_EQ(engine.DeviceIdentData()->ShortAddress(), 0);
    // Building the requests must not touch the identity: were the typed values stored now, a
    // refused write would leave them looking like the device's own.
    EXPECT_EQ(engine.DeviceIdentData()->FinalAssemblyNumber(), 0u);
    EXPECT_EQ(engine.DeviceIdentData()->Tag(), "");
    EXPECT_EQ(engine.DeviceIdentData()->Descriptor(), "");
    EXPECT_EQ(engine.DeviceIdentData()->LongTag(), "");
    EXPECT_EQ(engine.Message(), "");

    // A stopped plan leaves nothing that a later run could start.
    TPrgSendPlan stopped(in);
    AnswerAll(stopped, {SendButton(mb_No)});
    // The batch still held the five steps of the plan before; a stopped plan returns 0 and empties
    // it.
    EXPECT_EQ(PrgSendPlanToEngine(stopped, &engine), 0);
    EXPECT_TRUE(engine.IsBatchListEmpty());
}

// Tag, descriptor and date go in one write: those the user did not change go
// as the device holds them when the write goes (read just before it), never
// as an earlier read had them.
TEST(PrgSendPlanToEngine, TheUnchangedOfTagDescriptorAndDateGoAsTheDeviceHoldsThemThen)
{
    THART_Generic engine;
    zortest::Address(engine);
    // Only the date is marked, so the "TANK1" and "LEVEL" of the input are not the user's changes
    // and must not reach the device.
    TPrgSendPlan plan(SendChanged({dsg_Date}));
    AnswerAll(plan, {SendButton(mb_Yes)});
    // Two steps for one batch: the read of the three values and the write that follows it.
    ASSERT_EQ(PrgSendPlanToEngine(plan, &engine), 2);
    // What the read just before the write answers (another master wrote it).
    engine.DeviceIdentData()->SetTag(QStringLiteral("BEHIND"));
    // Set after the batch was prepared and before its requests are built. A write that had copied
    // tag and descriptor during preparation would send the old ones and fail here.
    engine.DeviceIdentData()->SetDescriptor(QStringLiteral("DESC"));
    const std::vector<zortest::Request> r = SendBuiltRequests(engine);
    ASSERT_EQ(r.size(), 2u);
    // 13 reads tag, descriptor and date, 18 writes them; the read must come first, since the write
    // fills the unmarked fields from it.
    EXPECT_EQ(r[0].Cmd, 13);
    EXPECT_EQ(r[1].Cmd, 18);
    EXPECT_EQ(PackedTextOf(r[1], 0, 6), "BEHIND");
    EXPECT_EQ(PackedTextOf(r[1], 6, 12), "DESC");
    ASSERT_EQ(r[1].Data.size(), 21u);
    EXPECT_EQ((zortest::Bytes {r[1].Data[18], r[1].Data[19], r[1].Data[20]}), (zortest::Bytes {9, 3, 124})) << "the date typed";
}

// What the user typed and the device cannot keep stops the Send before any
// question, named with the reason.
TEST(PrgSendPlan, AnIdentityValueTheDeviceCannotKeepStopsTheSend)
{
    TPrgSendInput in = SendChanged({dsg_Tag, dsg_Date, dsg_Message});
    in.Tag = QStringLiteral("AB~X");
    // The reason is kept with the group; the plan takes it over as the second line of the refusal.
    in.Changes.SetTypedRefusal(dsg_Tag, QStringLiteral("no tilde"));
    in.Date = QDate();
    // A text that is no date leaves no date to show, so the refusal quotes what was typed.
    in.DateText = QStringLiteral("31.02.2021");
    in.Changes.SetTypedRefusal(dsg_Date, QStringLiteral("no day 31"));
    TPrgSendPlan plan(in);
    EXPECT_FALSE(plan.Go());
    EXPECT_EQ(plan.Question().Kind, psq_None);
    // One entry for each refused field, with the typed text in quotes. The message has no fault of
    // its own, yet it does not go either.
    EXPECT_EQ(plan.Refusals(), (QStringList {QStringLiteral("Tag = \"AB~X\"\r\nno tilde"),
                                             QStringLiteral("Date = \"31.02.2021\"\r\nno day 31")}));
    EXPECT_TRUE(plan.Batches().empty());
    // A refusal of the device is no reason to stop: the user may send again.
    TPrgSendInput again = SendChanged({dsg_Tag});
    // The same group and again a reason, but this one came as the device's answer to command 18,
    // so it does not block a new try.
    again.Changes.RefusedAnswerTo(18, QStringLiteral("busy"));
    TPrgSendPlan next(again);
    EXPECT_TRUE(next.Refusals().isEmpty());
    AnswerAll(next, {SendButton(mb_Yes)});
    EXPECT_TRUE(next.Go());
}

class PrgSendPlanZor : public ::testing::Test {
protected:
    void SetUp() override
    {
        zortest::Address(engine);
        // The values are half the numbers: 5, 10 and 150. The last one belongs to P300, which the
        // device's table does not reach.
        for (int n : {10, 20, 300}) {
            TParameterItem* it = items.Add();
            it->SetParameterNumberID(n);
            it->SetUsed(true);
            it->SetMaxValue(1000);
            it->SetValue(float(n) / 2);
        }
        // One row is marked and two are ticked, so both ways into the Send are covered, with P300
        // as a ticked row that must still stay out.
        items.GetItem(0)->SetCheckedForDownloadUpload(true);
        items.GetItem(1)->SetChecked(true);
        items.GetItem(2)->SetChecked(true);
        TParameterItem* unused = items.Add();
        unused->SetParameterNumberID(40);
        // Marked but not set to used, which has to be enough to keep it out of the list.
        unused->SetCheckedForDownloadUpload(true);
    }
    void SetLocked(bool locked)
    {
        // A failed assertion leaves only this helper, not the test that called it; the callers
        // therefore wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(engine.EnterRemote());
        // The lock is not set directly but comes from an answer to command 130, so the engine
        // reaches its state the way it does with a device.
        ASSERT_EQ(zortest::Reply(engine, 130, zortest::Pair(0, locked ? 0x0040 : 0)), cerr_OK);
        ASSERT_EQ(engine.DeviceIsLocked(), locked);
    }
    TPrgSendInput Input()
    {
        TPrgSendInput in = SendChanged({dsg_Message});
        // Read at the time of the call, so SetLocked has to run before Input.
        in.DeviceLocked = engine.DeviceIsLocked();
        in.FrameCheckedRows = items.GetParamCheckedNum();
        in.MarkedParameters = items.GetDownloadUploadCheckedNum();
        // The counts above come from the items themselves, but the entries only from
        // ZorSendParams, which leaves out P300 and P40.
        in.Parameters = ZorSendParams(&items);
        return in;
    }
    THART_ZorGeneric engine;
    TParameterItems items;
};

TEST_F(PrgSendPlanZor, TheListOffersUsedDeviceParametersOnly)
{
    // P300 is beyond the device's table, P40 is not used.
    EXPECT_EQ(ZorSendParams(&items), (std::vector<TZorSendParam> {SendParam(0, 10, 5, true, false), SendParam(1, 20, 10, false, true)}));
}

TEST_F(PrgSendPlanZor, PasswordTableAndParametersGoIntoTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(SetLocked(true));
    TPrgSendInput in = Input();
    in.TableChanged = true;
    in.TableCheckPassed = true;
    TPrgSendPlan plan(in);
    // The password is asked before the table, so it is the second reply; in any other place it
    // would be given to a question that expects a button.
    EXPECT_EQ(AnswerAll(plan, {SendButton(mb_Yes), SendPassword(4321), SendButton(mb_Yes)}),
              (SendQuestions {psq_Overwrite, psq_Password, psq_TableChanged}));
    ASSERT_TRUE(plan.Go());
    const int steps = PrgSendPlanToEngine(plan, &engine, &items);
    EXPECT_GT(steps, 2) << "message, table and parameter steps";
    // The password reaches the engine only with the plan that goes; answering the question does
    // not set it by itself.
    EXPECT_EQ(engine.GetPassword(), 4321);
    EXPECT_DOUBLE_EQ(engine.GetParam(10).Value, 5.0);
    EXPECT_TRUE(engine.GetParam(10).Checked);
    EXPECT_DOUBLE_EQ(engine.GetParam(20).Value, 10.0);
    EXPECT_TRUE(engine.GetParam(20).Checked);
    // P10 by its mark and P20 by its tick; P300 is ticked too but is not counted.
    EXPECT_EQ(engine.GetParamCheckedNum(), 2);
    EXPECT_TRUE(items.GetItem(1)->CheckedForDownloadUpload()) << "the ticked row is marked: its value is accepted at the end";
    EXPECT_FALSE(items.GetItem(2)->CheckedForDownloadUpload()) << "not one of the device's parameters";
    // The write session first, the identity after it: an undone session stops the run before it.
    const TBatchList& list = engine.BatchList();
    // The batch may begin with steps that build no request, so the first one with a function is
    // looked for and not simply taken at index 0.
    int firstRequest = -1;
    for (int i = 0; i < list.Count() && firstRequest < 0; ++i)
        if (list.Item(i)->QueryFnc)
            firstRequest = i;
    ASSERT_GE(firstRequest, 0);
    ASSERT_TRUE(list.Item(firstRequest)->QueryFnc());
    EXPECT_EQ(zortest::ParseRequest(engine.OutgoingFrame()).Cmd, 130) << "the session's entry first";
    const TBatchListItem* last = list.Item(list.Count() - 1);
    // The call builds the frame that is read below; the checks before it keep a missing step or
    // function from being used.
    ASSERT_TRUE(last && last->QueryFnc && last->QueryFnc());
    EXPECT_EQ(zortest::ParseRequest(engine.OutgoingFrame()).Cmd, 17) << "the identity last";
    int entries = 0;
    // Builds each request once more and counts the 130s. More than two would mean that table and
    // parameters each opened a session of their own.
    for (int i = 0; i < list.Count(); ++i)
        if (const TBatchListItem* item = list.Item(i); item->QueryFnc && item->QueryFnc())
            entries += zortest::ParseRequest(engine.OutgoingFrame()).Cmd == 130 ? 1 : 0;
    EXPECT_EQ(entries, 2) << "one session: its entry and its close";
}

TEST_F(PrgSendPlanZor, ACancelledPasswordPreparesNothing)
{
    ASSERT_NO_FATAL_FAILURE(SetLocked(true));
    // A known value to compare with afterwards: a cancelled password must leave the engine's own
    // as it was.
    engine.SetPassword(1);
    TPrgSendPlan plan(Input());
    AnswerAll(plan, {SendButton(mb_Yes), SendPassword(std::nullopt)});
    EXPECT_TRUE(plan.Cancelled());
    EXPECT_EQ(PrgSendPlanToEngine(plan, &engine, &items), 0);
    EXPECT_TRUE(engine.IsBatchListEmpty());
    EXPECT_EQ(engine.GetPassword(), 1);
    // The mark on a ticked row is made only when a plan that goes is put into the engine, so here
    // P20 keeps its tick without a mark.
    EXPECT_FALSE(items.GetItem(1)->CheckedForDownloadUpload());
}

TEST_F(PrgSendPlanZor, AnUnlockedDeviceIsNotAskedItsPassword)
{
    ASSERT_NO_FATAL_FAILURE(SetLocked(false));
    TPrgSendPlan plan(Input());
    EXPECT_EQ(AnswerAll(plan, {SendButton(mb_Yes)}), SendQuestions {psq_Overwrite});
    // No table has changed, so the batches begin with the parameters, and the message follows as
    // the identity part.
    EXPECT_EQ(SendKindsOf(plan), (SendKinds {psb_Parameters, psb_Message}));
}

} // namespace
