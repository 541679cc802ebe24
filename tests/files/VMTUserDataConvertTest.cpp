// The unit panel's conversions between the user's values (distance or level,
// volume or free volume, in the user's units) and the device's values, in both
// directions, their failures, and what a read of the table does to the panel's
// parameters.
#include "files/VMTUserDataConvert.h"

#include "common/BuiltInModelFiles.h"
#include "devices/ZorUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A reason as the user reads it: numbers with the user's decimal separator.
QString InUserLocale(const char* text)
{
    // Only a point between two digits is replaced. In "0.200 CuMt ... unit m." the number gets the
    // user's separator and the full stop stays.
    static const QRegularExpression decimalPoint(QStringLiteral("(\\d)\\.(\\d)"));
    return QString::fromUtf8(text).replace(decimalPoint, QStringLiteral("\\1") + SystemDecimalSeparator() + QStringLiteral("\\2"));
}

constexpr uint8_t kM = 45;
constexpr uint8_t kCm = 48;
constexpr uint8_t kL = 41;
constexpr uint8_t kM3 = 43;

// One point's value on the tested column, on both sides. The side to be calculated only holds a
// starting value, which is usually 0; another number there, such as 7, shows whether a failed
// conversion left it alone.
struct Pt {
    double user;
    uint8_t userUnit;
    double dev;
    uint8_t devUnit;
};

// One column's case: the other column holds a harmless point.
struct ConvCase {
    const char* name;
    // Selects the column that Panel and Fill set up from the case.
    bool sourceColumn; // else the output column
    int kind;
    double span; // maximum distance or total volume
    uint8_t spanUnit;
    std::vector<Pt> points;
    // One entry per point, as in status: the table tests index both by the point's place, so a
    // shorter list would be read past its end.
    std::vector<double> expected; // the converted side, per point
    std::vector<QString> status;
    // What the calculation returns. A point marked for a negative result does not make it false;
    // an unknown kind or a unit that cannot be converted does.
    bool ok;
};

// Lets GoogleTest name a failing case instead of printing the bytes of the struct.
void PrintTo(const ConvCase& c, std::ostream* os) { *os << c.name; }

// The case's kind and span go to the tested column. The other column gets the kind that does not
// count down, level (2) or volume (1), with a span in its own unit, so a failure can only come
// from the tested one.
TVMTUnitPanelValues Panel(const ConvCase& c)
{
    TVMTUnitPanelValues v;
    v.SourceKind = c.sourceColumn ? c.kind : 2;
    v.OutputKind = c.sourceColumn ? 1 : c.kind;
    v.MaxDist = c.sourceColumn ? c.span : 10;
    v.MaxDistUnitCode = c.sourceColumn ? c.spanUnit : kM;
    v.TotalVolume = c.sourceColumn ? 1000 : c.span;
    v.TotalVolumeUnitCode = c.sourceColumn ? kL : c.spanUnit;
    return v;
}

// The panel written out in full for the tests outside the case tables, with kinds and spans for
// both columns.
TVMTUnitPanelValues PanelOf(int sourceKind, int outputKind, double maxDist, uint8_t distUnit, double volume,
                            uint8_t volumeUnit)
{
    TVMTUnitPanelValues v;
    v.SourceKind = sourceKind;
    v.OutputKind = outputKind;
    v.MaxDist = maxDist;
    v.MaxDistUnitCode = distUnit;
    v.TotalVolume = volume;
    v.TotalVolumeUnitCode = volumeUnit;
    return v;
}

// Points with the case's values on its column, the other column 1 to 1.
void Fill(TVMTableItems_V3& t, const ConvCase& c, bool userSide)
{
    // Puts the same case on either side of the pair: userSide says which side the calculation will
    // start from. Its assertion returns only from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    for (size_t i = 0; i < c.points.size(); ++i) {
        const Pt& p = c.points[i];
        TVMTableItem_V3* it = t.AddNewItem(1, 0, QString());
        ASSERT_NE(it, nullptr);
        const TVMTColumn devCol = c.sourceColumn ? vmtcInput : vmtcOutput;
        const TVMTColumn userCol = c.sourceColumn ? vmtcUserInput : vmtcUserOutput;
        const TVMTColumn devOther = c.sourceColumn ? vmtcOutput : vmtcInput;
        const TVMTColumn userOther = c.sourceColumn ? vmtcUserOutput : vmtcUserInput;
        // The unit texts stay empty: the codes alone decide how a value is converted.
        it->SetUnit(devCol, QString(), p.devUnit);
        it->SetUnit(userCol, QString(), p.userUnit);
        it->SetUnit(devOther, QString(), c.sourceColumn ? kL : kM);
        // On the other column both sides have the same unit, so its values pass through unchanged.
        it->SetUnit(userOther, QString(), c.sourceColumn ? kL : kM);
        it->SetValue(userCol, p.user);
        it->SetValue(devCol, p.dev);
        // The other side of the pair: a level or a volume of i + 1, kept as it is.
        it->SetValue(userSide ? userOther : devOther, double(i + 1));
    }
}

class UserToDevice : public ::testing::TestWithParam<ConvCase> {};

TEST_P(UserToDevice, ConvertsThePointsColumn)
{
    const ConvCase& c = GetParam();
    TVMTableItems_V3 t;
    ASSERT_NO_FATAL_FAILURE(Fill(t, c, true));
    THARTValueConverter conv;
    // The false asks for no stop at the first error, so the points after a failed one are
    // calculated and checked too.
    EXPECT_EQ(CalcVMTDevDataFromUserData(&t, Panel(c), &conv, false), c.ok);
    const TVMTColumn devCol = c.sourceColumn ? vmtcInput : vmtcOutput;
    for (size_t i = 0; i < c.points.size(); ++i) {
        const TVMTableItem_V3* it = t.Items(int(i));
        EXPECT_NEAR(it->Value(devCol), c.expected[i], 1e-9) << "point " << i + 1;
        EXPECT_EQ(it->Status(), c.status[i]) << "point " << i + 1;
        // The wrong state and the status text go together: a point has both or neither.
        EXPECT_EQ(it->ItemState() == BTItemS_ItemValueWrong, !c.status[i].isEmpty()) << "point " << i + 1;
    }
}

// The first two mark a point whose result is negative, in the source or the output column; the
// calculation still returns true. The other two stand for an unknown kind and for a failed unit
// conversion, and make it return false.
const QString kIn = QStringLiteral("Conv. error! (input)");
const QString kOut = QStringLiteral("Conv. error! (output)");
const QString kState = QStringLiteral("Conv. error! - not possible state");
const QString kUnit = QStringLiteral("Error @ Value Converting...");

// A distance or a free volume is taken from the span, after conversion to the device's unit: 10 -
// 2 = 8 m, 150 cm gives 10 - 1.5 = 8.5 m, and 1000 - 950 = 50 l. Beyond the span the negative
// result is stored as it is, 10 - 12 = -2, and the point is marked. In the last case litres cannot
// become metres, so the second point's device value stays 7.
INSTANTIATE_TEST_SUITE_P(
    Table, UserToDevice,
    ::testing::Values(
        ConvCase { "DistanceCountsDown", true, 1, 10, kM, { { 2, kM, 0, kM }, { 9.5, kM, 0, kM }, { 12, kM, 0, kM } },
                   { 8, 0.5, -2 }, { {}, {}, kIn }, true }, // a negative point is marked, not a failure
        ConvCase { "DistanceInCentimetres", true, 1, 10, kM, { { 150, kCm, 0, kM } }, { 8.5 }, { {} }, true },
        ConvCase { "LevelKeepsItsValue", true, 2, 10, kM, { { 3, kM, 0, kM } }, { 3 }, { {} }, true },
        ConvCase { "FreeVolumeCountsDown", false, 2, 1000, kL, { { 100, kL, 0, kL }, { 950, kL, 0, kL } }, { 900, 50 },
                   { {}, {} }, true },
        ConvCase { "NegativeFreeVolume", false, 2, 1000, kL, { { 1200, kL, 0, kL } }, { -200 }, { kOut }, true },
        ConvCase { "CubicMetresToLitres", false, 1, 1000, kL, { { 1.5, kM3, 0, kL } }, { 1500 }, { {} }, true },
        ConvCase { "UnknownSourceKind", true, 3, 10, kM, { { 1, kM, 0, kM }, { 2, kM, 0, kM } }, { 0, 0 },
                   { kState, kState }, false },
        ConvCase { "UnknownOutputKind", false, 0, 1000, kL, { { 1, kL, 0, kL } }, { 0 }, { kState }, false },
        // A unit that cannot become the device's: the point keeps its value and is marked.
        ConvCase { "UnitOfAnotherClass", true, 2, 10, kM, { { 1, kM, 0, kM }, { 2, kL, 7, kM } }, { 1, 7 },
                   { {}, kUnit }, false }),
    [](const ::testing::TestParamInfo<ConvCase>& i) { return std::string(i.param.name); });

class DeviceToUser : public ::testing::TestWithParam<ConvCase> {};

// The way back from the device's values. Fill puts the other column's numbers on the device side
// this time, and the user column is what gets calculated.
TEST_P(DeviceToUser, ConvertsThePointsColumn)
{
    const ConvCase& c = GetParam();
    TVMTableItems_V3 t;
    ASSERT_NO_FATAL_FAILURE(Fill(t, c, false));
    THARTValueConverter conv;
    EXPECT_EQ(CalcVMTUserDataFromDevData(&t, Panel(c), &conv, false), c.ok);
    const TVMTColumn userCol = c.sourceColumn ? vmtcUserInput : vmtcUserOutput;
    for (size_t i = 0; i < c.points.size(); ++i) {
        const TVMTableItem_V3* it = t.Items(int(i));
        EXPECT_NEAR(it->Value(userCol), c.expected[i], 1e-9) << "point " << i + 1;
        EXPECT_EQ(it->Status(), c.status[i]) << "point " << i + 1;
    }
}

// The span is converted to the user's unit before the value is taken from it: 10 m is 1000 cm, and
// less 800 cm that leaves 200. Likewise 1 m3 is 1000 l, and less 900 l that leaves 100. A level of
// 11 m under a maximum of 10 m gives the distance -1, which is stored and marked.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceToUser,
    ::testing::Values(
        ConvCase { "DistanceFromLevel", true, 1, 10, kM, { { 0, kM, 8, kM }, { 0, kM, 0.5, kM } }, { 2, 9.5 },
                   { {}, {} }, true },
        // The maximum distance is taken into the user's unit too.
        ConvCase { "DistanceInCentimetres", true, 1, 10, kM, { { 0, kCm, 8, kM } }, { 200 }, { {} }, true },
        ConvCase { "FreeVolumeFromVolume", false, 2, 1, kM3, { { 0, kL, 900, kL } }, { 100 }, { {} }, true },
        ConvCase { "VolumeInCubicMetres", false, 1, 1000, kL, { { 0, kM3, 2500, kL } }, { 2.5 }, { {} }, true },
        ConvCase { "DistanceBeyondTheMaximum", true, 1, 10, kM, { { 0, kM, 11, kM } }, { -1 }, { kIn }, true }),
    [](const ::testing::TestParamInfo<ConvCase>& i) { return std::string(i.param.name); });

// The second of three points has its level in litres, which cannot become metres. With the stop
// asked for, point 1 is calculated, point 2 is marked, and point 3 keeps its 0 and its empty
// status.
TEST(VMTUserDataConvert, StopOnErrorLeavesTheLaterPointsAlone)
{
    // The expected values and texts can stay empty, as Fill and Panel do not read them.
    ConvCase c { "", true, 2, 10, kM, { { 1, kM, 0, kM }, { 2, kL, 0, kM }, { 3, kM, 0, kM } }, {}, {}, false };
    TVMTableItems_V3 t;
    ASSERT_NO_FATAL_FAILURE(Fill(t, c, true));
    THARTValueConverter conv;
    EXPECT_FALSE(CalcVMTDevDataFromUserData(&t, Panel(c), &conv, true));
    EXPECT_EQ(t.Items(0)->InputValue(), 1);
    EXPECT_EQ(t.Items(1)->Status(), kUnit);
    EXPECT_EQ(t.Items(2)->InputValue(), 0) << "not reached";
    EXPECT_TRUE(t.Items(2)->Status().isEmpty());
}

TEST(VMTUserDataConvert, NothingWithoutPointsConverterOrSpanUnits)
{
    THARTValueConverter conv;
    // Levels and volumes with usable spans, so each refusal that follows comes from the one thing
    // taken away.
    TVMTUnitPanelValues v = PanelOf(2, 1, 10, kM, 10, kL);
    TVMTableItems_V3 empty;
    EXPECT_FALSE(CalcVMTDevDataFromUserData(&empty, v, &conv, true));
    EXPECT_FALSE(CalcVMTDevDataFromUserData(nullptr, v, &conv, true));

    TVMTableItems_V3 t;
    // The device value 0 with its unit code for each column; the user's units set next are the
    // same codes, which leaves only the spans to fail.
    t.AddNewItem(1, 0.0, QString(), kM, 0.0, QString(), kL, QString());
    t.Items(0)->SetUserInputValueUnit(QString(), kM);
    t.Items(0)->SetUserOutputValueUnit(QString(), kL);
    EXPECT_FALSE(CalcVMTDevDataFromUserData(&t, v, nullptr, true));
    // A maximum distance in litres cannot become the source column's metres:
    // that stops distances (kind 1), not levels, which do not use it.
    v.MaxDistUnitCode = kL;
    EXPECT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true));
    // As a distance the same source needs the maximum in metres, and litres cannot give it.
    v.SourceKind = 1;
    EXPECT_FALSE(CalcVMTDevDataFromUserData(&t, v, &conv, true));
}

// "Calc. table values" says what stands in the way: which parameter or unit,
// which point.
TEST(VMTUserDataConvert, ACalculationSaysWhyItFails)
{
    // The expected outcome besides the returned flag. Points count from 1; -1 in point or column
    // means that the reason is not tied to a single one.
    struct Case {
        const char* name;
        int sourceKind, outputKind;
        uint8_t devOutUnit, userOutUnit, volumeUnit;
        std::vector<std::pair<double, double>> userPoints; // level m, output in userOutUnit
        bool ok;
        int point, column;
        QString reason;
    };
    // Reason is not a sign of failure by itself: the distance of 12 m beyond the 10 m maximum is
    // calculated and returns true, yet it is named as point 2. When the total volume cannot be
    // converted, the column is given without a point, because the fault lies in a parameter.
    const Case cases[] = {
        {"no points", 2, 1, kM3, kM3, kM3, {}, false, -1, -1, QStringLiteral("The table has no points to calculate.")},
        {"a volume typed for a table whose output is a level", 2, 1, kM, kM3, kM3, {{1, 0.2}, {5, 1.0}}, false, 1,
         vmtcOutput, InUserLocale("Point 1: its output value 0.200 CuMt cannot be converted into the table's output unit m.")},
        {"a free volume needs the total volume in the table's unit", 2, 2, kM, kM3, kM3, {{1, 0.2}}, false, -1, vmtcOutput,
         InUserLocale("The total tank volume (P47), 2.000 CuMt, cannot be converted into the table's output unit m.")},
        {"an unknown kind", 3, 1, kM3, kM3, kM3, {{1, 0.2}}, false, -1, -1,
         QStringLiteral("The kind of the source values is 3: only Distance (1) and Level (2) can be calculated.")},
        {"a distance beyond the maximum is marked and named, the rest calculated", 1, 1, kM3, kM3, kM3,
         {{1, 0.2}, {12, 1.0}}, true, 2, vmtcInput,
         InUserLocale("Point 2: its source value 12.000 m lies beyond the maximum measuring distance (P04).")},
        {"all well", 2, 1, kM3, kM3, kM3, {{1, 0.2}, {5, 1.0}}, true, -1, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVMTableItems_V3 t;
        for (auto [in, out] : c.userPoints) {
            // The output's unit text is "m" in every case, whatever the code. Only the two cases
            // whose code is kM quote that text in their reason.
            TVMTableItem_V3* it = t.AddNewItem(t.Count() + 1, 0.0, QStringLiteral("m"), kM, 0.0, QStringLiteral("m"), c.devOutUnit, QString());
            it->SetUserInputValueUnit(QStringLiteral("m"), kM);
            it->SetUserOutputValueUnit(QStringLiteral("CuMt"), c.userOutUnit);
            it->SetUserInputValue(in);
            it->SetUserOutputValue(out);
        }
        // The maximum is 10 m and the total volume 2 in the case's unit, which the reason writes
        // as 2.000 CuMt.
        const TVMTUnitPanelValues v = PanelOf(c.sourceKind, c.outputKind, 10, kM, 2, c.volumeUnit);
        THARTValueConverter conv;
        TVMTCalcOutcome why;
        EXPECT_EQ(CalcVMTDevDataFromUserData(&t, v, &conv, true, &why), c.ok);
        EXPECT_EQ(why.Ok, c.ok);
        EXPECT_EQ(why.Reason, c.reason);
        EXPECT_EQ(why.Point, c.point);
        EXPECT_EQ(why.Column, c.column);
    }
}

// A converter that refuses for a reason of its own (the KR610's user unit 249
// while its units per metre, P07, are 0) has that reason in the calculation's.
TEST(VMTUserDataConvert, AConverterRefusalKeepsItsReason)
{
    // The device's source unit is the manufacturer's code 249, so converting the user's metres
    // into it goes through the handler set below.
    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 0.0, QStringLiteral("bbl"), 249, 0.0, QStringLiteral("CuMt"), kM3, QString());
    it->SetUserInputValueUnit(QStringLiteral("m"), kM);
    it->SetUserOutputValueUnit(QStringLiteral("CuMt"), kM3);
    it->SetUserInputValue(1);
    it->SetUserOutputValue(0.2);
    // The converter points at the table and the table at this one, so they are declared in this
    // order and destroyed in reverse.
    TZorDefHMSUnitCodeTableOneDevice mspec; // the programming window's table: it knows 249
    mspec.LoadProgrammingWindowTable(0);
    THARTUnitCodeTableComp table;
    table.SetManufacturerSpecificUnitCodeTable(&mspec);
    THARTValueConverter conv;
    conv.SetUnitCodeTable(&table);
    // The handler sets only the refusal text and neither of its result arguments, and that counts
    // as a conversion that failed.
    conv.OnManufacturerSpecificValueConvert = [](TObject* sender, double, uint16_t, uint16_t, double&, bool&) {
        static_cast<THARTValueConverter*>(sender)->SetLastRefusal(QStringLiteral("The user units per metre (P07) are 0."));
    };
    TVMTCalcOutcome why;
    EXPECT_FALSE(CalcVMTDevDataFromUserData(&t, PanelOf(2, 1, 10, kM, 2, kM3), &conv, true, &why));
    // The converter's sentence is added after the usual one, so the user sees both the point and
    // the cause.
    EXPECT_EQ(why.Reason, InUserLocale("Point 1: its source value 1.000 m cannot be converted into the table's "
                                       "source unit bbl. The user units per metre (P07) are 0."));
}

// The device values the typed values stand for, without touching the table:
// what the check at Send compares the table's device values with.
TEST(VMTUserDataConvert, DeviceValuesOfTheTypedValuesLeaveTheTableAlone)
{
    // The user's distance of 2 m under a maximum of 10 m stands for a level of 8 m, and 1.5 m3 for
    // 1500 l. The table itself still holds 0 and 0.
    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 0.0, QStringLiteral("m"), kM, 0.0, QString(), kL, QString());
    it->SetUserInputValueUnit(QStringLiteral("m"), kM);
    it->SetUserOutputValueUnit(QString(), kM3);
    it->SetUserInputValue(2.0);
    it->SetUserOutputValue(1.5);
    TVMTUnitPanelValues v = PanelOf(1, 1, 10, kM, 2, kM3);
    THARTValueConverter conv;
    std::vector<TVMTDevPair> dev;
    ASSERT_TRUE(VMTDevValuesOfUserValues(&t, v, &conv, dev).Ok);
    // The size is asserted first, because the lines below index the list.
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_DOUBLE_EQ(dev[0].In, 8.0);
    EXPECT_DOUBLE_EQ(dev[0].Out, 1500.0);
    EXPECT_EQ(it->InputValue(), 0.0) << "the table keeps its device values";
    // The pair (8, 1500) is compared with the table's (0, 0): typed values that were never
    // calculated show up as a mismatch.
    EXPECT_FALSE(VMTDevPairMatches(dev[0], it->InputValue(), it->OutputValue()));
    // The device keeps single precision: its value read back still matches.
    EXPECT_TRUE(VMTDevPairMatches(dev[0], double(float(8.0 + 1e-7)), double(float(1500.0))));
}

// After a read the user values are computed from the device's: each point
// keeps the device's "OK!" and its downloaded mark; a calculation that gives
// new device values clears them, one that gives the same keeps them.
TEST(VMTUserDataConvert, APointKeepsWhatTheDeviceSaidOfIt)
{
    // The point starts as one the device has confirmed: 4 m and 500 l, with the status "OK!" and
    // the downloaded state.
    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 4.0, QStringLiteral("m"), kM, 500.0, QString(), kL, QString());
    it->SetUserInputValueUnit(QStringLiteral("m"), kM);
    it->SetUserOutputValueUnit(QString(), kM3);
    it->SetStatus(QStringLiteral("OK!"));
    it->SetItemOkDownloaded();
    TVMTUnitPanelValues v = PanelOf(2, 1, 10, kM, 2, kM3);
    THARTValueConverter conv;
    // Only the user side is written here, 500 l becoming 0.5 m3, so the status and state that
    // belong to the device values must survive.
    ASSERT_TRUE(CalcVMTUserDataFromDevData(&t, v, &conv, true));
    EXPECT_DOUBLE_EQ(it->UserOutputValue(), 0.5);
    EXPECT_EQ(it->Status(), QStringLiteral("OK!"));
    EXPECT_EQ(it->ItemState(), BTItemS_ItemValueDownloadedOk);
    // Calculating back gives 4 m and 500 l again. A calculation that always reset the status would
    // lose the device's answer here.
    ASSERT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true));
    EXPECT_EQ(it->Status(), QStringLiteral("OK!")) << "the same device values";
    // 0.75 m3 is 750 l, a value the device has not confirmed.
    it->SetUserOutputValue(0.75);
    ASSERT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true));
    EXPECT_DOUBLE_EQ(it->OutputValue(), 750.0);
    EXPECT_TRUE(it->Status().isEmpty()) << "new device values are not what the device said OK to";
    EXPECT_EQ(it->ItemState(), BTItemS_ItemValueChanged) << "nor marked as the device's";
}

// Points whose user values are unknown are passed over, their device values
// kept, and the outcome says which and how many were calculated; a user value
// worked out equal to the one that stood there is known all the same.
TEST(VMTUserDataConvert, UnknownUserValuesArePassedOverAndNamed)
{
    TVMTableItems_V3 t;
    for (auto [in, out] : {std::pair{1.0, 500.0}, {2.0, 750.0}}) {
        TVMTableItem_V3* it = t.AddNewItem(1, in, QStringLiteral("m"), kM, out, QString(), kL, QString());
        it->SetUserInputValueUnit(QStringLiteral("m"), kM);
        it->SetUserOutputValueUnit(QString(), kM3);
        // From here on the user values do not count, whatever numbers the fields hold.
        it->SetUserValuesUnknown();
    }
    const TVMTUnitPanelValues v = PanelOf(2, 1, 10, kM, 2, kM3);
    THARTValueConverter conv;
    TVMTCalcOutcome why;
    // Passing over every point is not a failure. The caller has to look at Calculated and Unknown
    // to learn that nothing was done.
    EXPECT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true, &why));
    EXPECT_EQ(why.Calculated, 0);
    EXPECT_EQ(why.Unknown, std::vector<int>({1, 2}));
    // Had the unknown user value been calculated as 0, the 750 l of the device would be gone.
    EXPECT_EQ(t.Items(1)->OutputValue(), 750.0);

    // Known again: point 1 given, point 2 worked out of its device values.
    t.Items(0)->SetUserOutputValue(0.5);
    t.Items(0)->SetUserInputValueValid(true);
    // Calculates the user values of this one point from its device values, 2 m and 750 l, and so
    // ends its unknown state.
    EXPECT_TRUE(CalcVMTPointUserData(&t, t.Items(1), v, &conv));
    EXPECT_FALSE(t.Items(1)->UserValuesUnknown());
    EXPECT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true, &why));
    EXPECT_EQ(why.Calculated, 2);
    EXPECT_TRUE(why.Unknown.empty());

    TVMTableItem_V3* same = t.AddNewItem(1, 3, QStringLiteral("m"), kM, 0, QString(), kL, QString());
    same->SetUserOutputValueUnit(QString(), kM3);
    same->SetUserInputValueUnit(QStringLiteral("m"), kM);
    same->SetUserValuesUnknown();
    // The field already holds the 0 that the calculation will give, so a setter that acted only on
    // a different number would leave the point unknown.
    ASSERT_EQ(same->UserOutputValue(), 0.0);
    EXPECT_TRUE(CalcVMTPointUserData(&t, same, v, &conv));
    EXPECT_TRUE(same->UserOutputValueValid() && !same->UserValuesUnknown()) << "0 worked out of 0 l is known";
}

TEST(VMTUserDataConvert, ColumnUnitChangeConvertsOnlyWhenAsked)
{
    TVMTableItems_V3 t;
    THARTValueConverter conv;
    // The change of unit is given no converter of its own as an argument; it is the table that has
    // one set.
    t.SetMyValueConverter(&conv);
    TVMTableItem_V3* it = t.AddNewItem(1, 1, QString());
    it->SetUserInputValueUnit(QStringLiteral("m"), kM);
    it->SetUserInputValue(1.5);
    // With the last argument true the value follows the unit, 1.5 m becoming 150 cm.
    EXPECT_TRUE(ChangeVMTUserColumnUnit(&t, vmtcUserInput, kCm, true));
    EXPECT_DOUBLE_EQ(it->UserInputValue(), 150);
    EXPECT_EQ(it->UserInputUnitCode(), kCm);
    EXPECT_EQ(it->UserInputUnitStr(), QStringLiteral("cm"));
    // With false only the unit changes: the number stays 150 and now means metres.
    EXPECT_TRUE(ChangeVMTUserColumnUnit(&t, vmtcUserInput, kM, false));
    EXPECT_DOUBLE_EQ(it->UserInputValue(), 150);
    EXPECT_EQ(it->UserInputUnitCode(), kM);
    // Unit codes are one byte. Cut down to a byte, -1 would become 255 and 256 would become 0, so
    // both must be refused before that.
    EXPECT_FALSE(ChangeVMTUserColumnUnit(&t, vmtcUserInput, -1, false));
    EXPECT_FALSE(ChangeVMTUserColumnUnit(&t, vmtcUserInput, 256, false));
}

// ---- the panel's parameters ------------------------------------------------

class PanelParams : public ::testing::Test {
protected:
    // The kinds and the unit choices start at 0, which is neither of the kinds 1 and 2. The
    // maximum distance is 10 m (P04) and the total volume 1000 l (P47).
    void SetUp() override
    {
        for (int n : { 700, 701, 702, 703 })
            Whole(n, 0);
        Float(4, 10, kM);
        Float(47, 1000, kL);
    }
    // Setting a value marks the parameter as changed; SetValueOkSaved takes that mark away, so
    // each test starts with nothing waiting to be sent.
    TBaseParamItem* Whole(int number, int value)
    {
        TBaseParamItem* it = h.Parameters()->Add(number, ptype_Integer, pst_NotSegmented, number);
        it->SetValueFromFloat(value);
        it->SetValueOkSaved();
        return it;
    }
    // Like Whole, but of the float type and with a unit, as the panel's two spans need it.
    TBaseParamItem* Float(int number, double value, uint8_t unit)
    {
        TBaseParamItem* it = h.Parameters()->Add(number, ptype_Float, pst_NotSegmented, number);
        it->SetValueUnitCode(unit);
        it->SetValueFromFloat(value);
        it->SetValueOkSaved();
        return it;
    }
    TBaseParamItem* P(int number) const { return h.Parameters()->GetItemByParamNumberID(number); }
    double Value(int number) const
    {
        // Stays -1 if the parameter gives no value, a number that no test expects.
        double v = -1;
        P(number)->GetValueAsFloat(v);
        return v;
    }
    TParameterHolderV3 h;
};

// Two parameters get values of their own and the rest come from SetUp, so a value read from the
// wrong number shows up.
TEST_F(PanelParams, ReadsTheSixParameters)
{
    P(700)->SetValueFromFloat(1);
    P(703)->SetValueFromFloat(kL);
    TVMTUnitPanelValues v;
    ASSERT_TRUE(ReadVMTUnitPanelValues(&h, v));
    EXPECT_EQ(v.SourceKind, 1);
    EXPECT_EQ(v.OutputUnitCode, kL);
    EXPECT_EQ(v.MaxDist, 10);
    EXPECT_EQ(v.MaxDistUnitCode, kM);
    EXPECT_EQ(v.TotalVolume, 1000);
    EXPECT_EQ(v.TotalVolumeUnitCode, kL);
    EXPECT_FALSE(ReadVMTUnitPanelValues(nullptr, v));
}

TEST_F(PanelParams, AMissingOrWrongTypedParameterIsRefused)
{
    TParameterHolderV3 other;
    TVMTUnitPanelValues v;
    EXPECT_FALSE(ReadVMTUnitPanelValues(&other, v));
    // First the holder is empty, then only P47 is absent, and at last all six are there but P04
    // and P47 are whole numbers. Each stage must be refused.
    for (int n : { 700, 701, 702, 703, 4 })
        other.Parameters()->Add(n, ptype_Integer, pst_NotSegmented, n);
    EXPECT_FALSE(ReadVMTUnitPanelValues(&other, v)) << "no P47";
    other.Parameters()->Add(47, ptype_Integer, pst_NotSegmented, 47);
    EXPECT_FALSE(ReadVMTUnitPanelValues(&other, v)) << "whole numbers where floats belong";
}

// The reset takes the user units from the table into P702 and P703 but leaves kinds of 1 or 2
// alone. P700 goes in changed and P701 saved, so both marks can be checked for being kept.
TEST_F(PanelParams, AReadKeepsTheUsersKindsAndMarksNothingChanged)
{
    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 1, QString());
    it->SetUserInputValueUnit(QStringLiteral("cm"), kCm);
    it->SetUserOutputValueUnit(QStringLiteral("m3"), kM3);

    P(700)->SetValueFromFloat(1); // the user's choice, not yet sent
    P(701)->SetValueFromFloat(2);
    P(701)->SetValueOkSaved();
    ASSERT_TRUE(P(700)->ValueChanged());
    ASSERT_TRUE(ResetVMTPanelParamsFromTable(&h, &t));
    EXPECT_EQ(Value(700), 1);
    EXPECT_TRUE(P(700)->ValueChanged()) << "the user's change is still to be sent";
    EXPECT_EQ(Value(701), 2);
    EXPECT_FALSE(P(701)->ValueChanged());
    EXPECT_EQ(Value(702), kCm);
    EXPECT_EQ(Value(703), kM3);
    EXPECT_FALSE(P(702)->ValueChanged());
    EXPECT_FALSE(P(703)->ValueChanged());
}

// SetUp leaves both kinds at 0. The source becomes a level (2) and the output a volume (1), and
// although both are written, neither may look like a change by the user.
TEST_F(PanelParams, AKindOutsideOneAndTwoGetsItsDefaultAsRead)
{
    TVMTableItems_V3 t;
    t.AddNewItem(1, 1, QString());
    ASSERT_TRUE(ResetVMTPanelParamsFromTable(&h, &t));
    EXPECT_EQ(Value(700), 2);
    EXPECT_EQ(Value(701), 1);
    EXPECT_FALSE(P(700)->ValueChanged());
    EXPECT_FALSE(P(701)->ValueChanged());
    EXPECT_FALSE(ResetVMTPanelParamsFromTable(&h, nullptr));
}

// ---- the built-in models ---------------------------------------------------

// Every model's programming window binds its unit panel to P700-P703: they must
// be whole numbers whose names offer both kinds and the table's own units, or
// "Calc. table values" can never turn a user's point into a device value.
class BuiltInModelPanel : public ::testing::TestWithParam<std::string> {};

// Takes a model from its file to a calculated point, so a model whose parameters are there but
// cannot work together fails as well.
TEST_P(BuiltInModelPanel, OffersTheKindsAndUnitsAndConvertsAPoint)
{
    TParameterHolderV3 h;
    ASSERT_GT(h.LoadBuiltInModel(QString::fromStdString(GetParam())), 0);
    struct Offer {
        int number;
        std::vector<int> values;
    };
    // The kinds 1 and 2 for P700 and P701, then the length units for P702 and the volume units for
    // P703; a model may offer more than these.
    for (const Offer& o : { Offer { 700, { 1, 2 } }, Offer { 701, { 1, 2 } }, Offer { 702, { kM, kCm } },
                            Offer { 703, { kM3, kL } } }) {
        TBaseParamItem* item = h.Parameters()->GetItemByParamNumberID(o.number);
        ASSERT_NE(item, nullptr) << o.number;
        EXPECT_TRUE(item->Used()) << o.number;
        TValueNameList* names = item->SelectedValueNameList();
        ASSERT_NE(names, nullptr) << o.number;
        for (int v : o.values)
            EXPECT_NE(names->GetItemByValue(v), nullptr) << o.number << " lacks " << v;
    }
    // The spans are set as bare numbers in the model's own units, so the results below come out
    // only where those are metres and cubic metres.
    h.Parameters()->GetItemByParamNumberID(4)->SetValueFromFloat(10);
    h.Parameters()->GetItemByParamNumberID(47)->SetValueFromFloat(30);

    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 1, QString());
    ASSERT_NE(it, nullptr);
    for (TVMTColumn c : { vmtcInput, vmtcUserInput })
        it->SetUnit(c, QStringLiteral("m"), kM);
    for (TVMTColumn c : { vmtcOutput, vmtcUserOutput })
        it->SetUnit(c, QStringLiteral("CuMt"), kM3);
    // Carries the point's units into P702 and P703. The kinds are set after it, so they are the
    // ones the calculation uses.
    ASSERT_TRUE(ResetVMTPanelParamsFromTable(&h, &t));
    // A distance of 7.5 m from the top and 12 m3 still free.
    h.Parameters()->GetItemByParamNumberID(700)->SetValueFromFloat(1);
    h.Parameters()->GetItemByParamNumberID(701)->SetValueFromFloat(2);
    it->SetUserInputValue(7.5);
    it->SetUserOutputValue(12);
    TVMTUnitPanelValues v;
    ASSERT_TRUE(ReadVMTUnitPanelValues(&h, v));
    THARTValueConverter conv;
    ASSERT_TRUE(CalcVMTDevDataFromUserData(&t, v, &conv, true)) << it->Status().toStdString();
    // The level is 10 - 7.5 = 2.5 m and the volume 30 - 12 = 18 m3.
    EXPECT_DOUBLE_EQ(it->InputValue(), 2.5);
    EXPECT_DOUBLE_EQ(it->OutputValue(), 18);
}

// One test for each model file. The file's name becomes the test's name, so the names must be
// unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Models, BuiltInModelPanel, ::testing::ValuesIn(testsupport::BuiltInModelFiles()),
                         [](const auto& info) { return info.param; });

} // namespace
