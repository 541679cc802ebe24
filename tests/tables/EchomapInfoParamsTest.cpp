/*
 * Exercises a table of echo map parameters on three levels: the holder, its list, and the entries
 * in the list. The fixture gives each test a fresh table of 13 default entries, 12 of them in use,
 * which is why counts and positions can be written as plain numbers. A change on an entry is
 * reported to links registered on that entry and, through the list, to the list's links and then
 * its own handlers. Links are locals of a test while the table belongs to the fixture and lives
 * longer, so a link is unregistered before the test ends unless the entry it watches has been
 * deleted.
 */
#include "tables/EchomapInfoParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Members are initialised in the order they are declared, and list and entry are fetched from
// params, so params has to stay first. entry points at position 0, parameter number 4, and dangles
// once that position is deleted.
struct InfoParamsFixture : ::testing::Test {
    TEchoMapInfoParameters params;
    TEchoMapInfoParamItems* list = params.EchoMapInfoParameters();
    TEchoMapInfoParamItem* entry = params.Entry(0);
};

TEST_F(InfoParamsFixture, SecurityAccessLevelMapsTheAccessBits)
{
    struct Case {
        uint16_t word;
        TParamAccessLevels set;
    };
    // Bit 15 of the word stands for read access and bit 14 for write access, while the low byte
    // goes into the set unchanged. So 0x8001 becomes 0x0001 plus the read bit, and 0x4080 becomes
    // 0x0080 plus the write bit.
    const TParamAccessLevels read = AccessLevelBit(paLev_AllUserReadAccess);
    const TParamAccessLevels write = AccessLevelBit(paLev_AllUserWriteAccess);
    const Case cases[] = {
        { 0xC0FF, TParamAccessLevels(0x00FF | read | write) },
        { 0x8001, TParamAccessLevels(0x0001 | read) },
        { 0x4080, TParamAccessLevels(0x0080 | write) },
        { 0x0000, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        entry->SetSecurityLevel(c.word);
        EXPECT_EQ(entry->SecurityAccessLevel(), c.set);
        entry->SetSecurityLevel(0x1234); // unused bits 8-13 survive the set form
        entry->SetSecurityAccessLevel(c.set);
        // Of 0x1234 only the 0x1200 part stays; the low byte and the two access bits are replaced
        // from the set. For the row 0x8001 the result is 0x9201.
        EXPECT_EQ(entry->SecurityLevel(), uint16_t(c.word | 0x1200));
    }
}

TEST_F(InfoParamsFixture, ReadOnlyAndWriteOnlyMakeTheirTestTrue)
{
    struct Case {
        uint16_t word;
        bool readOnly;
        bool writeOnly;
        uint16_t expected;
    };
    const Case cases[] = {
        { 0xC0FF, true, false, 0x80FF },  // read-only drops write access
        { 0x80FF, false, false, 0xC0FF }, // leaving it restores write access
        { 0xC0FF, false, true, 0x40FF },
        { 0x40FF, false, false, 0xC0FF },
        { 0x40FF, true, false, 0x80FF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        entry->SetSecurityLevel(c.word);
        // A setter gets false only when the entry is in that state at the moment. The row 0x80FF
        // starts read-only, so SetReadOnly(false) runs and puts 0x4000 back.
        if (c.readOnly || entry->IsReadOnly())
            entry->SetReadOnly(c.readOnly);
        // This test sees the word as the step above left it. In the last row 0x40FF starts
        // write-only, but SetReadOnly(true) has already turned it into 0x80FF, so SetWriteOnly is
        // not called.
        if (c.writeOnly || entry->IsWriteOnly())
            entry->SetWriteOnly(c.writeOnly);
        EXPECT_EQ(entry->SecurityLevel(), c.expected);
        EXPECT_EQ(entry->IsReadOnly(), c.readOnly);
        EXPECT_EQ(entry->IsWriteOnly(), c.writeOnly);
    }
}

TEST_F(InfoParamsFixture, UnboundWritesStayOnTheEntry)
{
    int changes = 0;
    TEchomapInfoParamItemEventLink link;
    link.OnChanged = [&](TObject*) { ++changes; };
    entry->RegisterLink(&link);
    entry->SetValueUnit(QStringLiteral("m"));
    entry->SetValueUnit(QStringLiteral("m"));
    entry->SetValueUnitCode(45);
    entry->SetCaption(QStringLiteral("Range"));
    entry->SetValueChanged(true);
    // Five writes give four notices, because the second "m" equals the value already stored.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(entry->ValueUnit(), QStringLiteral("m"));
    EXPECT_EQ(entry->ValueUnitCode(), 45);
    EXPECT_EQ(entry->Caption(), QStringLiteral("Range"));
    EXPECT_TRUE(entry->ValueChanged());
    entry->UnRegisterLink(&link);
}

TEST_F(InfoParamsFixture, InsertNewPlacesTheEntryAndKeepsTheDuplicateRule)
{
    // The index comes first and the parameter number second; the segment given last is part of the
    // entry's identity.
    TEchoMapInfoParamItem* added =
        list->InsertNew(1, 40, 0x8001, 3, QStringLiteral("Extra"), nullptr, true, pdst_DigitB);
    ASSERT_TRUE(added);
    EXPECT_EQ(list->GetItem(1), added);
    // The 13 default entries plus the new one.
    EXPECT_EQ(list->Count(), 14);
    // The short name is put together from the number and the segment: 40 with digit B gives P40_B.
    EXPECT_EQ(added->ShortName(), QStringLiteral("P40_B"));
    EXPECT_EQ(added->GroupID(), 3);
    EXPECT_EQ(added->SecurityLevel(), 0x8001);
    // Number and segment together must be unique. The pair 40 and B is taken, so nothing is
    // inserted, even though index, level and group all differ from the first call.
    EXPECT_EQ(list->InsertNew(0, 40, 0xC0FF, 1, QString(), nullptr, true, pdst_DigitB), nullptr);
    // An index past the end appends.
    TEchoMapInfoParamItem* appended = list->InsertNew(99, 41, 0xC0FF, 1, QString(), nullptr, true);
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended, list->LastItem());
}

TEST_F(InfoParamsFixture, SelectionReachesTheListOnceAndBulkFormsCoverUnusedEntries)
{
    std::vector<TEchoMapInfoParamItem*> viaLink, viaEvent;
    TEchoMapInfoParamItemsEventLink link;
    link.OnItemSelected = [&](TObject*, TEchoMapInfoParamItem* item) { viaLink.push_back(item); };
    list->RegisterLink(&link);
    list->OnItemSelected = [&](TObject*, TEchoMapInfoParamItem* item) { viaEvent.push_back(item); };
    entry->SetSelected(true);
    entry->SetSelected(true);
    // The second SetSelected(true) changes nothing and must not be reported, so each path holds
    // the entry exactly once.
    EXPECT_EQ(viaLink, std::vector<TEchoMapInfoParamItem*>{ entry });
    EXPECT_EQ(viaEvent, viaLink);

    auto selected = [&] {
        int n = 0;
        for (int i = 0; i < list->Count(); ++i)
            n += list->GetItem(i)->Selected() ? 1 : 0;
        return n;
    };
    // One of 13 entries was selected, so inverting leaves the other 12.
    list->SelectInvert();
    EXPECT_EQ(selected(), 12);
    EXPECT_TRUE(params.SoundVelocity()->Selected()); // unused entries take part
    list->SelectAll();
    EXPECT_EQ(selected(), 13);
    list->DeSelectAll();
    EXPECT_EQ(selected(), 0);
    list->UnRegisterLink(&link);

    // Positions 3 and 5 hold the numbers 10 and 29.
    params.Entry(3)->SetSelected(true);
    params.Entry(5)->SetSelected(true);
    // Removing position 3 shifts number 29 from 5 to 4, so a forward walk that kept counting
    // without allowing for the shift would handle the wrong entry.
    list->DelAllSelectedItems();
    EXPECT_EQ(list->Count(), 11);
    // The count alone could hide a wrong choice; looking up the numbers shows that the marked
    // entries are the ones that went.
    EXPECT_EQ(list->FindItemByParamNumberID(10), nullptr);
    EXPECT_EQ(list->FindItemByParamNumberID(29), nullptr);
}

TEST_F(InfoParamsFixture, DownloadBulkFormsSkipUnusedEntries)
{
    int listChanges = 0;
    params.OnChanged = [&](TObject*) { ++listChanges; };
    // The argument narrows the call to a part of the list: 2 reaches six of the twelve used
    // entries, Entry(6) among them but not Entry(0).
    list->DwnlUplCheckedAll(2);
    EXPECT_EQ(list->GetDwnlUplCheckedItemCount(), 6);
    EXPECT_EQ(listChanges, 1); // one bracket, one notice
    // Inverting swaps six checked entries for the other six, so the count stays at 6 and only the
    // checks on single entries show that something happened.
    list->DwnlUplCheckedInvert();
    EXPECT_EQ(list->GetDwnlUplCheckedItemCount(), 6);
    EXPECT_TRUE(params.Entry(0)->UplDwnChecked());
    EXPECT_FALSE(params.Entry(6)->UplDwnChecked());
    // Without an argument the call covers every used entry, which is 12; SoundVelocity is the
    // unused thirteenth.
    list->DwnlUplCheckedAll();
    EXPECT_EQ(list->GetDwnlUplCheckedItemCount(), 12);
    EXPECT_FALSE(params.SoundVelocity()->UplDwnChecked());
    list->DwnlUplUnCheckedAll();
    EXPECT_EQ(list->GetDwnlUplCheckedItemCount(), 0);

    list->SetAllSelectedToDownloadStateTo(1, true);
    EXPECT_EQ(list->GetSelectedToDownloadItemCount(), 6);
    params.SoundVelocity()->SetSelectedToDownload(true);
    EXPECT_EQ(list->GetSelectedToDownloadItemCount(), 6); // counted only when used
    // Here -1 means no narrowing, so the count drops from 6 to 0.
    list->SetAllSelectedToDownloadStateTo(-1, false);
    EXPECT_EQ(list->GetSelectedToDownloadItemCount(), 0);

    list->CheckedAll(1);
    // Checking one half and then inverting leaves the other half checked, again six.
    list->CheckedInvert();
    EXPECT_EQ(list->GetCheckedItemCount(), 6);
    // The lookup goes by parameter number, not by position: 31 belongs to SoundVelocity at the end
    // of the list, while 999 matches no entry and gives false.
    EXPECT_TRUE(list->SetUsedOnState(31, true));
    EXPECT_FALSE(list->SetUsedOnState(999, true));
    EXPECT_TRUE(list->SetAndChangeCaptionValue(70, QStringLiteral("Echoes")));
    EXPECT_EQ(params.Entry(6)->Caption(), QStringLiteral("Echoes"));
}

TEST_F(InfoParamsFixture, UserLevelChangesReachLinksAndEvent)
{
    int viaLink = 0, viaEvent = 0;
    TEchoMapInfoParamItemsEventLink link;
    // The change is made on the holder, but links registered on the list are told with the list as
    // sender.
    link.OnUserSecurityLevelChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        ++viaLink;
    };
    list->RegisterLink(&link);
    params.OnUserSecurityLevelChanged = [&](TObject*) { ++viaEvent; };

    params.SetActualUserSecurityLevel(0xC0FF); // not a special user: refused
    EXPECT_EQ(params.ActualUserSecurityLevel(), 0xC003);
    // Choosing this user type also sets the level that goes with it.
    params.SetActualUserTypeAccessLevel(uALev_CalUser);
    EXPECT_EQ(params.ActualUserSecurityLevel(), 0xC030);
    // Switching to the special type keeps the level at 0xC030; what changes is that a level may
    // now be set freely, so 0xC0FF, refused above, is accepted below.
    params.SetActualUserTypeAccessLevel(uALev_Special);
    EXPECT_EQ(params.ActualUserSecurityLevel(), 0xC030);
    params.SetActualUserSecurityLevel(0xC0FF);
    EXPECT_EQ(params.ActualUserSecurityLevel(), 0xC0FF);
    params.SetCheckOnUserSecurityLevel(true);
    params.SetCheckOnUserSecurityLevel(true);
    EXPECT_TRUE(params.CheckOnUserSecurityLevel());
    // Six calls were made. Four fits one notice for each call that changes something: the two type
    // switches, the accepted level and the first setting of the check flag.
    EXPECT_EQ(viaLink, 4);
    EXPECT_EQ(viaEvent, 4);

    int enabled = 0;
    link.OnEnabledStateChanged = [&](TObject*) { ++enabled; };
    list->SetEnabled(false);
    // The repeated false is no change and adds no notice.
    list->SetEnabled(false);
    EXPECT_EQ(enabled, 1);
    list->UnRegisterLink(&link);
}

TEST_F(InfoParamsFixture, ListNoticesReachLinksBeforeTheOwnHandlers)
{
    // Links and own handlers write to one shared log, since separate counters could not show who
    // was told first.
    std::vector<std::string> calls;
    // The label is captured by value because the parameter is gone once record has returned the
    // handler; calls outlives the handlers' use and is captured by reference. A null item is
    // logged as -1.
    auto record = [&](const char* what) { return [&calls, what](TObject*, TEchoMapInfoParamItem* item) {
        calls.push_back(std::string(what) + ":" + std::to_string(item ? item->ItemNumberID() : -1));
    }; };
    auto recordList = [&](const char* what) { return [&calls, what](TObject*) { calls.push_back(what); }; };
    TEchoMapInfoParamItemsEventLink link;
    link.OnItemAdd = record("link add");
    link.OnItemDel = record("link del");
    link.OnItemChanged = record("link changed");
    link.OnChanged = recordList("link list changed");
    link.OnBeginUpdate = recordList("link begin");
    link.OnEndUpdate = recordList("link end");
    list->RegisterLink(&link);
    list->OnItemAdd = record("add");
    list->OnItemDel = record("del");
    list->OnItemChanged = record("changed");
    list->OnBeginUpdate = recordList("begin");
    list->OnEndUpdate = recordList("end");

    entry->SetChecked(true);
    const std::vector<std::string> changed { "link changed:4", "changed:4", "link list changed" };
    // Only the first three calls are compared, as more may follow. Taking the minimum with the
    // size keeps the range valid when fewer arrive, so that case ends as a failed comparison
    // instead of a read past the end.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + std::min<size_t>(3, calls.size())), changed);

    calls.clear();
    list->BeginUpdate();
    TEchoMapInfoParamItem* added = list->AddNew(40, pdst_NotSegmented, 0xC0FF, 2, QStringLiteral("Extra"), nullptr, true);
    ASSERT_TRUE(added);
    list->DelItem(added->Index());
    list->EndUpdate();
    // The checks below index into the log from both ends, so a short log has to stop the test
    // here.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls.front(), "link begin");
    EXPECT_EQ(calls[1], "begin");
    EXPECT_EQ(calls[2], "link add:-1"); // announced before the entry is filled
    EXPECT_EQ(calls[3], "add:-1");
    // The first deletion notice from the link is located by search, as the filling of the entry
    // may log further calls before it; the own handler must come directly after it.
    const auto del = std::find(calls.begin(), calls.end(), "link del:40");
    ASSERT_NE(del, calls.end());
    EXPECT_EQ(*(del + 1), "del:40");
    // Nothing reaches the list's change notice inside the bracket; one notice at its end.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "link list changed"), 1);
    // The list change counted above comes before these two: the end of the bracket is the last
    // thing reported, again to the link first.
    EXPECT_EQ(calls[calls.size() - 2], "link end");
    EXPECT_EQ(calls.back(), "end");
    list->UnRegisterLink(&link);
}

TEST_F(InfoParamsFixture, EntryNoticesReachItsLinks)
{
    int valid = 0, begin = 0, end = 0, destroyed = 0;
    TEchomapInfoParamItemEventLink link;
    link.OnValidChanged = [&](TObject*) { ++valid; };
    link.OnBeginUpdate = [&](TObject*) { ++begin; };
    link.OnEndUpdate = [&](TObject*) { ++end; };
    // A notice from any other sender adds 100, so a final value of 1 proves one notice and the
    // right sender in one number.
    link.OnBeforeDestroy = [&](TObject* sender) { destroyed += sender == entry ? 1 : 100; };
    entry->RegisterLink(&link);
    entry->SetValueValid(true);
    entry->SetValueValid(true); // unbound and unchanged: nothing
    // Brackets nest: only the outermost begin and the matching last end are reported, so two pairs
    // give one notice each.
    entry->BeginUpdate();
    entry->BeginUpdate();
    entry->EndUpdate();
    entry->EndUpdate();
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(begin, 1);
    EXPECT_EQ(end, 1);
    // Position 0 is entry itself. The link hears of it before the object goes; afterwards entry
    // must not be used, not even to unregister the link.
    list->DelItem(0);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(InfoParamsFixture, NamedEntriesAddressTheDefaultPositions)
{
    struct Case {
        // A pointer to a const member function, so one loop can call every named getter on params.
        TEchoMapInfoParamItem* (TEchoMapInfoParameters::*get)() const;
        int number;
    };
    const Case cases[] = {
        { &TEchoMapInfoParameters::MaxDistance, 4 }, { &TEchoMapInfoParameters::BlockingValue1, 5 },
        { &TEchoMapInfoParameters::BlockingValue2, 6 }, { &TEchoMapInfoParameters::Assigned4mAValue, 10 },
        { &TEchoMapInfoParameters::Assigned20mAValue, 11 }, { &TEchoMapInfoParameters::TresholdValue, 29 },
        { &TEchoMapInfoParameters::EchoNumber, 70 }, { &TEchoMapInfoParameters::MeasureWindowPlace, 71 },
        { &TEchoMapInfoParameters::EchoSizeInWindow, 72 }, { &TEchoMapInfoParameters::EchoPlaceInWindow, 73 },
        { &TEchoMapInfoParameters::SignalNosieRatio, 74 }, { &TEchoMapInfoParameters::BlockingValueP75, 75 },
        { &TEchoMapInfoParameters::SoundVelocity, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // A missing entry has to stop the test here, before the next line reads its number.
        ASSERT_TRUE((params.*c.get)());
        EXPECT_EQ((params.*c.get)()->ItemNumberID(), c.number);
    }
    // Writing one copies the given entry into the one at that place.
    TEchoMapInfoParameters other;
    other.EchoNumber()->SetValue(3.0);
    other.EchoNumber()->SetCaption(QStringLiteral("Echoes"));
    // The values are copied into the entry already in place; the pointer check below shows that
    // the two tables do not end up sharing one.
    params.SetEchoNumber(other.EchoNumber());
    EXPECT_EQ(params.EchoNumber()->Value(), 3.0);
    EXPECT_EQ(params.EchoNumber()->Caption(), QStringLiteral("Echoes"));
    EXPECT_NE(params.EchoNumber(), other.EchoNumber());
    params.SetMaxDistance(nullptr); // nothing to copy
    EXPECT_EQ(params.MaxDistance()->ItemNumberID(), 4);

    // The switch on the holder is passed on to the list.
    params.SetEnabled(false);
    EXPECT_FALSE(params.Enabled());
    EXPECT_FALSE(list->Enabled());
}

} // namespace
