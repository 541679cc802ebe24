/*
 * Exercises a table of value lists, each list holding a caption, a group number and entries that
 * pair a caption with a value and a code. Most tests fill a table through AddList, act on it, then
 * compare single fields or the flat text from Dump. The first group covers lookups, change notices
 * and copying; the next covers the selected group, whose item list refers to entries of the table
 * itself. The XML tests write a table to a pugixml node, check the exact text, and read it back.
 * They also hold the reader to one rule: a failed read leaves the old table and its selection in
 * place.
 */
#include "core/ValueNameLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

struct Entry {
    const char* caption;
    double value;
    int code;
};

// The returned pointer leads into the entry just added to t, so callers use it only while t and
// that entry exist. Entries are added in the order of the braces, which is why tests can address
// them by position.
TValueNameList* AddList(TValueNameLists& t, const QString& caption, int group, std::initializer_list<Entry> entries)
{
    TValueNameList* list = t.Add()->ValueNameList();
    list->SetCaption(caption);
    list->SetGroupID(group);
    for (const Entry& e : entries) {
        TValueNameListItem* item = list->Add();
        // The captions are decoded as UTF-8, which the round trip with "Ünit µ" depends on.
        item->SetCaption(QString::fromUtf8(e.caption));
        item->SetValue(e.value);
        item->SetCode(e.code);
    }
    return list;
}

std::string ToText(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // Raw format leaves out indentation and line breaks, and the declaration is dropped too, so an
    // expected document can be written as one plain string.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// The caption texts of a table, list by list, as a comparable form.
std::vector<std::string> Dump(const TValueNameLists& t)
{
    std::vector<std::string> out;
    for (int i = 0; i < t.Count(); ++i) {
        const TValueNameList* l = t.GetItem(i)->ValueNameList();
        std::ostringstream s;
        // For one list "Mode" of group 2 with the entry "Off", 0.5, -3, the text is
        // 0|Mode|2|0:Off=0.5#-3. The selected group and the SpecTag marks are not part of it, so
        // tests that care about them check them separately.
        s << t.GetItem(i)->NoIndex() << '|' << l->Caption().toStdString() << '|' << l->GroupID();
        for (int j = 0; j < l->Count(); ++j) {
            const TValueNameListItem* v = l->GetItem(j);
            s << '|' << v->NoIndex() << ':' << v->Caption().toStdString() << '=' << v->Value() << '#' << v->Code();
        }
        out.push_back(s.str());
    }
    return out;
}

TEST(ValueNameListTest, LookupsAndNumbering)
{
    TValueNameLists t(nullptr);
    // The entries are chosen to sit close together: 1 and 1.0000001 show that a value lookup has
    // no tolerance, and "On" and "on" show that a caption lookup respects letter case.
    TValueNameList* l = AddList(t, "Mode", 0, {{"Off", 0, 10}, {"On", 1, 11}, {"Near", 1.0000001, 12}, {"on", 2, 13}});
    for (int i = 0; i < l->Count(); ++i)
        EXPECT_EQ(l->GetItem(i)->NoIndex(), i);
    EXPECT_EQ(l->GetItem(1)->DisplayName(), QStringLiteral("VNItem_1"));
    EXPECT_EQ(t.GetItem(0)->DisplayName(), QStringLiteral("VNLS_Item0"));

    EXPECT_EQ(l->GetItemByValue(1.0), l->GetItem(1));
    EXPECT_EQ(l->GetItemByValue(1.0000001), l->GetItem(2));
    // NaN compares unequal to every number and to itself, so a lookup by equality finds nothing
    // for it.
    EXPECT_EQ(l->GetItemByValue(std::nan("")), nullptr);
    EXPECT_EQ(l->GetItemByValue(5), nullptr);
    EXPECT_EQ(l->GetItemByCaption(QStringLiteral("on")), l->GetItem(3)) << "letter case counts";
    EXPECT_EQ(l->GetItemByCaption(QStringLiteral("ON")), nullptr);
    EXPECT_EQ(l->GetItemByCodeValue(12), l->GetItem(2));
    EXPECT_EQ(l->GetItemByCodeValue(99), nullptr);

    // The entry that held 1.0000001 now holds NaN, so the lookup meets NaN on both sides of the
    // comparison and must still return null.
    l->GetItem(2)->SetValue(std::nan(""));
    EXPECT_EQ(l->GetItemByValue(std::nan("")), nullptr) << "a NaN entry matches nothing either";
}

TEST(ValueNameListTest, ChangeNotices)
{
    TValueNameLists t(nullptr);
    TValueNameList* l = AddList(t, "Mode", 1, {{"Off", 0, 0}});
    int listNotices = 0, tableNotices = 0;
    // The callbacks are set only after AddList has filled the list, so the counters start at 0 and
    // see nothing of the setup.
    l->OnChanged = [&](TObject*) { ++listNotices; };
    t.OnChanged = [&](TObject*) { ++tableNotices; };
    TValueNameListItem* item = l->GetItem(0);

    // These calls repeat what the entry and the list already hold: caption "Off", list caption
    // "Mode", group 1 and value 0. SetSpecTag does change something, yet it is silent as well.
    item->SetCaption(QStringLiteral("Off"));
    l->SetCaption(QStringLiteral("Mode"));
    l->SetGroupID(1);
    item->SetValue(0);
    item->SetSpecTag(true);
    EXPECT_EQ(listNotices, 0) << "same values and the mark announce nothing";
    EXPECT_TRUE(item->SpecTag());

    item->SetCaption(QStringLiteral("Aus"));
    EXPECT_EQ(listNotices, 1);
    EXPECT_EQ(tableNotices, 1) << "a list entry's change reaches the table";

    // The count goes from 1 to 3: the first call replaces 0 with NaN, and the second counts too
    // because NaN differs even from the NaN already stored.
    item->SetValue(std::nan(""));
    item->SetValue(std::nan(""));
    EXPECT_EQ(listNotices, 3) << "NaN always counts as a change";

    l->BeginUpdate();
    // The notice has to arrive before EndUpdate, so the count is checked between the two calls: 3
    // becomes 4.
    item->SetCode(5);
    EXPECT_EQ(listNotices, 4) << "announced at once, also inside a bracket";
    l->EndUpdate();

    l->SetAllItemSpecTagValueTo(false);
    EXPECT_FALSE(item->SpecTag());
}

TEST(ValueNameListTest, AssignCopiesCaptionGroupAndEntries)
{
    TValueNameLists t(nullptr);
    TValueNameList* a = AddList(t, "A", 3, {{"x", 1.5, 7}, {"y", -2, 8}});
    // The target starts with one entry of its own. The later count of 2 rather than 3 shows that
    // Assign replaces entries instead of appending them.
    TValueNameList* b = AddList(t, "B", 4, {{"z", 9, 9}});
    a->GetItem(1)->SetSpecTag(true);
    ASSERT_TRUE(b->Assign(a));
    EXPECT_EQ(b->Caption(), QStringLiteral("A"));
    EXPECT_EQ(b->GroupID(), 3);
    ASSERT_EQ(b->Count(), 2);
    EXPECT_EQ(b->GetItem(1)->Caption(), QStringLiteral("y"));
    EXPECT_EQ(b->GetItem(1)->Value(), -2);
    EXPECT_EQ(b->GetItem(1)->Code(), 8);
    EXPECT_TRUE(b->GetItem(1)->SpecTag());
    EXPECT_EQ(b->GetItem(1)->NoIndex(), 1);
}

TEST(ValueNameListsTest, SelectedGroup)
{
    TValueNameLists t(nullptr);
    AddList(t, "g0", 0, {});
    AddList(t, "g1a", 1, {});
    AddList(t, "g1b", 1, {});
    // Two lists have group 1; the lookup returns the one that stands first in the table.
    EXPECT_EQ(t.GetValueNameListByGroupID(1), t.GetItem(1)->ValueNameList());
    EXPECT_EQ(t.GetValueNameListByGroupID(7), nullptr);

    ASSERT_EQ(t.SelectedGroupListsItems()->Count(), 1) << "group 0 is selected from the start";
    EXPECT_EQ(t.SelectedGroupListsItems()->GetItem(0), t.GetItem(0));
    // An index past the end gives null, not an error.
    EXPECT_EQ(t.SelectedGroupListsItems()->GetItem(5), nullptr);

    t.SetSelectedGroupID(1);
    TSelectedGroupsListsItems* sel = t.SelectedGroupListsItems();
    ASSERT_EQ(sel->Count(), 2);
    EXPECT_EQ(sel->GetItem(0), t.GetItem(1));
    EXPECT_EQ(sel->GetItem(1), t.GetItem(2));

    // No list has group -1, so the selection becomes empty. Going back to group 1 must give 2
    // again, which shows that nothing is left over from the earlier selection.
    t.SetSelectedGroupID(-1);
    EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 0);
    t.SetSelectedGroupID(1);
    EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 2);

    // The group is not selected again after the new list is added; asking for the items is enough
    // to get all three.
    AddList(t, "g1c", 1, {});
    EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 3) << "an added list of the group is included";

    // Deleting a referenced entry leaves no dangling reference, even before a rebuild.
    TValueNameListsItem* first = t.GetItem(1);
    // Puts a reference in by hand, so the check below also covers one that did not come from
    // selecting a group.
    sel->Insert(0, first);
    ASSERT_EQ(sel->GetItem(0), first);
    t.Delete(1);
    // Looks through sel directly, because another call to SelectedGroupListsItems() could rebuild
    // the items and hide a reference left behind.
    for (int i = 0; i < sel->Count(); ++i)
        EXPECT_NE(sel->GetItem(i), first);
    // Of the three lists in group 1, "g1b" and "g1c" remain.
    EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 2);
}

TEST(ValueNameListsTest, AddFromOtherAndAssign)
{
    TValueNameLists t(nullptr);
    EXPECT_EQ(t.AddFromOtherValueNameList(nullptr), nullptr);
    TValueNameLists src(nullptr);
    AddList(src, "S", 2, {{"a", 1, 1}});
    AddList(src, "T", 3, {{"b", 2, 2}});
    // Group 3 belongs to the second list of src, so the selection copied by Assign differs from
    // the initial group 0 and from the first entry.
    src.SetSelectedGroupID(3);
    TValueNameListsItem* added = t.AddFromOtherValueNameList(src.GetItem(0)->ValueNameList());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ValueNameList()->Caption(), QStringLiteral("S"));
    EXPECT_EQ(added->ValueNameList()->GetItem(0)->Caption(), QStringLiteral("a"));

    // t already holds the copy of "S" added above. Equal dumps therefore also prove that Assign
    // discards the previous content.
    ASSERT_TRUE(t.Assign(&src));
    EXPECT_EQ(Dump(t), Dump(src));
    EXPECT_EQ(t.SelectedGroupID(), 3);
    ASSERT_EQ(t.SelectedGroupListsItems()->Count(), 1);
    EXPECT_EQ(t.SelectedGroupListsItems()->GetItem(0), t.GetItem(1)) << "refers to our own entry";
}

TEST(ValueNameListsXmlTest, EmptyTableForm)
{
    TValueNameLists t(nullptr);
    pugi::xml_document doc;
    // An empty node handle gives nowhere to write, and the call reports that by returning false.
    EXPECT_FALSE(t.AddValueNameListsToXMLNode(pugi::xml_node()));
    ASSERT_TRUE(t.AddValueNameListsToXMLNode(doc.append_child("ValueNameListsTable")));
    EXPECT_EQ(ToText(doc), "<ValueNameListsTable SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"0\"/></ValueNameListsTable>");
    TValueNameLists back(nullptr);
    // Gives the reading table a list beforehand, so a count of 0 proves that a successful read
    // replaces the content even when the document holds no lists.
    AddList(back, "old", 0, {});
    ASSERT_TRUE(back.GetValueNameListsFromXMLNode(doc.child("ValueNameListsTable")));
    EXPECT_EQ(back.Count(), 0);
}

TEST(ValueNameListsXmlTest, WrittenForm)
{
    TValueNameLists t(nullptr);
    AddList(t, "Mode", 2, {{"Off", 0.5, -3}});
    t.SetSelectedGroupID(2);
    pugi::xml_document doc;
    ASSERT_TRUE(t.AddValueNameListsToXMLNode(doc.append_child("V")));
    // Pins element names, attribute names and attribute order, since the comparison is by text. A
    // change here means that the stored form has changed.
    EXPECT_EQ(ToText(doc),
              "<V SelectedGroupID=\"2\"><VNLTableItems ItemsCount=\"1\"><Item ID=\"0\" NoIndex=\"0\">"
              "<ValueNameList Caption=\"Mode\" GroupID=\"2\"><VNLItems ItemsCount=\"1\">"
              "<Item ID=\"0\" NoIndex=\"0\" Caption=\"Off\" Value=\"0.5\" Code=\"-3\"/>"
              "</VNLItems></ValueNameList></Item></VNLTableItems></V>");
}

TEST(ValueNameListsXmlTest, RoundTrip)
{
    TValueNameLists t(nullptr);
    // Covers a caption outside ASCII, a small negative value and both ends of the int range. The
    // lowest int is written as a subtraction because 2147483648 alone does not fit an int.
    AddList(t, "Mode", 1, {{"Off", 0, 0}, {"On", 1, 1}, {"Ünit µ", -1.25e-7, -2147483647 - 1}});
    AddList(t, "", 4, {});
    AddList(t, "Tiny", 1, {{"pi", 3.14159265358979, 2147483647}});
    // Position 2 gets number 17, so the comparison fails if the reader numbers entries by position
    // instead of taking NoIndex from the document.
    t.GetItem(2)->SetNoIndex(17);
    t.SetSelectedGroupID(1);
    pugi::xml_document doc;
    ASSERT_TRUE(t.AddValueNameListsToXMLNode(doc.append_child("ValueNameListsTable")));

    TValueNameLists back(nullptr);
    ASSERT_TRUE(back.GetValueNameListsFromXMLNode(doc.child("ValueNameListsTable")));
    EXPECT_EQ(Dump(back), Dump(t));
    EXPECT_EQ(back.SelectedGroupID(), 1);
    EXPECT_EQ(back.SelectedGroupListsItems()->Count(), 2);
}

// Each case damages one spot of a good document; the read must fail and keep the table.
TEST(ValueNameListsXmlTest, MalformedLeavesTableAsItWas)
{
    struct Case {
        const char* name;
        const char* xml;
    };
    // The number cases differ in kind: text that is no number, a fraction where a whole number is
    // needed, and 4294967296, which is 2 to the power 32 and exceeds an int. Some faults sit deep
    // inside a list, so the reader has already accepted outer elements when it meets them.
    const Case cases[] = {
        {"no table element", "<V SelectedGroupID=\"0\"/>"},
        {"selected group not a number", "<V SelectedGroupID=\"x\"><VNLTableItems ItemsCount=\"0\"/></V>"},
        {"selected group missing", "<V><VNLTableItems ItemsCount=\"0\"/></V>"},
        {"ItemsCount not a number", "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"two\"/></V>"},
        {"entry NoIndex missing", "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"1\"><Item/></VNLTableItems></V>"},
        {"GroupID not a number",
         "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"1\"><Item NoIndex=\"0\">"
         "<ValueNameList Caption=\"c\" GroupID=\"1.5\"/></Item></VNLTableItems></V>"},
        {"list ItemsCount missing",
         "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"1\"><Item NoIndex=\"0\">"
         "<ValueNameList Caption=\"c\" GroupID=\"1\"><VNLItems/></ValueNameList></Item></VNLTableItems></V>"},
        {"Value does not convert",
         "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"1\"><Item NoIndex=\"0\">"
         "<ValueNameList Caption=\"c\" GroupID=\"1\"><VNLItems ItemsCount=\"1\">"
         "<Item NoIndex=\"0\" Caption=\"a\" Value=\"1,2,3\" Code=\"0\"/></VNLItems></ValueNameList></Item></VNLTableItems></V>"},
        {"Code out of range",
         "<V SelectedGroupID=\"0\"><VNLTableItems ItemsCount=\"1\"><Item NoIndex=\"0\">"
         "<ValueNameList Caption=\"c\" GroupID=\"1\"><VNLItems ItemsCount=\"1\">"
         "<Item NoIndex=\"0\" Caption=\"a\" Value=\"1\" Code=\"4294967296\"/></VNLItems></ValueNameList></Item></VNLTableItems></V>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TValueNameLists t(nullptr);
        // Group 5 differs from the group 0 named in most of the documents, so a selection taken
        // over before the failure would show.
        AddList(t, "keep", 5, {{"k", 1, 1}});
        t.SetSelectedGroupID(5);
        const auto before = Dump(t);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_FALSE(t.GetValueNameListsFromXMLNode(doc.first_child()));
        EXPECT_EQ(Dump(t), before);
        EXPECT_EQ(t.SelectedGroupID(), 5);
        EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 1);
    }
    TValueNameLists t(nullptr);
    EXPECT_FALSE(t.GetValueNameListsFromXMLNode(pugi::xml_node()));
}

// Together with the malformed cases this draws the line: ItemsCount has to be present and a
// number, but its value neither limits nor checks the children. Here 9 is announced for three
// entries and 0 for one.
TEST(ValueNameListsXmlTest, ReaderToleratesWhatItDoesNotRely)
{
    // Children of any name count; "ID" and the counts are not relied on; a list
    // without entries or without a list element is kept.
    const char* xml = "<V SelectedGroupID=\"1\"><VNLTableItems ItemsCount=\"9\">"
                      "<Other NoIndex=\"4\"/>"
                      "<Item ID=\"junk\" NoIndex=\"2\"><ValueNameList GroupID=\"1\"/></Item>"
                      "<Item NoIndex=\"3\"><ValueNameList Caption=\"c\" GroupID=\"1\"><VNLItems ItemsCount=\"0\">"
                      "<Item NoIndex=\"0\" Caption=\"a\" Value=\" 2.5 \" Code=\"7\"/></VNLItems></ValueNameList></Item>"
                      "</VNLTableItems></V>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    TValueNameLists t(nullptr);
    ASSERT_TRUE(t.GetValueNameListsFromXMLNode(doc.first_child()));
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t.GetItem(0)->NoIndex(), 4);
    // The entry has no list element, so its list keeps group 0 and stays outside the selection.
    EXPECT_EQ(t.GetItem(0)->ValueNameList()->GroupID(), 0);
    EXPECT_EQ(t.GetItem(1)->ValueNameList()->Caption(), QString());
    ASSERT_EQ(t.GetItem(2)->ValueNameList()->Count(), 1);
    // Spaces around the number are accepted.
    EXPECT_EQ(t.GetItem(2)->ValueNameList()->GetItem(0)->Value(), 2.5);
    // The second and third entries have group 1; the first stayed at group 0.
    EXPECT_EQ(t.SelectedGroupListsItems()->Count(), 2);
}

} // namespace
