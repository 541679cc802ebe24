/*
 * Checks the list of polled parameters and its XML form. Items are added once per number, updated
 * in place and looked up by number; the holder writes them under a named node with a record count
 * and reads them back. A failed read keeps the list that was there before.
 */
#include "core/PollingParameterHolder.h"
#include "core/XmlHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(PollingItemsTest, NewItemsAndDuplicates)
{
    TPollingParamItems items;
    TPollingParamItem* item = items.Add();
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Selected() || item->UplDwnl() || item->ValidValue());
    EXPECT_EQ(item->NumberID(), -1);
    EXPECT_EQ(item->GroupID(), -1);
    items.Clear();
    int added = 0;
    TPollingParamTableEventLinks link;
    link.OnItemAdd = [&](TObject*, TPollingParamItem*) { ++added; };
    items.RegisterLink(&link);
    ASSERT_TRUE(items.AddNewItem(72, QStringLiteral("Amplitude of the echo in the measuring window"), 0.1, 0,
                                 QStringLiteral("dB"), 1));
    // A second item with number 72 is refused with nullptr, and the add callback stays silent.
    EXPECT_EQ(items.AddNewItem(72, 1.0, 0, QString(), 1), nullptr);
    EXPECT_EQ(items.Count(), 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(items.GetValue(72), 0.1f);
    // An unknown number reads as 0, so the value alone does not show whether the item exists.
    EXPECT_EQ(items.GetValue(77), 0.0f);
    EXPECT_EQ(items.GetValueUnitStr(72), QStringLiteral("dB"));
}

TEST(PollingItemsTest, UpdateUnitRules)
{
    TPollingParamItems items;
    items.AddNewItem(77, QStringLiteral("TOT1 volume flow totaliser"), 1, 41, QStringLiteral("l"), 1);
    struct Case {
        int code;
        int expectedCode;
        const char* expectedText;
    };
    // Code -1 keeps the old unit, -2 keeps the code but takes the new text, and 0 replaces both.
    // The cases share one item, so -1 must run before the text becomes "gal".
    for (const Case& c : {Case{-1, 41, "l"}, Case{-2, 41, "gal"}, Case{0, 0, "gal"}}) {
        EXPECT_TRUE(items.UpdateItem(77, 2.0, c.code, QStringLiteral("gal")));
        EXPECT_EQ(items.FoundItem(77)->ValueUnitCode(), c.expectedCode) << c.code;
        EXPECT_EQ(items.FoundItem(77)->ValueUnitStr(), QString::fromLatin1(c.expectedText)) << c.code;
    }
    EXPECT_FALSE(items.UpdateItem(5, 1.0, 0, QString()));
    // With this switch on, updating a missing number adds it instead of failing.
    items.SetAddNewItemAtUpdate(true);
    EXPECT_TRUE(items.UpdateItem(5, 1.0, 0, QString()));
    EXPECT_EQ(items.Count(), 2);
    items.UplDwnlCheckedAll();
    EXPECT_EQ(items.GetUplDwnlItemCount(), 2);
    items.SelectInvert();
    EXPECT_EQ(items.GetSelectedItemCount(), 2);
}

TEST(PollingXmlTest, AllOrNothingByRecordCount)
{
    TPollingParameterHolder holder;
    TPollingParamItems* list = holder.PollingParameterTable();
    for (int n : {72, 73, 77})
        list->AddNewItem(n, QStringLiteral("P%1").arg(n), n * 0.5, 0, QStringLiteral("m"), 2);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    ASSERT_TRUE(holder.AddParametersToXMLNode(root, QStringLiteral("Polling")));
    EXPECT_EQ(QString::fromLatin1(root.child("Polling").attribute("RecordCount").value()), QStringLiteral("3"));
    TPollingParameterHolder other;
    ASSERT_TRUE(other.GetParametersFromXMLNode(root, nullptr, QStringLiteral("Polling")));
    EXPECT_EQ(other.LastLoadedPNum(), 3);
    // 77 * 0.5 is 38.5, which a float holds exactly.
    EXPECT_EQ(other.PollingParameterTable()->GetValue(77), 38.5f);
    // A value loaded from XML is not marked valid.
    EXPECT_FALSE(other.PollingParameterTable()->FoundItem(77)->ValidValue());
    // Four records are claimed but three exist, so the read fails and the earlier three items
    // stay.
    root.child("Polling").attribute("RecordCount").set_value(4);
    EXPECT_FALSE(other.GetParametersFromXMLNode(root, nullptr, QStringLiteral("Polling")));
    EXPECT_EQ(other.LastLoadedPNum(), -1);
    EXPECT_EQ(other.PollingParameterTable()->Count(), 3);
    root.child("Polling").attribute("RecordCount").set_value(3);
    // The count is right again, but 72 now occurs twice, which also refuses the node.
    root.child("Polling").last_child().attribute("PID").set_value(72);
    EXPECT_FALSE(other.GetParametersFromXMLNode(root, nullptr, QStringLiteral("Polling")));
    TPollingParameterHolder empty;
    pugi::xml_document d2;
    ASSERT_TRUE(empty.AddParametersToXMLNode(d2.append_child("R"), QStringLiteral("P")));
    EXPECT_STREQ(d2.first_child().child("P").attribute("RecordCount").value(), "0");
}

} // namespace
