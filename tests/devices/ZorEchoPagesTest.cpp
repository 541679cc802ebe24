// Echo map 0 and its calibration on the model engines: the info parameters
// they configure, the command 202 reply, the map pages with the P350's
// display multiplier and the KR610's polarity bit, and the conversions
// between sample index and distance. Replies are built from the wire layout.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorEchoPages.h"
#include "core/HARTDeviceCodes.h"
#include "core/parametercontener.h"
#include "devices/DeviceModels.h"
#include "hart/ZorTestSupport.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QFile>

#include <cmath>
#include <optional>

using namespace zortest;
using harttest::PutFloat;

namespace {

// Unit codes as the engines take them in conversions; the same distance is 1.5 under kMetre and
// 1500 under kMillimetre.
constexpr uint8_t kMetre = 45, kMillimetre = 49;

// Values of a 202 reply. With these defaults sample i lies at (i - TxRise) * SampleDistance +
// Offset, so sample 110 is at (110 - 10) * 0.01 + 0.5 = 1.5 m. The distances expected in the tests
// below rest on these numbers, so changing a default means working them out again.
struct Calibration {
    float TxRise = 10, SampleDistance = 0.01f, Second = 0, Offset = 0.5f;
    uint32_t Multiplier = 1;
};

// Builds the reply as two leading zero bytes, four floats and the multiplier, then cuts it or pads
// it with zeros to the wanted length. That lets the length test ask for a reply one byte too short
// without a second builder.
Bytes Reply202(const Calibration& c, size_t length = 26)
{
    Bytes b = Pair(0, 0);
    for (float v : { c.TxRise, c.SampleDistance, c.Second, c.Offset })
        PutFloat(b, v);
    // The multiplier goes out low byte first, so 17 becomes 11 00 00 00 in hex.
    for (int s = 0; s < 32; s += 8)
        b.push_back(uint8_t(c.Multiplier >> s));
    b.resize(length);
    return b;
}

// Page p of echo map 0: samples p*80 ... as 12-bit pairs.
Bytes MapPage(int page, uint16_t total, const std::vector<uint16_t>& samples)
{
    Bytes b = Pair(0, 0);
    // The table number, the same 4 that AnswerPage asks for.
    b.push_back(4);
    b.push_back(uint8_t(page));
    PutU16(b, total);
    // A page has 40 groups of two samples, 120 bytes, whatever the total says. Samples missing
    // from the vector are sent as zero, so a short map still gives a page of full length. The
    // vector holds this page's samples alone and is indexed from 0 on each page.
    for (int g = 0; g < 40; ++g) {
        const size_t i = size_t(2 * g);
        const uint16_t first = i < samples.size() ? samples[i] : 0;
        const uint16_t second = i + 1 < samples.size() ? samples[i + 1] : 0;
        b.push_back(uint8_t(first));
        // The middle byte holds the top four bits of the first sample in its low half and those of
        // the second in its high half: 0x3E8 and 0x3E9 are sent as E8 33 E9. Samples must stay
        // within 0xFFF, or the first would spill into the second's bits.
        b.push_back(uint8_t((first >> 8) | ((second >> 8) << 4)));
        b.push_back(uint8_t(second));
    }
    return b;
}

// Sends the 202 request and feeds it the given reply, returning the engine's verdict on that
// reply. The request is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
TComError Answer202(THART_ZorGenWithRWTableCmds& e, const Bytes& reply)
{
    EXPECT_TRUE(e.ReadSweepControl_Cmd202());
    return Reply(e, 202, reply);
}

// Requests one page of table 4 and answers it. The page number here and the one inside the reply
// are given separately, so callers have to keep them equal.
TComError AnswerPage(THART_ZorGenWithRWTableCmds& e, int page, const Bytes& reply)
{
    EXPECT_TRUE(e.ReadTableByPageCmd144(4, uint8_t(page)));
    return Reply(e, 144, reply);
}

// Finds an info entry by parameter number. The result is null when the model's list has no such
// entry, which the tests use to tell the P350's list from the KR610's.
const TEchoMapInfoParamItem* Info(const THART_ZorEchoModelCmds& e, int number)
{
    return e.EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(number);
}

// Makes an addressed engine of either model behind their common base, for tests that run the same
// cases on both. Unlike the fixture below it sets no distance unit, so tests that check units use
// the fixture.
std::unique_ptr<THART_ZorEchoModelCmds> MakeEngine(bool kr)
{
    std::unique_ptr<THART_ZorEchoModelCmds> e;
    if (kr)
        e = std::make_unique<THART_ZorKR610>();
    else
        e = std::make_unique<THART_ZorP350>();
    Address(*e);
    return e;
}

template <class TEngine>
class EchoEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 202 reply built above carries no unit. The metre set on the echo list here is the
        // unit the tests then expect on the calibration and on the map.
        Address(engine);
        engine.EchoInfoStorageHolder()->EchoList()->SetDistValueUnit(QStringLiteral("m"), kMetre);
    }
    TEchoMapItems* Map() const { return engine.EchoInfoStorageHolder()->LFEchoMap(); }
    TEngine engine;
};

using P350Echo = EchoEngine<THART_ZorP350>;
using KR610Echo = EchoEngine<THART_ZorKR610>;

} // namespace

TEST(ZorEchoInfoParams, EachModelConfiguresItsList)
{
    THART_ZorP350 p350;
    THART_ZorKR610 kr610;
    // The casts give both engines one pointer type for the loop, and comparing the address then
    // tells which model is in hand.
    for (const THART_ZorEchoModelCmds* e : { static_cast<THART_ZorEchoModelCmds*>(&p350), static_cast<THART_ZorEchoModelCmds*>(&kr610) }) {
        const bool kr = e == &kr610;
        SCOPED_TRACE(kr ? "KR610" : "P350");
        const TEchoMapInfoParamItems* items = e->EchoInfoStorageHolder()->EchoInfoParameters();
        EXPECT_EQ(items->GetItem(5)->ItemNumberID(), 34);
        // P06 (Damping in the model's list) is read with the rest; P31 is no parameter of these models.
        for (int used : { 4, 5, 6, 10, 11, 34, 70, 71, 72, 73, 74, 75, 67, 79, 98, 2026, 2029, 3000, 3056 })
            EXPECT_TRUE(Info(*e, used) && Info(*e, used)->UsedOn()) << used;
        // P31 stays in the list but switched off, whereas 3014 has no entry at all. Code that
        // looks up a number must therefore handle both a null result and an unused entry.
        EXPECT_FALSE(Info(*e, 31)->UsedOn());
        EXPECT_EQ(Info(*e, 3014), nullptr);
        // 2030 is the display multiplier from the 202 reply, which the KR610's list does not have.
        EXPECT_EQ(Info(*e, 2030) != nullptr, !kr);
        for (int only : { 35, 4000, 4001 })
            EXPECT_EQ(Info(*e, only) != nullptr, kr) << only;
        EXPECT_EQ(Info(*e, 5)->Caption(), QStringLiteral("Minimum measuring distance"));
        EXPECT_EQ(Info(*e, 72)->Caption(),
                  kr ? QStringLiteral("Level Amplitude") : QStringLiteral("Amplitude of the echo in the measuring window"));
        EXPECT_EQ(Info(*e, 71)->Caption(), kr ? QStringLiteral("Level window number") : QStringLiteral("Measured window"));
        EXPECT_EQ(Info(*e, 3046)->Caption(), QStringLiteral("ThS_CakSet_MaskTh1_WidthCoarse"));
        EXPECT_EQ(Info(*e, 3026)->Caption(), QStringLiteral("ThS_UserSet_MainTh_Endpoint_AdcVal"));
        EXPECT_EQ(Info(*e, 3044)->Caption(), QStringLiteral("ThS_UserSet_MaskTh4_AdcVal"));
        EXPECT_EQ(Info(*e, 2027)->GroupID(), 3);
        // A fresh list has each used entry checked for transfer and each unused one unchecked, and
        // nothing is selected for download until someone picks it.
        for (int i = 0; i < items->Count(); ++i) {
            const TEchoMapInfoParamItem* item = items->GetItem(i);
            EXPECT_EQ(item->UplDwnChecked(), item->UsedOn()) << item->ItemNumberID();
            EXPECT_FALSE(item->SelectedToDownload());
        }
        // The KR610 puts its interface entries first, then the common groups.
        const int first = items->IndexOf(Info(*e, kr ? 35 : 67));
        EXPECT_EQ(first, 13);
        EXPECT_LT(items->IndexOf(Info(*e, 98)), items->IndexOf(Info(*e, 2026)));
    }
}

// One name for one parameter: every info entry of a parameter the model's
// built-in list holds has the name its Parameters page shows (P04 is not also
// "Max. distance", P34 "Treshold", the P350's P72 "Level Amplitude" or its
// P76 "Flange amplitude", P06 "Far block"); the entries the list does not
// hold keep the echo pages' names (the P350's echo count, window and SNR).
TEST(ZorEchoInfoParams, NamesAreTheParametersPagesOnes)
{
    const struct {
        bool kr;
        int number;
        const char* caption;
        bool fromList;
    } cases[] = {
        { false, 70, "Echo count", false },
        { false, 71, "Measured window", false },
        { false, 74, "SNR", false },
        { false, 75, "Level change speed", true },
        { false, 77, "TOT1 volume flow totaliser", true },
        { false, 98, "Hardware code", true },
        { false, 76, "Echo position", true },
        { false, 72, "Amplitude of the echo in the measuring window", true },
        { false, 34, "Threshold offset", true },
        { false, 6, "Damping", true },
        { false, 4, "Maximum measuring distance", true },
        { false, 11, "Assignment of 20 mA - PV", true },
        { true, 34, "Threshold offset", true },
        { true, 6, "Damping", true },
        { true, 35, "Interface threshold offset", true },
        { true, 72, "Level Amplitude", false },
        { true, 76, "Flange amplitude", false },
        { true, 70, "Number of lost since the last start", false },
        { true, 75, "Flange window number", false },
        { true, 77, "Flange position in the window", false },
        { true, 98, "Hardware code", true },
    };
    // Each row is checked against its literal name. Rows marked fromList are also checked against
    // the model's parameter list, so a name changed in the list alone, or in the table alone,
    // fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kr ? "KR610 P" : "P350 P") + std::to_string(c.number));
        const std::unique_ptr<THART_ZorEchoModelCmds> e = MakeEngine(c.kr);
        ASSERT_NE(Info(*e, c.number), nullptr);
        EXPECT_EQ(Info(*e, c.number)->Caption().toStdString(), c.caption);
        if (!c.fromList)
            continue;
        // The resource name comes from the model's own row, so the test reads the list that the
        // row names.
        QFile resource(QStringLiteral(":/parameters/%1.xml")
                           .arg(QLatin1String(ZorOwnModel(c.kr ? hartcodes::kDevTypeKR610 : hartcodes::kDevTypeP350).ParameterList)));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        TParameterHolder list;
        ASSERT_GT(list.LoadFromStream(&resource), 0);
        ASSERT_NE(list.Parameters()->GetItemByPID(c.number), nullptr);
        EXPECT_EQ(Info(*e, c.number)->Caption(), list.Parameters()->GetItemByPID(c.number)->Name());
    }
    // No entry of a device parameter stays without a name, and each the list
    // holds has the list's.
    for (const bool kr : { false, true }) {
        // The table above pins chosen names; this pass walks the whole info list of each model so
        // that an entry added later is covered too.
        const std::unique_ptr<THART_ZorEchoModelCmds> e = MakeEngine(kr);
        QFile resource(QStringLiteral(":/parameters/%1.xml")
                           .arg(QLatin1String(ZorOwnModel(kr ? hartcodes::kDevTypeKR610 : hartcodes::kDevTypeP350).ParameterList)));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        TParameterHolder list;
        ASSERT_GT(list.LoadFromStream(&resource), 0);
        const TEchoMapInfoParamItems* items = e->EchoInfoStorageHolder()->EchoInfoParameters();
        for (int i = 0; i < items->Count(); ++i) {
            const TEchoMapInfoParamItem* item = items->GetItem(i);
            // Numbers below 200 are treated as device parameters, which must have a caption when
            // used. The echo pages' own entries, such as 2026 or 3000, may lack one.
            if (item->UsedOn() && item->ItemNumberID() < 200) {
                EXPECT_FALSE(item->Caption().isEmpty()) << kr << " P" << item->ItemNumberID();
            }
            // An entry that the parameter list also holds must share its name and must be in use.
            if (const TParameterItem* named = list.Parameters()->GetItemByPID(item->ItemNumberID())) {
                EXPECT_EQ(item->Caption(), named->Name()) << kr << " P" << item->ItemNumberID();
                EXPECT_TRUE(item->UsedOn()) << kr << " P" << item->ItemNumberID();
            }
        }
    }
}

// An echo-map file holds every info parameter as the number the device means
// (P35 "100" is 100, P98 "51" is 51), with or without the mark this program
// writes on its info block and with or without the device's identity: the
// device's storage and the viewer take the values as the file holds them, and
// what the program saves reads back as saved.
TEST(ZorEchoFiles, InfoParametersAreTheNumbersTheFileHolds)
{
    for (const bool kr : { false, true }) {
        SCOPED_TRACE(kr ? "KR610" : "P350");
        const TZorEchoModel model = kr ? TZorEchoModel::KR610 : TZorEchoModel::P350;
        const uint16_t type = kr ? hartcodes::kDevTypeKR610 : hartcodes::kDevTypeP350;
        // Each integer parameter a number whose wire form reads as another one.
        std::vector<std::pair<int, double>> numbers;
        // The other parameters get 12, 23, 34 and so on by their position in the list, so that a
        // value landing on a neighbouring parameter shows up. P35 and P98 keep the fixed values
        // 100 and 51.
        for (int n : ZorEchoInfoIntegerParams(model))
            numbers.emplace_back(n, n == 35 ? 100.0 : n == 98 ? 51.0 : 12.0 + 11.0 * double(numbers.size()));
        // Saves a file from a fresh engine holding the numbers above, then cuts out the mark or
        // the device type on request. The edits are made on the bytes, so the rest of the file
        // stays exactly as the program writes it.
        const auto save = [&](bool marked, bool namesType) {
            std::unique_ptr<THART_ZorEchoModelCmds> e = MakeEngine(kr);
            e->DeviceIdentData()->SetTypeID(type);
            TEchoMapInfoParamItems* items = e->EchoInfoStorageHolder()->EchoInfoParameters();
            for (const auto& [n, v] : numbers)
                items->FindItemByParamNumberID(n)->SetValue(v);
            // P04 is not in the integer list; its fraction shows that non-integer values come
            // through unchanged as well.
            items->FindItemByParamNumberID(4)->SetValue(10.25);
            QByteArray bytes = e->EchoInfoStorageHolder()->SaveToBytes(false);
            EXPECT_TRUE(bytes.contains(" IntegerParamForm=\"decimal\""));
            // Without the mark the CRC no longer fits: read without it.
            if (!marked)
                bytes.replace(" IntegerParamForm=\"decimal\"", "");
            if (!namesType)
                bytes.replace(QByteArrayLiteral("<DevTypeID>") + QByteArray::number(type) + "</DevTypeID>", "");
            // Replacing text that is not found does nothing and gives no error, so this makes sure
            // the type really went, or really stayed.
            EXPECT_EQ(bytes.contains("<DevTypeID>"), namesType);
            return bytes;
        };
        const struct {
            const char* What;
            QByteArray Bytes;
        } files[] = { { "as saved", save(true, true) },
                      { "without the mark", save(false, true) },
                      { "without the mark or the type", save(false, false) } };
        for (const auto& f : files) {
            SCOPED_TRACE(f.What);
            // Makes sure the file holds the parameter with the fixed value, P35 for the KR610 and
            // P98 for the P350, so the value checks below have something to read.
            ASSERT_TRUE(f.Bytes.contains(kr ? "PID=\"35\"" : "PID=\"98\""));
            std::unique_ptr<THART_ZorEchoModelCmds> device = MakeEngine(kr);
            // The file is loaded twice, into a device's storage and into a viewer's storage that
            // has no engine behind it. Both must give the same numbers, so the reading cannot
            // depend on knowing the model.
            ASSERT_GT(device->EchoInfoStorageHolder()->LoadFromBytes(f.Bytes, false, true), 0);
            TEchoInfoStorageHolder viewer;
            ASSERT_GT(viewer.LoadFromBytes(f.Bytes, false, false), 0);
            for (const auto& [n, v] : numbers) {
                EXPECT_EQ(Info(*device, n)->Value(), v) << "P" << n;
                EXPECT_EQ(viewer.EchoInfoParameters()->FindItemByParamNumberID(n)->Value(), v) << "P" << n;
            }
            EXPECT_EQ(Info(*device, 4)->Value(), 10.25);
            EXPECT_EQ(viewer.EchoInfoParameters()->FindItemByParamNumberID(4)->Value(), 10.25);
            // Saved again, the values are the file's.
            const QByteArray again = viewer.SaveToBytes(false);
            TEchoInfoStorageHolder reread;
            // These bytes come straight from SaveToBytes, so their CRC fits and the second
            // argument can be true. The loads above pass false because some of their files were
            // edited after saving.
            ASSERT_GT(reread.LoadFromBytes(again, true, false), 0);
            for (const auto& [n, v] : numbers)
                EXPECT_EQ(reread.EchoInfoParameters()->FindItemByParamNumberID(n)->Value(), v) << "P" << n;
        }
    }
}

TEST_F(P350Echo, Cmd202StoresTheCalibrationAndItsConversions)
{
    ASSERT_EQ(Answer202(engine, Reply202({})), cerr_OK);
    const TEchoMapInfoParamItem* step = Info(engine, 2027);
    // The reply carries a 32-bit float, so the stored value is compared as a float; 0.01f widened
    // to double is not exactly 0.01.
    EXPECT_FLOAT_EQ(float(step->Value()), 0.01f);
    EXPECT_EQ(step->ValueUnitCode(), kMetre);
    EXPECT_EQ(step->ValueUnit(), QStringLiteral("m"));
    EXPECT_TRUE(step->ValueValid());
    EXPECT_EQ(Info(engine, 2026)->ValueUnitCode(), 0);
    EXPECT_EQ(Info(engine, 2030)->Value(), 1.0);
    EXPECT_TRUE(Map()->OneSampleDistValid());
    EXPECT_EQ(Map()->OneSampleDistanceValueUnitCode(), kMetre);
    EXPECT_NEAR(Map()->OneSampleDistanceValue(), 0.01, 1e-9);

    // Taken once and used to the end of the test. It must follow later changes of the map, as the
    // check after the zero index is moved shows.
    const TZorEchoPages pages = engine.EchoPages();
    EXPECT_NEAR(pages.SampleIndexToDistance(110, kMetre), 1.5, 1e-6);
    EXPECT_NEAR(pages.SampleIndexToDistance(110, kMillimetre), 1500.0, 1e-3);
    // The inverse of the conversion above: (1.5 - 0.5) / 0.01 + 10 = 110. Millimetres are brought
    // to the calibration's unit first.
    EXPECT_EQ(pages.DistanceToSampleIndex(kMetre, 1.5), 110);
    EXPECT_EQ(pages.DistanceToSampleIndex(kMillimetre, 1500.0), 110);
    // Distance 0 would give (0 - 0.5) / 0.01 + 10 = -40, which no sample has, so the answer is -1.
    // Callers must test for it before using the result as an index.
    EXPECT_EQ(pages.DistanceToSampleIndex(kMetre, 0.0), -1) << "before the first sample";
    // A width has no origin, so neither the offset nor the rise counts: 0.1 / 0.01 = 10 samples.
    EXPECT_EQ(engine.DistanceWidthToSampleCount(kMetre, 0.1), 10);
    EXPECT_EQ(engine.DistanceWidthToSampleCount(kMetre, 0.0), 0);
    Map()->SetIndexOfSampleAtZeroDistance(10);
    // Distances are now measured from sample 10, so sample 110 is 100 steps of 0.01 m away, 1.0
    // instead of 1.5.
    EXPECT_NEAR(pages.SampleIndexToDistance(110, kMetre), 1.0, 1e-6);
    EXPECT_EQ(pages.DistanceToSampleIndex(kMetre, 1.5), 110) << "the zero index moves distances only";
}

// Sending the request already withdraws the old calibration, so a lost reply cannot leave stale
// values marked valid. The test looks at the flags between request and reply for that reason.
TEST_F(P350Echo, Cmd202MarksTheCalibrationUnknownUntilItsReply)
{
    ASSERT_EQ(Answer202(engine, Reply202({})), cerr_OK);
    // The descriptor's mirror shares the group but has its own read: what it gave stays valid.
    auto* mirrored = const_cast<TEchoMapInfoParamItem*>(Info(engine, 3001));
    mirrored->SetValue(3500);
    mirrored->SetValueValid(true);
    // Left unanswered on purpose until the flags have been checked.
    ASSERT_TRUE(engine.ReadSweepControl_Cmd202());
    for (int number : { 2026, 2027, 2028, 2029, 2030 })
        EXPECT_FALSE(Info(engine, number)->ValueValid()) << number;
    EXPECT_TRUE(Info(engine, 3001)->ValueValid());
    ASSERT_EQ(Reply(engine, 202, Reply202({})), cerr_OK);
    EXPECT_TRUE(Info(engine, 2027)->ValueValid());
    EXPECT_TRUE(Info(engine, 3001)->ValueValid());
}

// The P350 needs 26 bytes and the KR610 22. One byte less is refused as a whole: the step stays
// invalid and the map gets no sample distance, rather than taking the fields that did arrive.
TEST(ZorCmd202, ReplyLengthsPerModel)
{
    const struct {
        bool Kr;
        size_t Length;
        bool Decoded;
    } cases[] = { { false, 25, false }, { false, 26, true }, { true, 21, false }, { true, 22, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Kr ? "KR610 " : "P350 ") << c.Length);
        const std::unique_ptr<THART_ZorEchoModelCmds> e = MakeEngine(c.Kr);
        EXPECT_EQ(Answer202(*e, Reply202({}, c.Length)) == cerr_OK, c.Decoded);
        EXPECT_EQ(Info(*e, 2027)->ValueValid(), c.Decoded);
        EXPECT_EQ(e->EchoInfoStorageHolder()->LFEchoMap()->OneSampleDistValid(), c.Decoded);
    }
}

// Without a 202 reply the index itself serves as the distance, marked not valid, so a map can
// still be drawn. The way back has no such fallback: it gives index -1 and width 0.
TEST_F(P350Echo, WithoutCalibrationSamplesSitAtTheirIndex)
{
    const TZorEchoPages pages = engine.EchoPages();
    EXPECT_EQ(pages.SampleIndexToDistance(42, kMetre), 42.0);
    EXPECT_EQ(pages.DistanceToSampleIndex(kMetre, 1.0), -1);
    EXPECT_EQ(pages.DistanceWidthToSampleCount(kMetre, 1.0), 0);
    // The page has room for 80 samples, but the total of 3 ends the map there and the zero filling
    // is not taken as samples.
    ASSERT_EQ(AnswerPage(engine, 0, MapPage(0, 3, { 5, 6, 7 })), cerr_OK);
    ASSERT_EQ(Map()->Count(), 3);
    EXPECT_EQ(Map()->GetItem(2)->DistValue(), 2.0);
    EXPECT_FALSE(Map()->GetItem(2)->DistValueValid());
}

TEST_F(P350Echo, PagesFillTheMapAndStopAtTheSampleCount)
{
    ASSERT_EQ(Answer202(engine, Reply202({})), cerr_OK);
    // The page count is the total divided by 80, rounded up: 81 needs 2 pages and 200 needs 3. The
    // cases share one engine, and 80 follows 100, so a new page 0 must also shrink the map left by
    // the case before.
    const struct {
        uint16_t Total;
        int Pages;
    } cases[] = { { 81, 2 }, { 100, 2 }, { 80, 1 }, { 200, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Total);
        std::vector<uint16_t> first(80), second(80);
        for (int i = 0; i < 80; ++i) {
            first[size_t(i)] = uint16_t(i);
            second[size_t(i)] = uint16_t(1000 + i);
        }
        ASSERT_EQ(AnswerPage(engine, 0, MapPage(0, c.Total, first)), cerr_OK);
        EXPECT_EQ(engine.PossibleTablePageCount(), c.Pages);
        // Page 1 is answered even when the total is 80; its samples then lie past the end and must
        // be dropped. With 200 the map holds 160, as page 2 is not read here.
        ASSERT_EQ(AnswerPage(engine, 1, MapPage(1, c.Total, second)), cerr_OK);
        ASSERT_EQ(Map()->Count(), std::min<int>(c.Total, 160));
        // Sample 80 is the first of page 1, and with a total of 81 the only one taken from it.
        if (c.Total == 81) {
            EXPECT_EQ(Map()->GetItem(80)->ADValue(), 1000);
        }
        const TEchoMapItem* s = Map()->GetItem(79);
        EXPECT_NEAR(s->DistValue(), (79 - 10) * 0.01 + 0.5, 1e-6);
        EXPECT_TRUE(s->DistValueValid());
        EXPECT_EQ(Map()->DistUnitCode(), kMetre);
        EXPECT_EQ(Map()->AmplUnitCode(), 244);
    }
}

// A page one byte short is refused before it touches the map, so the earlier 9 remains and the 1
// of the short page does not appear.
TEST_F(P350Echo, ShortPageLeavesTheMap)
{
    ASSERT_EQ(AnswerPage(engine, 0, MapPage(0, 80, std::vector<uint16_t>(80, 9))), cerr_OK);
    Bytes shortPage = MapPage(0, 80, std::vector<uint16_t>(80, 1));
    shortPage.pop_back();
    EXPECT_NE(AnswerPage(engine, 0, shortPage), cerr_OK);
    ASSERT_EQ(Map()->Count(), 80);
    EXPECT_EQ(Map()->GetItem(0)->ADValue(), 9);
}

// The P350 multiplies each raw sample and keeps 16 bits: 4095 * 17 = 69615 becomes 4079. A
// multiplier of 0 or an unread one leaves the sample as it is. The KR610 takes bit 0 as the
// polarity and clears it, so 0x0A1 becomes 0x0A0 and negative, and it ignores the multiplier.
TEST(ZorEchoMapSamples, MultiplierAndPolarityPerModel)
{
    const struct {
        bool Kr;
        std::optional<uint32_t> Multiplier; // P2030 as the 202 reply sends it; none: no 202 read
        uint16_t Raw;
        uint16_t AD;
        bool Negativ;
    } cases[] = {
        { false, std::nullopt, 0x0A1, 0x0A1, false },
        { false, 1u, 0x0A1, 0x0A1, false },
        { false, 4u, 1000, 4000, false },
        { false, 17u, 4095, uint16_t(4095 * 17), false }, // above 65535: wraps
        { false, 0u, 77, 77, false },
        { true, std::nullopt, 0x0A1, 0x0A0, true },
        { true, std::nullopt, 0x0A0, 0x0A0, false },
        { true, 4u, 0xFFF, 0xFFE, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Kr ? "KR610 " : "P350 ") << c.Raw);
        const std::unique_ptr<THART_ZorEchoModelCmds> e = MakeEngine(c.Kr);
        if (c.Multiplier) {
            Calibration cal;
            cal.Multiplier = *c.Multiplier;
            // The KR610 gets the same 26 bytes here; a reply longer than the 22 it needs is
            // accepted.
            ASSERT_EQ(Answer202(*e, Reply202(cal)), cerr_OK);
        }
        ASSERT_EQ(AnswerPage(*e, 0, MapPage(0, 2, { c.Raw, c.Raw })), cerr_OK);
        const TEchoMapItems* map = e->EchoInfoStorageHolder()->LFEchoMap();
        ASSERT_EQ(map->Count(), 2);
        // Item 1 is the second sample of a pair, whose top bits come from the high half of the
        // shared byte.
        EXPECT_EQ(map->GetItem(1)->ADValue(), c.AD);
        EXPECT_EQ(map->GetItem(1)->Negativ(), c.Negativ);
    }
}

TEST_F(P350Echo, AmplitudeOfEchoListInADCounts)
{
    // 0 dB stands at 125 counts and every 20 dB is a factor of ten, as for a voltage ratio, so 20
    // dB gives 1250.
    EXPECT_EQ(engine.AmplDBToADValue(0.0), 125);
    EXPECT_EQ(engine.AmplDBToADValue(20.0), 1250);
    EXPECT_TRUE(engine.RecalcEchoListAmplADValues(true));
}

// The shorter reply gives the same distances as the P350's, since the conversion does not use the
// multiplier.
TEST_F(KR610Echo, ReadsTheCalibrationWithoutTheMultiplier)
{
    ASSERT_EQ(Answer202(engine, Reply202({}, 22)), cerr_OK);
    EXPECT_NEAR(engine.EchoPages().SampleIndexToDistance(110, kMetre), 1.5, 1e-6);
    EXPECT_EQ(Info(engine, 2030), nullptr);
}

TEST_F(P350Echo, MeasuredDistanceIsStoredOnlyWithASelectedPeak)
{
    TZorP350VariablesExtHolder* ext = engine.VariablesExtHolder();
    ext->SetDistValue(4.75);
    ext->SetLevDistValueUnitCode(kMetre);
    ext->SetLevDistValueUnitStr(QStringLiteral("m"));
    TEchoInfoStorageHolder* s = engine.EchoInfoStorageHolder();
    TEchoListItems* list = s->EchoList();
    // The peak is added unselected. Ending the read still succeeds, but no measured distance is
    // stored.
    list->AddNewItem(2.0, 30.0, QString());
    ASSERT_TRUE(engine.EndEchoListAndLFMapReadForBatch());
    EXPECT_FALSE(s->MDistValueValid());
    EXPECT_EQ(s->MDistValue(), 0.0);

    list->GetItem(0)->SetSelectedPeak(true);
    ASSERT_TRUE(engine.EndEchoListAndMapsReadForBatch());
    EXPECT_TRUE(s->MDistValueValid());
    // The stored distance is the device's 4.75 from the variables holder, not the selected peak's
    // own 2.0; the selection merely decides whether it is stored.
    EXPECT_EQ(s->MDistValue(), 4.75);
    EXPECT_EQ(s->MDistValueUnitCode(), kMetre);
    EXPECT_EQ(s->MDistValueUnitStr(), QStringLiteral("m"));
}

// The 203 reply must not be decoded as a 202 one. Its bytes are zero where a 202 reply has the
// sample distance, so a mix-up would replace the step of 0.01 with 0.
TEST_F(P350Echo, SweepControlWriteReplyKeepsItsOwnLayout)
{
    ASSERT_EQ(Answer202(engine, Reply202({})), cerr_OK);
    ASSERT_TRUE(engine.WriteSweepControl_Cmd203(0, 1234));
    Bytes reply = Pair(0, 0);
    reply.resize(36, 0);
    // High byte first: 0x04D2 is 1234, the length written above.
    reply[12] = 0x04; // long sweep length: 16 bits behind the status bytes and 10 more
    reply[13] = 0xD2;
    ASSERT_EQ(Reply(engine, 203, reply), cerr_OK);
    EXPECT_EQ(engine.SweepControlDataSettings()->Value(tUSwC_LongSweepLengthInMSec), 1234.0);
    EXPECT_FLOAT_EQ(float(Info(engine, 2027)->Value()), 0.01f) << "the calibration stays as 202 sent it";
    EXPECT_TRUE(Map()->OneSampleDistValid());
}
