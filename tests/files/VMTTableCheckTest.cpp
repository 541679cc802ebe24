// The check a linearisation table passes before it is sent: its codes, the
// blamed point, the zero rules and tables with empty rows between points.
#include "files/VMTTableCheck.h"
#include "sim/MakerDevice.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <array>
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
        // The device reports a table of fewer than 2 points as an error: none goes.
        CheckCase { "OnePoint", { { 5, 10 } }, false, false, 5, 1 },
        CheckCase { "OnePointZeroSource", { { 0, 10 } }, false, false, 5, 1 },
        CheckCase { "OnePointZeroOutput", { { 3, 0 } }, true, false, 5, 1 },
        CheckCase { "OnePointAmongEmptyRows", { { 0, 0, false }, { 4, 4 }, { 9, 9, false } }, false, false, 5, 2 },
        CheckCase { "TwoPointsPass", { { 5, 10 }, { 6, 11 } }, false, true, 0, -1 },
        // The device takes (0, 0) for the end of its table, also where zero outputs are let through.
        CheckCase { "EndPairFirst", { { 0, 0 }, { 1, 0 }, { 2, 5 } }, true, false, 7, 1 },
        CheckCase { "ZeroSourceWithOutputPasses", { { 0, 1 }, { 1, 2 } }, false, true, 0, -1 },
        CheckCase { "NoPoints", {}, false, false, 255, -1 },
        CheckCase { "AllRowsEmpty", { { 1, 1, false }, { 2, 2, false } }, false, false, 255, -1 },
        CheckCase { "SourceRepeats", { { 1, 1 }, { 2, 2 }, { 2, 3 } }, false, false, 1, 3 },
        CheckCase { "OutputFalls", { { 1, 1 }, { 2, 3 }, { 3, 2 } }, false, false, 2, 3 },
        CheckCase { "TwoZeroOutputsAllowed", { { 1, 0 }, { 2, 0 }, { 3, 5 }, { 4, 8 } }, true, true, 0, -1 },
        // A zero output only on points 1 and 2: a zero on point 3 or later is
        // blamed on the point after it, also where the outputs rise through it.
        CheckCase { "ZeroOnPointThree", { { 1, -2 }, { 2, -1 }, { 3, 0 }, { 4, 5 } }, true, false, 2, 4 },
        CheckCase { "ZerosOnPointsTwoAndThree", { { 1, -1 }, { 2, 0 }, { 3, 0 }, { 4, 5 } }, true, false, 2, 4 },
        CheckCase { "ThreeZeros", { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 5 } }, true, false, 2, 4 },
        // Nothing follows the last point: its zero is compared with nothing.
        CheckCase { "ZeroOnTheLastPoint", { { 1, -2 }, { 2, -1 }, { 3, 0 } }, true, true, 0, -1 },
        // After a zero on point 1 or 2 the outputs never fall (the device refuses it).
        CheckCase { "ZeroThenFalls", { { 1, 0 }, { 2, -1 } }, true, false, 2, 2 },
        CheckCase { "TwoZerosThenFalls", { { 1, 0 }, { 2, 0 }, { 3, -1 } }, true, false, 2, 3 },
        CheckCase { "EqualOutputsAboveZero", { { 1, 5 }, { 2, 5 }, { 3, 6 } }, true, false, 2, 2 },
        CheckCase { "ZeroAfterAPoint", { { 1, 5 }, { 2, 0 } }, true, false, 2, 2 },
        CheckCase { "ZeroOutputsNotAllowed", { { 1, 0 }, { 2, 0 }, { 3, 5 } }, false, false, 2, 2 },
        CheckCase { "NaNSource", { { 1, 1 }, { kNaN, 2 } }, false, false, 1, 2 },
        CheckCase { "NaNOutput", { { 1, kNaN }, { 2, 2 } }, false, false, 2, 2 },
        // Empty rows between points: only the filled ones count and the
        // blamed number is the row of the point.
        CheckCase { "GapsPass", { { 1, 1 }, { 0, 0, false }, { 2, 2 } }, false, true, 0, -1 },
        CheckCase { "GapsBlameTheRow", { { 1, 1 }, { 9, 9, false }, { 2, 2 }, { 0, 0, false }, { 1.5, 3 } }, false,
                    false, 1, 5 },
        CheckCase { "LeadingEmptyRow", { { 0, 0, false }, { 4, 4 }, { 5, 5 } }, false, true, 0, -1 }),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// The check refuses what the device refuses: the simulated device, on its
// table (P40's calculation mode digit), reports a table that the check
// refuses with its error word's "not rising" bits, and one the check lets
// through with neither.
TEST(VMTTableCheck, RefusesWhatTheDeviceReportsAsNotRising)
{
    const std::vector<std::vector<std::pair<float, float>>> tables = {
        { { 1, 0 }, { 2, -1 } },
        { { 1, 0 }, { 2, 0 }, { 3, -1 } },
        { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 5 } },
        { { 1, 0 }, { 2, 0 }, { 3, 5 }, { 4, 8 } },
        { { 1, -2 }, { 2, -1 }, { 3, 0 }, { 4, 5 } },
        { { 1, -1 }, { 2, 0 }, { 3, 0 }, { 4, 5 } },
        { { 1, -2 }, { 2, -1 }, { 3, 0 } },
        { { 1, 5 }, { 2, 5 } },
        { { 1, 5 }, { 2, 6 }, { 3, 5.5f } },
        { { 1, 1 }, { 1, 2 } },
        { { 2, 1 }, { 1, 2 } },
        { { 0.5f, 0.1f }, { 1, 0.2f }, { 9, 1.8f } },
    };
    constexpr uint16_t kNotRising = 0x0008 | 0x0010; // inputs, outputs
    sim::DeviceConfig config;
    config.kind = sim::DeviceKind::P350;
    sim::MakerDevice device(config);
    ASSERT_TRUE(device.SetParam(40, 1000));
    for (const auto& points : tables) {
        std::vector<sim::LinPoint> lin;
        std::vector<TVMTCheckPoint> checked;
        std::string shown;
        for (const auto& [in, out] : points) {
            lin.push_back({ in, out });
            checked.push_back({ int(checked.size()) + 1, in, out, false, false });
            shown += QString::number(in).toStdString() + ";" + QString::number(out).toStdString() + " / ";
        }
        device.SetLinearisation(lin);
        int code = 0;
        int point = 0;
        const bool passed = CheckVMTPoints(checked, true, code, point);
        EXPECT_EQ(passed, (device.ErrorWord() & kNotRising) == 0) << shown;
        if (!passed) {
            // The bit of the column the check names.
            EXPECT_NE(device.ErrorWord() & (code == vmtcheck::SourceNotRising ? 0x0008 : 0x0010), 0) << shown;
        }
    }
}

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
    EXPECT_EQ(VMTCheckErrorText(vmtcheck::TooFewPoints, 1),
              QStringLiteral("The table is not sent: it has 1 point, and the device takes a table of at least 2 points "
                             "(it reports a table of fewer as an error).\r\nPlease add a point."));
    EXPECT_EQ(VMTCheckErrorText(vmtcheck::TooManyPoints, 33),
              QStringLiteral("The table is not sent: it has more points than the device holds, from point 33 on.\r\n"
                             "Please delete points."));
    EXPECT_EQ(VMTCheckErrorText(vmtcheck::EndPair, 1),
              QStringLiteral("The table is not sent: point 1 is (0, 0), which the device takes for the end of its "
                             "table.\r\nPlease check the point."));
    EXPECT_EQ(VMTCheckErrorText(2, 4),
              QStringLiteral("The table values are not strictly monotone increasing! [4/2] \r\nPlease check your values!"));
    EXPECT_FALSE(VMTCheckErrorText(-255, -1).isEmpty());
}

// A detail with its numbers as the list writes them: '|' is the user's decimal separator.
QString Box(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('|'), QLocale().decimalPoint());
}

// The detail of a failed check speaks of the blamed point and the one before
// it as the user typed them, in the user's units and, for a distance or a
// free volume, in the direction the user's values must go.
TEST(VMTTableCheck, TheDetailSpeaksOfTheValuesTyped)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 4>> points; // device in, out, user in, out
        int sourceKind, outputKind;
        bool user;
        int code, place;
        QString detail;
        bool userUnknown = false; // the user values could not be worked out of the device values
    };
    // In the user's locale, as the table's list writes its values.
    for (const char* name : { "C", "de_DE", "hu_HU" }) {
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(name)));
        SCOPED_TRACE(name);
        const Case cases[] = {
            {"typed levels", {{1, 2, 1, 0.2}, {1, 3, 1, 0.3}}, 2, 1, true, 1, 2,
             Box("Point 2: source 1|000 m is not above point 1's 1|000 m: the sources must rise.")},
            {"typed distances fall", {{8, 2, 2, 0.2}, {7, 3, 3, 0.3}}, 1, 1, true, 1, 2,
             Box("Point 2: source 3|000 m is not below point 1's 2|000 m: the distances must fall.")},
            {"typed free volumes fall", {{1, 2, 1, 0.8}, {2, 2, 2, 0.8}}, 2, 2, true, 2, 2,
             Box("Point 2: output 0|800 CuMt is not below point 1's 0|800 CuMt: the free volumes must fall.")},
            {"device values in a frame without the unit panel", {{2, 5, 0, 0}, {1, 6, 0, 0}}, 2, 1, false, 1, 2,
             Box("Point 2: source 1|000 m is not above point 1's 2|000 m: the sources must rise.")},
            // Typed as device values under a device output the user's volume
            // cannot stand in: the values compared, never 0 for one not known.
            {"user values unknown", {{2, 1.25, 0, 0}, {3, 0.5, 0, 0}}, 2, 1, true, 2, 2,
             Box("Point 2: output 0|500 liter is not above point 1's 1|250 liter: the outputs must rise."), true},
            {"a pass says nothing", {{1, 2, 1, 0.2}}, 2, 1, true, 0, -1, QString()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TVMTableItems_V3 t;
            for (const auto& p : c.points) {
                TVMTableItem_V3* it = t.AddNewItem(t.Count() + 1, p[0], QStringLiteral("m"), 45, p[1], QStringLiteral("liter"), 41, QString());
                it->SetUserInputValueUnit(QStringLiteral("m"), 45);
                it->SetUserOutputValueUnit(QStringLiteral("CuMt"), 43);
                it->SetUserInputValue(p[2]);
                it->SetUserOutputValue(p[3]);
                if (c.userUnknown)
                    it->SetUserValuesUnknown();
            }
            EXPECT_EQ(VMTCheckDetailText(&t, c.code, c.place, c.user, c.sourceKind, c.outputKind), c.detail);
        }
        QLocale::setDefault(before);
    }
    EXPECT_EQ(VMTCheckErrorText(vmtcheck::NotCalculated, 1),
              QStringLiteral("The table is not sent: its device values are not calculated from the values typed!"));
}

// Points typed in the user's units have no device values until they are
// calculated: the table does not go, the point is named and its values typed
// are said; the device values are never taken as 0.
TEST(VMTTableCheck, DeviceValuesNotCalculatedRefuseTheTable)
{
    TVMTableItems_V3 t;
    for (double level : {1.0, 5.0, 9.0}) {
        TVMTableItem_V3* it = t.AddNewItem(t.Count() + 1, level, QStringLiteral("m"), 45, level, QStringLiteral("m"), 45,
                                           QString());
        it->SetUserInputValueUnit(QStringLiteral("m"), 45);
        it->SetUserOutputValueUnit(QStringLiteral("CuMt"), 43);
        it->SetUserInputValue(level);
        it->SetUserOutputValue(level / 10);
    }
    TVMTableItem_V3* typed = t.Items(1);
    typed->SetDevValuesUnknown();
    EXPECT_TRUE(typed->ValueOkValid()) << "it counts by the values typed: no empty point";
    EXPECT_FALSE(typed->ValueValid(vmtcInput) || typed->ValueValid(vmtcOutput));
    EXPECT_EQ(typed->InputValue(), 0);
    int code = 0;
    int point = 0;
    EXPECT_FALSE(CheckVMTTable(&t, false, code, point));
    EXPECT_EQ(code, vmtcheck::NotCalculated);
    EXPECT_EQ(point, 2);
    EXPECT_EQ(VMTCheckDetailText(&t, code, point, true),
              Box("Point 2: the device values of its values typed (source 5|000 m, output 0|500 CuMt) are not "
                  "calculated yet."));
    // Given (a calculation, an answer of the device), they are known and checked.
    typed->SetInputValue(5);
    EXPECT_TRUE(typed->DevValuesUnknown()) << "one device value is not the pair";
    typed->SetOutputValue(5);
    EXPECT_FALSE(typed->DevValuesUnknown());
    EXPECT_TRUE(CheckVMTTable(&t, false, code, point));
    // The device's answer makes them known even where its values are those held.
    typed->SetDevValuesUnknown();
    typed->SetItemOkDownloaded();
    EXPECT_TRUE(typed->ValueValid(vmtcInput) && typed->ValueValid(vmtcOutput));
    EXPECT_FALSE(CheckVMTTable(&t, false, code, point));
    EXPECT_EQ(code, vmtcheck::EndPair) << "the device's (0, 0) is checked, not passed over";
    EXPECT_EQ(point, 2);
}

// A table beyond the device's maximum (an insert takes a point even into a
// full table) does not go; the first point beyond it is named.
TEST(VMTTableCheck, MorePointsThanTheDeviceHoldsRefuseTheTable)
{
    TVMTableItems_V3 second;
    for (int i = 1; i <= 3; ++i)
        second.AddNewItem(i, i * 10.0, QString());
    second.SetTableMaxSize(3);
    ASSERT_NE(second.InsertNewItem(0, 0.5, 5, QString()), nullptr);
    int code = 0;
    int point = 0;
    EXPECT_FALSE(CheckVMTTable(&second, false, code, point));
    EXPECT_EQ(code, vmtcheck::TooManyPoints);
    EXPECT_EQ(point, 4);
    EXPECT_EQ(VMTCheckDetailText(&second, code, point, false), QStringLiteral("The device holds at most 3 points; the table has 4."));
    second.Delete(3);
    EXPECT_TRUE(CheckVMTTable(&second, false, code, point));
}

// A table file loaded while the device's table units were not known keeps the
// file's units: its numbers do not go as they stand into the device's table,
// not before the units are known nor after, when they are another unit.
TEST(VMTTableCheck, APointInAnotherUnitThanTheDeviceTableIsRefused)
{
    TVMTableItems_V3 t;
    for (auto [in, out] : { std::pair { 1.0, 500.0 }, { 2.0, 1000.0 } }) {
        TVMTableItem_V3* p = t.AddNewItem(in, out, QString());
        ASSERT_NE(p, nullptr);
        p->SetUnit(vmtcInput, QStringLiteral("m"), 45);
        p->SetUnit(vmtcOutput, QStringLiteral("l"), 41);
        p->SetDevUnitsGiven(true); // as a file names them
    }
    int code = 0;
    int point = 0;
    EXPECT_FALSE(CheckVMTTable(&t, false, code, point)) << "the device's units not known";
    EXPECT_EQ(code, vmtcheck::NotDeviceUnit);
    EXPECT_EQ(point, 1);
    EXPECT_TRUE(VMTCheckDetailText(&t, code, point, false).contains(QStringLiteral("outputs in not known yet")))
        << VMTCheckDetailText(&t, code, point, false).toStdString();

    t.SetDeviceTableUnits({ QStringLiteral("m"), 45 }, { QStringLiteral("CuMt"), 43 }, true);
    EXPECT_FALSE(CheckVMTTable(&t, false, code, point)) << "litres into the CuMt table";
    EXPECT_EQ(code, vmtcheck::NotDeviceUnit);
    EXPECT_EQ(point, 1);
    const QString detail = VMTCheckDetailText(&t, code, point, false);
    EXPECT_TRUE(detail.contains(QStringLiteral("output 500")) && detail.contains(QStringLiteral(" l;"))
                && detail.contains(QStringLiteral("its outputs in CuMt")))
        << detail.toStdString();
    EXPECT_FALSE(VMTCheckErrorText(code, point).isEmpty());

    // In the device's units the same table goes.
    for (int i = 0; i < t.Count(); ++i) {
        t.Items(i)->SetValue(vmtcOutput, t.Items(i)->OutputValue() / 1000);
        t.Items(i)->SetUnit(vmtcOutput, QStringLiteral("CuMt"), 43);
    }
    EXPECT_TRUE(CheckVMTTable(&t, false, code, point)) << code << "/" << point;
}

} // namespace
