// The model frames' picture choices and simulation mode list, without a display.
#include "devices/ZorModelFrameRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zorframes;

namespace {

// Checks the lookups that turn parameter values into picture names and simulation list entries.
// The picture tests are tables of inputs and expected names, where an empty name means no picture.
// For tanks the path has two steps: shape and bottom become one code, and the code becomes a name
// for the chosen family.
TEST(ZorFrameTankPicture, ShapeCodesOfBothFamilies)
{
    struct Case {
        int shape, bottom;
        const char* p350;
        const char* kr610;
    };
    // In these rows KR610 numbers a shape one higher than P350: fekvo_hengeres_b2 is 3/2 for P350
    // and 4/2 for KR610. Not every bottom has a picture: P350 has one for 1/0 but none for 1/2.
    const Case cases[] = {
        { 0, 0, "allo_hengeres_domboru_b0", "" },
        { 0, 3, "allo_hengeres_domboru_b3", "" },
        { 1, 0, "allo_hengeres_kupos", "allo_hengeres_domboru_b0" },
        { 1, 2, "", "allo_hengeres_domboru_b2" },
        { 2, 0, "allo_hasab_gula", "allo_hengeres_kupos" },
        { 3, 2, "fekvo_hengeres_b2", "" },
        { 4, 2, "", "fekvo_hengeres_b2" },
        { 4, 0, "gomb", "fekvo_hengeres_b0" },
        { 5, 0, "", "gomb" },
        { 3, -1, "fekvo_hengeres_b0", "allo_hasab_gula" }, // no bottom value: 10 x shape
        { 2, -1, "allo_hasab_gula", "allo_hengeres_kupos" },
        { 6, 0, "", "" },
        { -1, -1, "", "" },
    };
    for (const Case& c : cases) {
        const int code = TankShapeCode(c.shape, c.bottom);
        EXPECT_EQ(TankPictureName(code, true).toStdString(), c.p350) << c.shape << "/" << c.bottom;
        EXPECT_EQ(TankPictureName(code, false).toStdString(), c.kr610) << c.shape << "/" << c.bottom;
    }
}

TEST(ZorFrameRelayPicture, P350ByPositionsKR610ByValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(EnAboveDen(2, 1));
    EXPECT_FALSE(EnAboveDen(1, 1));
    EXPECT_FALSE(EnAboveDen(1, 2));
    // NaN on either side counts as above, which a plain "greater than" would not give; equal
    // values do not.
    EXPECT_TRUE(EnAboveDen(nan, 1));
    EXPECT_TRUE(EnAboveDen(1, nan));

    struct Case {
        int mode, function;
        bool enAbove;
        const char* p350;  // mode and function as positions
        const char* kr610; // the same numbers as item values
    };
    // Mode 1 for P350 matches mode 0 for KR610: 1/0 and 0/0 both give picture 01 with enAbove true
    // and 02 with it false. Function 1 gives 03 and 04 in the same way.
    const Case cases[] = {
        { 1, 0, true, "P350ReleFunkcio_01", "" },
        { 1, 0, false, "P350ReleFunkcio_02", "" },
        { 1, 1, true, "P350ReleFunkcio_03", "" },
        { 1, 1, false, "P350ReleFunkcio_04", "" },
        { 1, 5, true, "P350ReleFunkcio_00", "" },
        { 4, 0, false, "P350ReleFunkcio_07", "" },
        { 0, 0, true, "", "KR610ReleFunkcio_01" },
        { 0, 0, false, "", "KR610ReleFunkcio_02" },
        { 0, 1, true, "", "KR610ReleFunkcio_03" },
        { 0, 1, false, "", "KR610ReleFunkcio_04" },
        { 0, 2, false, "", "KR610ReleFunkcio_00" },
        { 3, 1, true, "", "KR610ReleFunkcio_07" },
        { 2, 0, true, "", "" },
        { -1, -1, true, "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P350RelayPictureName(c.mode, c.function, c.enAbove).toStdString(), c.p350) << c.mode << c.function;
        EXPECT_EQ(KR610RelayPictureName(c.mode, c.function, c.enAbove).toStdString(), c.kr610) << c.mode << c.function;
    }
}

TEST(ZorFrameFlumePicture, RangesAndTwoDigitNames)
{
    struct Case {
        int value;
        const char* name;
    };
    // The rows sit on both sides of the limits: 8 and 9, 20 and 21, 108 and 109. 100 and 108 share
    // picture 10, but 121 has none, so dividing by ten is not the whole rule.
    const Case cases[] = {
        { 0, "PharshallCsatornaKepek_00_08" }, { 8, "PharshallCsatornaKepek_00_08" },
        { 9, "PharshallCsatornaKepek_09" },    { 15, "PharshallCsatornaKepek_15" },
        { 20, "PharshallCsatornaKepek_20" },   { 21, "" },
        { 100, "PharshallCsatornaKepek_10" },  { 104, "PharshallCsatornaKepek_10" },
        { 108, "PharshallCsatornaKepek_10" },  { 109, "" },
        { 121, "" },                           { -1, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlumePictureName(c.value).toStdString(), c.name) << c.value;
}

TEST(ZorFrameSimulation, ModesWithoutTextShowTheirNumber)
{
    EXPECT_EQ(SimulationModeItems(),
              (QStringList { QStringLiteral("Off=0"), QStringLiteral("Triangle wave=1"), QStringLiteral("Fix value (P86)=2") }));
    EXPECT_EQ(SimulationModeItemFor(1), QStringLiteral("Triangle wave=1"));
    // A mode without its own text uses its number for both halves of the entry.
    EXPECT_EQ(SimulationModeItemFor(3), QStringLiteral("3=3"));
    EXPECT_EQ(SimulationModeItemFor(12), QStringLiteral("12=12"));
    EXPECT_FALSE(IsSimModeOn(0));
    EXPECT_FALSE(IsSimModeOn(-1));
    EXPECT_TRUE(IsSimModeOn(1));
    // Being on does not depend on having a text: 4 is on, while 0 and -1 are off.
    EXPECT_TRUE(IsSimModeOn(4));
}

} // namespace
