// The rules of the node window's in-place editing: which cells open, what a
// typed value must be, and the polling-address conflicts an edited address
// leaves between the rows.
#include "app/NodeInPlaceEditing.h"

#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"

#include <gtest/gtest.h>

namespace {

// Builds the rows in list order, so a row's position is the index that the tests and the marks
// use.
std::vector<TDeviceRowAddress> Rows(std::initializer_list<std::pair<const char*, TDeviceRowState>> rows)
{
    std::vector<TDeviceRowAddress> result;
    for (const auto& [address, state] : rows)
        result.push_back({QString::fromLatin1(address), state});
    return result;
}

// The rows' states once the marks are set, as the list applies them.
std::vector<TDeviceRowState> Applied(std::vector<TDeviceRowAddress> rows, const std::vector<TDeviceRowMark>& marks)
{
    // Works on its own copy of the rows, so the caller's stay as they were. The index is not
    // checked: a mark must name a row that exists.
    for (const auto& [row, state] : marks)
        rows[size_t(row)].State = state;
    std::vector<TDeviceRowState> states;
    for (const TDeviceRowAddress& r : rows)
        states.push_back(r.State);
    return states;
}

TEST(NodeInPlaceEditing, OnlyAddressTagDescriptorAndMessageOpen)
{
    // A row in conflict still opens its address, the value that has to change to end the conflict,
    // while its tag stays closed.
    EXPECT_TRUE(TNodeInPlaceEditing::CanEdit(dlc_Address, drs_AddressConflict));
    EXPECT_FALSE(TNodeInPlaceEditing::CanEdit(dlc_Address, drs_InvalidDevID));
    EXPECT_TRUE(TNodeInPlaceEditing::CanEdit(dlc_Tag, drs_ZeroDevIDAllowed));
    EXPECT_FALSE(TNodeInPlaceEditing::CanEdit(dlc_Tag, drs_AddressConflict));
    EXPECT_TRUE(TNodeInPlaceEditing::CanEdit(dlc_Message, drs_Valid));
    EXPECT_FALSE(TNodeInPlaceEditing::CanEdit(dlc_Status, drs_Valid));
    EXPECT_FALSE(TNodeInPlaceEditing::CanEdit(dlc_Date, drs_Valid));
}

TEST(NodeInPlaceEditing, TypedValuesAreCheckedBeforeTheyAreWritten)
{
    THART_Generic engine;
    // Makes 15 the highest address allowed, so 16 is the first one refused.
    engine.DeviceIdentData()->SetMaxPossibleDevShortAddress(15);
    const auto rows = Rows({{"0", drs_Valid}, {"1", drs_Valid}, {"2", drs_ZeroDevIDAllowed}});
    struct Case {
        TDeviceListColumn column;
        const char* typed;
        TCellEditVerdict verdict;
        const char* text;
        // The row that already holds the typed address, or -1 when there is no conflict.
        int otherRow;
    };
    // The row being edited is row 1, with 1 as its old text. Typing 0 meets the valid row 0 and
    // asks; typing 2 meets only a row without a valid ID and is written. Blanks around 5 do not
    // matter. TOOLONG-9 has 9 characters and fails the limit of 8, while LEVEL-07 with 8 and the
    // message with 32 just fit.
    const Case cases[] = {
        {dlc_Address, "1", cev_Cancel, "", -1}, // unchanged
        {dlc_Address, "x1", cev_Invalid, "Error! The \"address\" Only can be numbers!", -1},
        {dlc_Address, "16", cev_Invalid, "Error! The address used to be between 0 and 15!", -1},
        {dlc_Address, " 5 ", cev_Write, "", -1},
        {dlc_Address, "2", cev_Write, "", -1}, // a row without a valid ID holds no address
        {dlc_Address, "0", cev_AskConflict,
         "Error! Address conflict! The specified address (0) is already in use!\r\nTo keep this a new address or change?", 0},
        {dlc_Tag, "TOOLONG-9", cev_Invalid, "Too long, max length is: 8", -1},
        {dlc_Tag, "A~B", cev_Invalid,
         "Error! Incorrect syntax for Tag fields!\r\nThe HART character set has no ~.\nAllowed: letters A-Z, digits 0-9, space and "
         "@ [ \\ ] ^ _ ! \" # $ % & ' ( ) * + , - . / : ; < = > ?", -1},
        {dlc_Descriptor, "level 2", cev_Write, "", -1}, // small letters go as capitals
        {dlc_Tag, "1 ", cev_Cancel, "", -1}, // the device's own text: it drops the trailing blank
        {dlc_Message, "", cev_Write, "", -1},
        {dlc_Tag, "LEVEL-07", cev_Write, "", -1},
        {dlc_Message, "A MESSAGE OF EXACTLY THIRTY-TWO!", cev_Write, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TNodeInPlaceEditing editing;
        // The old text is 1 whatever the column, so an empty message is a real change and is
        // written, while 1 with a trailing blank is no change for a tag.
        editing.Begin(1, c.column, QStringLiteral("1"));
        const TCellEditCheck check = editing.Check(QString::fromLatin1(c.typed), &engine, rows);
        EXPECT_EQ(check.Verdict, c.verdict);
        EXPECT_EQ(check.Text, QString::fromLatin1(c.text));
        EXPECT_EQ(check.OtherRow, c.otherRow);
    }
    TNodeInPlaceEditing editing;
    // The old text is empty and TAG differs from it, so the cancel can only come from the missing
    // engine.
    editing.Begin(1, dlc_Tag, QString());
    EXPECT_EQ(editing.Check(QStringLiteral("TAG"), nullptr, rows).Verdict, cev_Cancel) << "no engine, nothing to write";
}

TEST(NodeInPlaceEditing, TextFieldsAreLimitedToWhatTheDeviceHolds)
{
    EXPECT_EQ(TNodeInPlaceEditing::MaxLength(dlc_Tag), 8);
    EXPECT_EQ(TNodeInPlaceEditing::MaxLength(dlc_Descriptor), 16);
    EXPECT_EQ(TNodeInPlaceEditing::MaxLength(dlc_Message), 32);
    // The address is not a text field and answers 0; what is typed there is held to a range of
    // numbers instead.
    EXPECT_EQ(TNodeInPlaceEditing::MaxLength(dlc_Address), 0);
}

TEST(NodeInPlaceEditing, TheAddressQuestionWarnsOfTheLoopCurrentOnlyUpToHart5)
{
    THART_Generic engine;
    // With revision 5 the question is followed by a line on the fixed loop current.
    engine.DeviceIdentData()->SetDeviceHARTRev(5);
    const QString hart5 = TNodeInPlaceEditing::AddressWriteQuestion(3, &engine);
    EXPECT_TRUE(hart5.startsWith(QStringLiteral("Write the polling address 3 to the device?\r\n"))) << hart5.toStdString();
    EXPECT_TRUE(hart5.contains(QStringLiteral("4 mA (multidrop)")));
    engine.DeviceIdentData()->SetDeviceHARTRev(7);
    // Compared whole, so with revision 7 nothing may follow the question, not even a line break.
    EXPECT_EQ(TNodeInPlaceEditing::AddressWriteQuestion(3, &engine), QStringLiteral("Write the polling address 3 to the device?"));
}

TEST(NodeInPlaceEditing, AddressConflictsAreMarkedAndCleared)
{
    struct Case {
        const char* name;
        std::vector<TDeviceRowAddress> rows;
        // The row whose address was edited, or -1 for none.
        int edited;
        // The row found to hold the typed address during the check, or -1 for none.
        int other;
        std::vector<TDeviceRowState> expected;
    };
    // The addresses the rows hold now decide, not the partner remembered from the check. In the
    // third case row 0 is remembered, but the addresses are still 0 and 1, so nothing is marked.
    // In the second, 0 and 2 no longer meet, so both old marks go although no partner is given. In
    // the last, two rows share address 3, but one has an invalid ID, so the valid one stays clear
    // too.
    const Case cases[] = {
        {"moved onto a used address: both marked",
         Rows({{"0", drs_Valid}, {"0", drs_Valid}}), 1, 0, {drs_AddressConflict, drs_AddressConflict}},
        {"moved away: the old partner is clear again",
         Rows({{"0", drs_AddressConflict}, {"2", drs_AddressConflict}}), 1, -1, {drs_Valid, drs_Valid}},
        {"the device did not take the typed address: the row holding it stays clear",
         Rows({{"0", drs_Valid}, {"1", drs_Valid}}), 1, 0, {drs_Valid, drs_Valid}},
        {"a row without a valid ID is never marked",
         Rows({{"3", drs_Valid}, {"3", drs_InvalidDevID}, {"4", drs_Valid}}), -1, -1,
         {drs_Valid, drs_InvalidDevID, drs_Valid}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNodeInPlaceEditing editing;
        editing.SetEditedDevice(c.edited);
        editing.SetOtherDevice(c.other);
        EXPECT_EQ(Applied(c.rows, editing.ConflictMarks(c.rows)), c.expected);
        // Asking for the marks also ends the edit, so a later call does not treat the same row as
        // edited again.
        EXPECT_EQ(editing.EditedDevice(), -1) << "the edit is settled";
    }
}

} // namespace
