// The check a linearisation table passes before it is sent: its codes, the
// blamed point, the zero rules and tables with empty rows between points.
#include "files/VMTTableCheck.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Row {
    double in;
    double out;
    bool filled = true;
};

struct CheckCase {
    const char* name;
    std::vector<Row> rows;
    bool zeroPair; // LehetNullaKetOutElem
    bool ok;
    int code;
    int point;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class VMTTableCheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(VMTTableCheckCases, FirstGenerationTable)
{
    const CheckCase& c = GetParam();
    TVMTHolder table;
    for (const Row& r : c.rows) {
        TVMTItem* it = table.AddNewItem(float(r.in), float(r.out), QString());
        ASSERT_NE(it, nullptr);
        it->SetValueOkValid(r.filled);
    }
    int code = 77;
    int point = 77;
    EXPECT_EQ(CheckVMTTable(&table, c.zeroPair, code, point), c.ok);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(point, c.point);
}

TEST_P(VMTTableCheckCases, SecondGenerationTable)
{
    const CheckCase& c = GetParam();
    TVMTableItems_V3 table;
    for (const Row& r : c.rows) {
        TVMTableItem_V3* it = table.AddNewItem(r.in, r.out, QString());
        ASSERT_NE(it, nullptr);
        if (!r.filled)
            it->SetValueOkValid(false);
    }
    int code = 77;
    int point = 77;
    EXPECT_EQ(CheckVMTTable(&table, c.zeroPair, code, point), c.ok);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(point, c.point);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, VMTTableCheckCases,
    ::testing::Values(
        CheckCase { "OnePointPasses", { { 5, 10 } }, false, true, 0, -1 },
        CheckCase { "OnePointZeroSource", { { 0, 10 } }, false, false, -1, 1 },
        CheckCase { "OnePointZeroOutput", { { 3, 0 } }, true, false, -1, 1 },
        CheckCase { "NoPoints", {}, false, false, 255, -1 },
        CheckCase { "AllRowsEmpty", { { 1, 1, false }, { 2, 2, false } }, false, false, 255, -1 },
        CheckCase { "SourceRepeats", { { 1, 1 }, { 2, 2 }, { 2, 3 } }, false, false, 1, 3 },
        CheckCase { "OutputFalls", { { 1, 1 }, { 2, 3 }, { 3, 2 } }, false, false, 2, 3 },
        CheckCase { "TwoZeroOutputsAllowed", { { 1, 0 }, { 2, 0 }, { 3, 5 }, { 4, 8 } }, true, true, 0, -1 },
        CheckCase { "ZeroOutputOnThirdPoint", { { 1, -2 }, { 2, -1 }, { 3, 0 }, { 4, 5 } }, true, false, 2, 4 },
        CheckCase { "ZeroOutputsNotAllowed", { { 1, 0 }, { 2, 0 }, { 3, 5 } }, false, false, 2, 2 },
        CheckCase { "NaNSource", { { 1, 1 }, { kNaN, 2 } }, false, false, 1, 2 },
        CheckCase { "NaNOutput", { { 1, kNaN }, { 2, 2 } }, false, false, 2, 2 },
        // Empty rows between points: only the filled ones count and the
        // blamed number is the row of the point.
        CheckCase { "GapsPass", { { 1, 1 }, { 0, 0, false }, { 2, 2 } }, false, true, 0, -1 },
        CheckCase { "GapsBlameTheRow", { { 1, 1 }, { 9, 9, false }, { 2, 2 }, { 0, 0, false }, { 1.5, 3 } }, false,
                    false, 1, 5 },
        CheckCase { "LeadingEmptyRow", { { 0, 0, false }, { 4, 4 } }, false, true, 0, -1 }),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(VMTTableCheck, WithoutATable)
{
    int code = 0;
    int point = 0;
    EXPECT_FALSE(CheckVMTTable(static_cast<const TVMTHolder*>(nullptr), false, code, point));
    EXPECT_EQ(code, -255);
    EXPECT_EQ(point, -1);
    EXPECT_FALSE(CheckVMTTable(static_cast<const TVMTableItems_V3*>(nullptr), false, code, point));
    EXPECT_EQ(code, -255);
}

TEST(VMTTableCheck, APointMarkedWrongRefusesTheTableAndIsNamed)
{
    TVMTableItems_V3 table;
    for (int i = 1; i <= 4; ++i)
        table.AddNewItem(i, i * 10.0, QString());
    table.Items(2)->SetItemValueWrong();
    int code = 0;
    int point = 0;
    EXPECT_FALSE(CheckVMTTable(&table, false, code, point));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(point, 3);
    EXPECT_TRUE(VMTCheckErrorText(code, point).contains(QLatin1String("point 3")));

    table.Items(2)->SetItemOk();
    EXPECT_TRUE(CheckVMTTable(&table, false, code, point));
}

TEST(VMTTableCheck, MessageTexts)
{
    EXPECT_TRUE(VMTCheckErrorText(255, -1).isEmpty());
    EXPECT_TRUE(VMTCheckErrorText(0, -1).isEmpty());
    EXPECT_EQ(VMTCheckErrorText(-1, 1), QStringLiteral("The table contains values of only 0.0 items! \r\n Please check the values"));
    EXPECT_EQ(VMTCheckErrorText(2, 4),
              QStringLiteral("The table values are not strictly monotone increasing! [4/2] \r\nPlease check your values!"));
    EXPECT_FALSE(VMTCheckErrorText(-255, -1).isEmpty());
}

} // namespace
