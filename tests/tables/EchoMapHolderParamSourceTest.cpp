/*
 * Checks that an info entry of an echo map and a parameter holder's item act as one value while
 * bound, through a source object placed between them. Given a source, the parameter set looks up
 * the item by the entry's parameter number; reads and writes of the entry then reach that item,
 * and without one the entry falls back on its own fields. The tests change values from both sides,
 * reload the holder, copy the set, and end holder, source and copies in different orders, checking
 * bindings and listener counts after each step.
 */
#include "tables/EchoMapHolderParamSource.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <gtest/gtest.h>

namespace {

struct EchoSeamFixture : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use entry
        // without a null check of their own.
        ASSERT_GT(holder.LoadBuiltInModel(QStringLiteral("P350")), 0);
        params.SetParameterHolder(&source);
        // Entry 4 (the distance) is one of the default entries.
        entry = params.EchoMapInfoParameters()->FindItemByParamNumberID(4);
        ASSERT_TRUE(entry);
        params.ReBind(entry);
    }
    // Destruction runs in reverse order: params goes while its source still lives, and the source
    // while its holder does. entry points into params' list and is not deleted here.
    TParameterHolderV3 holder;
    TEchoMapHolderParamSource source{&holder};
    TEchoMapInfoParameters params;
    TEchoMapInfoParamItem* entry = nullptr;
};

TEST_F(EchoSeamFixture, EntryFollowsTheHoldersItem)
{
    // The values written below (12.25, 3.5) are exact in binary, so comparing doubles for equality
    // holds.
    ASSERT_TRUE(entry->ParamItem());
    EXPECT_EQ(entry->Caption(), QStringLiteral("Maximum measuring distance"));
    EXPECT_EQ(entry->ValueUnitCode(), 45);
    holder.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 12.25);
    EXPECT_EQ(entry->Value(), 12.25);
    entry->SetValue(3.5);
    EXPECT_EQ(holder.Parameters()->GetItemByParamNumberIDFloatType(4)->Value(), 3.5);
}

TEST_F(EchoSeamFixture, ReloadRebindsToTheNewItems)
{
    QByteArray bytes;
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    other.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 21.0);
    other.SaveToStream(&bytes);
    // The load replaces the holder's items, and no ReBind follows it here: the entry has to reach
    // the new item 4 by itself and show the 21.0 saved from the other holder.
    ASSERT_GT(holder.LoadFromStream(&bytes), 0);
    ASSERT_TRUE(entry->ParamItem());
    EXPECT_EQ(entry->Value(), 21.0);
    // A parameter the model lacks leaves the entry on its own value.
    TEchoMapInfoParamItem* own = params.EchoMapInfoParameters()->AddNew(9999, pdst_NotSegmented, 0xC0FF, 1,
                                                                         QStringLiteral("own"), nullptr, true);
    params.ReBind(own);
    EXPECT_EQ(own->ParamItem(), nullptr);
    EXPECT_EQ(own->Caption(), QStringLiteral("own"));
}

TEST(EchoSeamTest, HolderGoingAwayUnbinds)
{
    // On the heap so that the holder can end before the source and the parameter set that refer to
    // it.
    auto holder = std::make_unique<TParameterHolderV3>();
    ASSERT_GT(holder->LoadBuiltInModel(QStringLiteral("KR610")), 0);
    TEchoMapHolderParamSource source(holder.get());
    TEchoMapInfoParameters params;
    params.SetParameterHolder(&source);
    TEchoMapInfoParamItem* entry =
        params.EchoMapInfoParameters()->AddNew(7, pdst_NotSegmented, 0xC0FF, 1, QStringLiteral("factor"), nullptr, true);
    params.ReBind(entry);
    ASSERT_TRUE(entry->ParamItem());
    holder.reset();
    // The source object is still alive at this point, yet the set must let go of it too, since it
    // no longer has a holder behind it.
    EXPECT_EQ(entry->ParamItem(), nullptr);
    EXPECT_EQ(params.ParameterHolder(), nullptr);
    EXPECT_EQ(entry->Caption(), QStringLiteral("factor"));
}

} // namespace

namespace {

TEST_F(EchoSeamFixture, BoundWritesReachTheHoldersItem)
{
    // Fetched from the holder directly, so the checks see what really arrived there and not what
    // the entry reports.
    TBaseParamItem* item = holder.Parameters()->GetItemByParamNumberIDAndParamDigitSType(4, pdst_NotSegmented);
    ASSERT_TRUE(item && entry->ParamItem());
    entry->SetValueUnit(QStringLiteral("ft"));
    entry->SetValueUnitCode(44);
    entry->SetCaption(QStringLiteral("Range"));
    EXPECT_EQ(item->ValueUnit(), QStringLiteral("ft"));
    EXPECT_EQ(item->ValueUnitCode(), 44);
    EXPECT_EQ(item->Caption(), QStringLiteral("Range"));
    entry->SetValueChanged(true);
    EXPECT_TRUE(item->ValueChanged());
    entry->SetValueChanged(false);
    EXPECT_FALSE(item->ValueChanged());

    // Unbound, the entry shows its own fields: the caption it was given, the unit it never had.
    params.SetParameterHolder(nullptr);
    EXPECT_EQ(entry->Caption(), QStringLiteral("Range"));
    EXPECT_EQ(entry->ValueUnit(), QString());
}

TEST_F(EchoSeamFixture, SecurityWordWritesThroughOnlyWhenAllowed)
{
    TBaseParamItem* item = holder.Parameters()->GetItemByParamNumberIDAndParamDigitSType(4, pdst_NotSegmented);
    ASSERT_TRUE(item && entry->ParamItem());
    const uint16_t original = item->SecurityLevel();
    // Always differs from the item's present word, so a write that is wrongly passed on cannot go
    // unnoticed: 0x8001 becomes 0x8003, anything else becomes 0x8001.
    const uint16_t other = original == 0x8001 ? 0x8003 : 0x8001;

    entry->SetSecurityLevel(other);
    EXPECT_EQ(item->SecurityLevel(), original);
    EXPECT_EQ(entry->SecurityLevel(), original); // bound, not separate: the item's word

    entry->SetWriteSecurityLevelValueToParamItemEnabled(true);
    entry->SetSecurityLevel(other);
    EXPECT_EQ(item->SecurityLevel(), other);
    EXPECT_EQ(entry->IsReadOnly(), item->IsReadOnly());

    // Writing through is still enabled here, but the separate word takes precedence: 0xC0FF stays
    // in the entry and the item keeps its earlier word.
    entry->SetUseSecurityLevelSeparetFromParamItem(true);
    entry->SetSecurityLevel(0xC0FF);
    EXPECT_EQ(item->SecurityLevel(), other);
    EXPECT_EQ(entry->SecurityLevel(), 0xC0FF);
}

TEST_F(EchoSeamFixture, BoundItemValueChangeReachesTheEntryUntilUnbound)
{
    int valueNotices = 0;
    TEchomapInfoParamItemEventLink link;
    // One sum checks both count and sender: two notices from the entry give 2, while a single one
    // from another sender adds 100 and breaks the upper bound below. The exact number of notices
    // is left open.
    link.OnValueChanged = [&](TObject* sender) { valueNotices += sender == entry ? 1 : 100; };
    entry->RegisterLink(&link);
    entry->SetValueChanged(false);
    holder.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 17.5);
    EXPECT_GE(valueNotices, 1);
    EXPECT_LT(valueNotices, 100);
    EXPECT_EQ(entry->Value(), 17.5);

    // Bound to another number, the old item's changes no longer reach the entry.
    entry->SetItemNumberID(11);
    // Changing the number alone looks up the new item; no ReBind is called.
    ASSERT_TRUE(entry->ParamItem());
    valueNotices = 0;
    holder.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 18.5);
    EXPECT_EQ(valueNotices, 0);
    holder.Parameters()->SetParamValueByParamNumberID(11, pdst_NotSegmented, 9.5);
    EXPECT_GE(valueNotices, 1);
    EXPECT_EQ(entry->Value(), 9.5);

    params.SetParameterHolder(nullptr);
    valueNotices = 0;
    holder.Parameters()->SetParamValueByParamNumberID(11, pdst_NotSegmented, 8.5);
    EXPECT_EQ(valueNotices, 0);
    // link is local to this test while the entry belongs to the fixture and outlives it, so it
    // must be taken off before it goes out of scope.
    entry->UnRegisterLink(&link);
}

// A copy takes over the binding; each object keeps its own listener, so one
// leaving or the source going never strands the other.
TEST_F(EchoSeamFixture, AssignedCopySharesTheSourceNotTheListener)
{
    auto copy = std::make_unique<TEchoMapInfoParameters>();
    copy->Assign(&params);
    EXPECT_EQ(copy->ParameterHolder(), &source);
    // One listener is the fixture's params, the other the copy.
    EXPECT_EQ(source.ListenerCount(), 2);
    TEchoMapInfoParamItem* copied = copy->EchoMapInfoParameters()->FindItemByParamNumberID(4);
    ASSERT_TRUE(copied && copied->ParamItem());
    holder.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 8.5);
    EXPECT_EQ(copied->Value(), 8.5);

    // The copy goes first: the original still follows a reload.
    copy.reset();
    EXPECT_EQ(source.ListenerCount(), 1);
    QByteArray bytes;
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    other.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 21.0);
    other.SaveToStream(&bytes);
    ASSERT_GT(holder.LoadFromStream(&bytes), 0);
    EXPECT_EQ(entry->Value(), 21.0);
}

TEST(EchoSeamTest, SourceGoingAwayUnbindsEveryCopy)
{
    TParameterHolderV3 holder;
    ASSERT_GT(holder.LoadBuiltInModel(QStringLiteral("P350")), 0);
    auto source = std::make_unique<TEchoMapHolderParamSource>(&holder);
    TEchoMapInfoParameters first;
    first.SetParameterHolder(source.get());
    TEchoMapInfoParameters second;
    second.Assign(&first);
    // The original leaves the source; the copy must still hear of its end.
    first.SetParameterHolder(nullptr);
    // Only the copy's listener remains, so the unbinding checked below cannot have come by way of
    // the original.
    EXPECT_EQ(source->ListenerCount(), 1);
    source.reset();
    EXPECT_EQ(second.ParameterHolder(), nullptr);
    EXPECT_EQ(second.EchoMapInfoParameters()->FindItemByParamNumberID(4)->ParamItem(), nullptr);
}

// A device's storage loading a file keeps its device binding; a storage of
// no device (the offline viewer's) copies one without taking a listener.
TEST_F(EchoSeamFixture, StorageAssignKeepsItsOwnBinding)
{
    TEchoInfoStorageHolder device;
    device.SetParameterHolder(&source);
    TEchoInfoStorageHolder file;
    file.EchoInfoParameters()->SetValueTo(70, 3.0);
    // The file's storage has no source of its own; taking that over would cut the device off from
    // its parameters.
    device.Assign(&file);
    EXPECT_EQ(device.EchoMapParamInfos()->ParameterHolder(), &source);
    ASSERT_TRUE(device.EchoInfoParameters()->FindItemByParamNumberID(4)->ParamItem());

    TEchoInfoStorageHolder viewer;
    viewer.Assign(&device);
    EXPECT_EQ(viewer.EchoMapParamInfos()->ParameterHolder(), nullptr);
    // A listener taken by the viewer would make this 3.
    EXPECT_EQ(source.ListenerCount(), 2); // the fixture's and the device's
}

} // namespace
