// Table pages of command 144 decoded into the engine's tables and the echo
// storage, the 12-bit sample packing, sweep and feature-flag replies.
#include "ZorTestSupport.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <cmath>
#include <limits>

using namespace zortest;

namespace {

// Feeds replies built byte by byte into an engine and checks what arrives in its tables, echo
// storage and holders. A command test first lets the engine build the request and then hands it
// the reply, because a page is decoded only if its table and page are the ones just asked for. The
// body helpers pad a page to its full length, so that a test can choose between a full page and a
// deliberately short one. Sample packing, the separation of two engines' feature items and the
// saved echo file header are checked without any reply.
class ZorTablePagesTest : public ::testing::Test {
protected:
    // The replies are built with kAddr, so the engine has to hold that address before the first
    // one comes.
    void SetUp() override { Address(engine); }

    // A 144 reply to the request just built.
    TComError Page(uint8_t table, uint8_t page, const Bytes& body)
    {
        // Pair gives six bytes (two status bytes, the error word, the status word), so table and
        // page are data bytes 6 and 7.
        Bytes d = Pair(0, 0);
        Append(d, { table, page });
        Append(d, body);
        return Reply(engine, 144, d);
    }

    // Map page body: total count and 40 groups.
    static Bytes MapBody(uint16_t total, const Bytes& groups)
    {
        Bytes b;
        PutU16(b, total);
        Append(b, groups);
        // Two bytes of total and 40 groups of three make 122; missing groups become zeros, so the
        // page keeps its full length whatever the total says.
        b.resize(2 + 120, 0);
        return b;
    }

    static Bytes EchoListBody(uint8_t count, uint8_t peak, const std::vector<std::pair<float, float>>& echoes)
    {
        Bytes b { count, peak, 45 };
        for (const auto& [dist, ampl] : echoes) {
            harttest::PutFloat(b, dist);
            harttest::PutFloat(b, ampl);
        }
        // Three header bytes and room for ten echoes of two floats each, 83 bytes in all.
        b.resize(3 + 80, 0);
        return b;
    }

    TPageEngine engine;
};

} // namespace

TEST(Unpack12BitTest, GroupsOfThreeBytes)
{
    // The middle byte is shared: its low nibble tops the first sample, its high nibble the second.
    // From 34 12 56 come 0x234 and 0x156.
    const struct {
        Bytes Group;
        uint16_t First, Second;
    } cases[] = { { { 0x34, 0x12, 0x56 }, 0x234, 0x156 }, { { 0x12, 0x34, 0x56 }, 0x412, 0x356 },
                  { { 0xFF, 0xFF, 0xFF }, 0xFFF, 0xFFF }, { { 0, 0, 0 }, 0, 0 } };
    for (const auto& c : cases) {
        const T12BitPair p = Unpack12BitPair(c.Group.data());
        EXPECT_EQ(p.First, c.First);
        EXPECT_EQ(p.Second, c.Second);
    }
    bool f1 = false, f2 = false;
    // Bit 0 of the first and third byte serves as a flag here and is cleared from the sample:
    // 0x235 gives 0x234 and a set flag.
    const Bytes g { 0x35, 0x12, 0x57 };
    const T12BitPair p = Unpack12BitPairWithFlags(g.data(), f1, f2);
    EXPECT_EQ(p.First, 0x234);
    EXPECT_EQ(p.Second, 0x156);
    EXPECT_TRUE(f1 && f2);
}

TEST_F(ZorTablePagesTest, EchoMapPagesAddOnlyTheSamplesUpToTheTotal)
{
    TEchoMapItems* map = engine.EchoInfoStorageHolder()->LFEchoMap();
    Bytes groups;
    for (int g = 0; g < 40; ++g)
        Append(groups, { 0x34, 0x12, 0x56 });
    ASSERT_TRUE(engine.ReadTableByPageCmd144(4, 0));
    // Forty groups hold 80 samples, so a total of 81 needs a second page.
    ASSERT_EQ(Page(4, 0, MapBody(81, groups)), cerr_OK);
    EXPECT_EQ(engine.PossibleTablePageCount(), 2);
    ASSERT_EQ(map->Count(), 80);
    EXPECT_EQ(map->GetItem(0)->ADValue(), 0x234);
    EXPECT_EQ(map->GetItem(1)->ADValue(), 0x156);
    ASSERT_TRUE(engine.ReadTableByPageCmd144(4, 1));
    // This page again carries 80 samples, but just one is still missing from the total; the other
    // 79 must not be added.
    ASSERT_EQ(Page(4, 1, MapBody(81, groups)), cerr_OK);
    EXPECT_EQ(map->Count(), 81);
    EXPECT_EQ(engine.LastTableSuccessRWPageIndex(), 1);
}

TEST_F(ZorTablePagesTest, PagesThatDoNotMatchOrAreShortAreNotDecoded)
{
    TEchoMapItems* map = engine.EchoInfoStorageHolder()->LFEchoMap();
    ASSERT_TRUE(engine.ReadTableByPageCmd144(3, 0));
    EXPECT_NE(Page(4, 0, MapBody(10, {})), cerr_OK) << "another table";
    // A new request goes before each case, so the refusal comes from the mismatch and not from a
    // request left over.
    ASSERT_TRUE(engine.ReadTableByPageCmd144(4, 1));
    EXPECT_NE(Page(4, 0, MapBody(10, {})), cerr_OK) << "another page";
    ASSERT_TRUE(engine.ReadTableByPageCmd144(4, 0));
    Bytes shortBody = MapBody(10, {});
    shortBody.resize(60);
    EXPECT_NE(Page(4, 0, shortBody), cerr_OK) << "shorter than the page";
    // Still -1: none of the refused pages may count as read or leave samples in the map.
    EXPECT_EQ(engine.LastTableSuccessRWPageIndex(), -1);
    EXPECT_EQ(map->Count(), 0);
    // Table 2 is in the engine's read set, so the request can be built; it is the reply that is
    // refused.
    ASSERT_TRUE(engine.ReadTableByPageCmd144(2, 0));
    EXPECT_NE(Page(2, 0, Bytes(120, 0)), cerr_OK) << "the reserved table";
}

TEST_F(ZorTablePagesTest, EchoListPageFillsTheListAndFlagsBadDistances)
{
    ASSERT_TRUE(engine.ReadTableByPageCmd144(3, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The entry with the NaN distance stays in the list, so the count is 3 and later echoes keep
    // their numbers; it is only marked as not valid.
    ASSERT_EQ(Page(3, 0, EchoListBody(3, 2, { { 4.5f, 20.0f }, { nan, 10.0f }, { 9.0f, 6.0f } })), cerr_OK);
    const TEchoListItems* list = engine.EchoInfoStorageHolder()->EchoList();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(engine.PossibleTablePageCount(), 1);
    EXPECT_EQ(list->GetItem(0)->DistValue(), 4.5);
    EXPECT_EQ(list->GetItem(0)->AmplValue(), 20.0);
    // Numbers start at 1 while item indexes start at 0.
    EXPECT_EQ(list->GetItem(2)->NoIndex(), 3);
    EXPECT_EQ(list->GetItem(0)->IndexSPeak(), 2);
    EXPECT_TRUE(list->GetItem(0)->ValueOkValid());
    EXPECT_FALSE(list->GetItem(1)->ValueOkValid());
    EXPECT_EQ(list->DistUnitCode(), 45);
}

TEST_F(ZorTablePagesTest, LinearisationPagesByPointCount)
{
    // Ten points fill one page exactly and the eleventh needs another. Both rounds use the same
    // engine, so the second count has to replace the first.
    for (const int points : { 10, 11 }) {
        ASSERT_TRUE(engine.ReadTableByPageCmd144(1, 0));
        Bytes body { uint8_t(points), 45, 43 };
        for (int i = 0; i < 10; ++i) {
            harttest::PutFloat(body, float(i));
            harttest::PutFloat(body, float(i * 10));
        }
        ASSERT_EQ(Page(1, 0, body), cerr_OK);
        EXPECT_EQ(engine.PossibleTablePageCount(), points > 10 ? 2 : 1);
        // The count comes from the page header: after the second round it is 11, although only ten
        // points were sent.
        EXPECT_EQ(engine.VMTPointCount(), points);
    }
}

TEST_F(ZorTablePagesTest, ParameterPageStoresEntriesWithAnAttribute)
{
    engine.SetParam(12, 99.0);
    ASSERT_TRUE(engine.ReadTableByPageCmd144(0, 1));
    Bytes body;
    for (int i = 0; i < 10; ++i) {
        // Page 1 holds parameters 10 to 19, each as attribute, unit and four value bytes.
        // Attribute 17 makes the value an unsigned integer instead of a float.
        body.push_back(i == 2 ? 0 : (i == 3 ? 17 : 1));
        body.push_back(45);
        if (i == 3)
            PutU32(body, 70000);
        else
            harttest::PutFloat(body, float(i) + 0.5f);
    }
    Bytes shortBody(body.begin(), body.end() - 6);
    EXPECT_NE(Page(0, 1, shortBody), cerr_OK) << "a page without all its entries";
    // The refused short page leaves the request open, so the full page is accepted without asking
    // again.
    ASSERT_EQ(Page(0, 1, body), cerr_OK);
    EXPECT_EQ(engine.GetParam(10).Value, 0.5);
    EXPECT_EQ(engine.GetParam(12).Value, 99.0) << "attribute 0 keeps the old value";
    EXPECT_EQ(engine.GetParam(13).Value, 70000.0);
    EXPECT_EQ(engine.GetParam(19).DimCode, 45);
}

TEST_F(ZorTablePagesTest, SweepControlReply)
{
    ASSERT_TRUE(engine.ReadSweepControl_Cmd202());
    Bytes d = Pair(0, 0);
    d.push_back(1);           // sensor
    PutU32(d, 40000);         // frequency
    d.push_back(4);           // average
    for (uint16_t v : { 10, 5000, 120 })
        PutU16(d, v);
    Append(d, { 1, 2, 3, 4 });
    for (uint16_t v : { 20, 30, 40 })
        PutU16(d, v);
    Append(d, { 5, 6, 7, 8 });
    PutU16(d, 0x0019);
    PutU16(d, 7);
    ASSERT_EQ(Reply(engine, 202, d), cerr_OK);
    const TSweepControlDataSettingsHolder* h = engine.SweepControlDataSettings();
    EXPECT_EQ(h->FrequencyInHz(), 40000u);
    EXPECT_EQ(h->AverageNumber(), 4);
    EXPECT_EQ(h->LongWindowPosInSampleCount(), 5000u);
    EXPECT_EQ(h->Value(tUSwC_ShortFixGain), 8.0);
    EXPECT_DOUBLE_EQ(h->LongSamplingOffsetInUSec(), 2.5);
    EXPECT_FALSE(h->LongWindowPosDistanceValueValid()) << "echo map 1 has no such sample";
    EXPECT_FALSE(h->IsAnyUserSettingsChanged()) << "202 copies the device values to the user side";
    // One byte short is enough for the whole reply to be refused.
    d.pop_back();
    ASSERT_TRUE(engine.ReadSweepControl_Cmd202());
    EXPECT_NE(Reply(engine, 202, d), cerr_OK);
}

TEST_F(ZorTablePagesTest, FeatureFlagReadOfElevenBytesTakesOnlyTheWord)
{
    TDevFeatureFlagsHolder* h = engine.DevFeatureFlagsHolder();
    h->SetByteCounts(6);
    ASSERT_TRUE(engine.ReadFeatureFlags());
    EXPECT_EQ(ParseRequest(engine.OutgoingFrame()).Data, (Bytes { 0, 0, 0, 0 }));
    // Six bytes of the pair, one more byte and the four-byte word make eleven, so bytes 4 and 5 of
    // the holder are not in this reply.
    Bytes d = Pair(0, 0);
    d.push_back(0);
    PutU32(d, 0x01020304);
    ASSERT_EQ(Reply(engine, 206, d), cerr_OK);
    EXPECT_EQ(h->FeatureFlagsValue(), 0x01020304u);
    EXPECT_EQ(h->SavedFeatureFlagsValue(), 0x01020304u);
    EXPECT_TRUE(h->UsedOn());
    EXPECT_FALSE(h->ValueChanged());
}

TEST(ZorFeatureHoldersTest, EachEngineHasItsOwnFeatureItems)
{
    TPageEngine a, b;
    TDevFeatureFlagsHolder* ha = a.DevFeatureFlagsHolder();
    TDevFeatureFlagsHolder* hb = b.DevFeatureFlagsHolder();
    ha->SetByteCounts(5);
    hb->SetByteCounts(5);
    // Both items get the same numbers, so only the holder they belong to can keep them apart.
    TFeatureDigitsItem* da = ha->FeatureFlagsDigits()->AddNewItem(1, 10, 4, 3, 2, true, true, "A");
    TFeatureDigitsItem* db = hb->FeatureFlagsDigits()->AddNewItem(1, 10, 4, 3, 2, true, true, "B");
    ASSERT_TRUE(da && db);
    EXPECT_EQ(da->FeatureFlagsHolderObj(), ha);
    EXPECT_EQ(db->FeatureFlagsHolderObj(), hb);
    da->SetValue(3);
    EXPECT_EQ(da->Value(), 3);
    EXPECT_EQ(db->Value(), 0) << "a second device's item followed the first device";
}

TEST_F(ZorTablePagesTest, EchoFileHeaderCarriesTheDeviceIdentity)
{
    TDeviceIdentData* id = engine.DeviceIdentData();
    id->SetTypeID(0xA1);
    id->SetSubTypeID(2);
    id->SetDevID(0x201001);
    pugi::xml_document doc;
    // Each call loads the document anew, which ends the nodes of the call before; ext must not be
    // used after the second call.
    const auto header = [&] {
        const QByteArray bytes = engine.EchoInfoStorageHolder()->SaveToBytes(false);
        doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        return doc.document_element().child("Header").child("ExtendedHeaderData");
    };
    const pugi::xml_node ext = header();
    EXPECT_EQ(ext.child("DeviceIdentifyInfo").child("DevTypeID").text().as_int(), 0xA1);
    EXPECT_EQ(ext.child("DeviceIdentifyInfo").child("DevSubTypeID").text().as_int(), 2);
    EXPECT_EQ(ext.child("DeviceIdentifyInfo").child("DevID").text().as_int(), 0x201001);
    EXPECT_FALSE(ext.child("FwInfoData")) << "no firmware known yet";

    TDevInfoDevStaticControllersFwVersionsType fw;
    fw.MainCFwVer = { 1, 22, 0, 0, 7 };
    fw.SubC02Used = true;
    fw.SubC02FwVer = { 3, 4, 0, 0, 5 };
    id->SetDevFwInfo(fw);
    const pugi::xml_node fwNode = header().child("FwInfoData");
    // The fifth number comes first, then the first two: 1, 22, 0, 0, 7 reads 7:1.22. A controller
    // not marked as used gets no attribute.
    EXPECT_STREQ(fwNode.attribute("MainC").value(), "7:1.22");
    EXPECT_STREQ(fwNode.attribute("Sub02C").value(), "5:3.4");
    EXPECT_FALSE(fwNode.attribute("Sub01C"));
}
