/*
 * Checks the conversions from raw converter readings to decibels and microvolts, and those for
 * sound velocity, sensor codes and sample positions. The first tests pin hand-picked values at
 * table ends, clamps and degenerate input. The last one sweeps the table-driven functions over
 * wide ranges, formats every result as a text line and has a Python script recompute it from its
 * own copy of the tables. A table change in the C++ code therefore has to be repeated in that
 * script.
 */
#include "tables/EchoConvertFunctions.h"

#include "common/PythonRunner.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(EchoConvertFunctions, EdgeValuesOfTheTables)
{
    EXPECT_DOUBLE_EQ(ADValueToDB(1000, 1000, 2000, 2), -80.0);
    EXPECT_NEAR(ADValueToDB(2000, 1000, 2000, 2), 40.005, 1e-9);
    // A reading below the low bound gets the same floor as one exactly on it.
    EXPECT_DOUBLE_EQ(ADValueToDB(999, 1000, 2000, 2), -80.0);
    // Equal bounds leave a span of zero, so this must give the floor and not a division by zero.
    EXPECT_DOUBLE_EQ(ADValueToDB(1234, 1500, 1500, 2), -80.0);
    // Halfway is 0.5, which lies 0.0368 into the table segment from 0.4632 to 0.5147 (width
    // 0.0515), where the value rises by 6.021 from 33.981; less 80 that is about -41.717.
    EXPECT_NEAR(ADValueToDB(1500, 1000, 2000, 2), 33.981 + 6.021 * 0.0368 / 0.0515 - 80, 1e-9);
    EXPECT_DOUBLE_EQ(ADValueToMicroVolt(0, 0), 0);
    EXPECT_DOUBLE_EQ(ADValueToMicroVolt(382, 0), 1);
    EXPECT_DOUBLE_EQ(ADValueToMicroVolt(4002, 0), 1000000);
    // Outside -500 to 1500 the factor is a fixed constant and is not extrapolated.
    EXPECT_DOUBLE_EQ(GetSoundVelocityTempFactor(-501), 0.8724699);
    EXPECT_DOUBLE_EQ(GetSoundVelocityTempFactor(1501), 1.2236765);
    EXPECT_DOUBLE_EQ(GetSoundVelocityTempFactor(200), 1.0);
    EXPECT_NEAR(GetSoundVelocityTempFactor(0), 0.9652824, 1e-7);
}

TEST(EchoConvertFunctions, SensorKeysAndOffsets)
{
    struct Case { float code; int key; double dist; };
    // The key holds the whole thousands in its high nibble and the hundreds digit in its low one:
    // 12150 gives 12 and 1, so 0xC1. Digits below the hundreds do not count, as 9123 and 9100
    // show.
    const Case cases[] = { { 9123, 0x91, 0.03 }, { 12150, 0xC1, 0.037 }, { 10150, 0xA1, 0.037 }, { 500, 0x05, 0 },
                           { 50, 0, 0.03 }, { 9100, 0x91, 0.03 }, { 4200, 0x42, 0.042 }, { 2100, 0x21, 0 },
                           { 5100, 0x51, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSensorKey(c.code), c.key) << c.code;
        EXPECT_DOUBLE_EQ(GetSensorDistanceOffset(c.code), c.dist) << c.code;
    }
    EXPECT_EQ(GetSensorADOffset(30, false, 9100), 1348);
    EXPECT_EQ(GetSensorADOffset(30, true, 9100), 844);
    EXPECT_EQ(GetSensorADOffset(1000, false, 9100), 0);
    EXPECT_EQ(GetSensorADOffset(0, true, 12345), 0); // unknown key
}

TEST(EchoConvertFunctions, SampleIndexIsClampedForUnsetVelocityAndRange)
{
    EXPECT_EQ(DistanceToSampleIndex(0, 5.0, 0.001, 9300, 340, 1.0), 303);
    EXPECT_EQ(DistanceToSampleIndex(0, 0.0001, 0.001, 9300, 340, 1.0), 0);
    // A zero or negative velocity, or a zero last argument, must yield index 0.
    EXPECT_EQ(DistanceToSampleIndex(0, 5.0, 0.001, 9300, 0, 1.0), 0);
    EXPECT_EQ(DistanceToSampleIndex(0, 5.0, 0.001, 9300, -340, 1.0), 0);
    EXPECT_EQ(DistanceToSampleIndex(0, 5.0, 0.001, 9300, 340, 0), 0);
    // A huge distance stops at index 5000, so the result stays bounded.
    EXPECT_EQ(DistanceToSampleIndex(0, 1e9, 0.001, 9300, 340, 1.0), 5000);
}

// The repeated x = 3700 points and values above the table end: finite and
// rising along the last segment that has a width.
TEST(EchoConvertFunctions, MicroVoltBeyondTableEndNeverDividesByZero)
{
    EXPECT_DOUBLE_EQ(ADValueToMicroVolt(3700, 1), 1000000);
    // The search ends on the last of the repeated 3700 points, so the lower point must step back
    // to 3659 to get a width of 41.
    const double beyond = ADValueToMicroVolt(4000, 1);
    EXPECT_TRUE(std::isfinite(beyond));
    EXPECT_NEAR(beyond, 500000 + 500000.0 * (4000 - 3659) / 41.0, 1e-6);
    EXPECT_NEAR(ADValueToMicroVolt(65535, 0), 500000 + 500000.0 * (65535 - 3850) / 152.0, 1e-3);
}

// An independent implementation in python over many arguments.
TEST(EchoConvertFunctions, AgreeWithIndependentPythonCalculation)
{
    QStringList lines;
    // The counter is an int because a uint16_t could never exceed 65535 and the loop would not
    // end.
    for (int raw = 0; raw <= 65535; raw += 97) {
        // Seventeen significant digits let a double survive the trip through text unchanged. The
        // script hard-codes the bounds 900 and 3900, so change both together.
        lines << QStringLiteral("db %1 %2").arg(raw).arg(ADValueToDB(uint16_t(raw), 900, 3900, 2), 0, 'g', 17);
        lines << QStringLiteral("uv0 %1 %2").arg(raw).arg(ADValueToMicroVolt(uint16_t(raw), 0), 0, 'g', 17);
        lines << QStringLiteral("uv1 %1 %2").arg(raw).arg(ADValueToMicroVolt(uint16_t(raw), 1), 0, 'g', 17);
    }
    // Runs past both clamps, so the constants and the interpolated part are both compared.
    for (int t = -700; t <= 1700; t += 7)
        lines << QStringLiteral("tf %1 %2").arg(t).arg(GetSoundVelocityTempFactor(t), 0, 'g', 17);
    for (int poz = 0; poz <= 1200; poz += 11)
        lines << QStringLiteral("ad %1 %2").arg(poz).arg(GetSensorADOffset(uint16_t(poz), false, 7100));
    // Each input line is a kind, an argument and the C++ result. Offsets are cut to whole numbers:
    // position 11 gives 1759 - 54 * 11 / 59 = 1748.9, so 1748. The tolerance is relative for
    // values above 1 and absolute below.
    const char* script = R"PY(
import sys
def interp(xs, ys, a):
    i = 0
    while i < len(xs) - 1 and xs[i] < a: i += 1
    if i == 0: return ys[0]
    lo = i - 1
    while lo > 0 and xs[lo] == xs[i]: lo -= 1
    return ys[lo] + (ys[i] - ys[lo]) * (a - xs[lo]) / (xs[i] - xs[lo])
dbx=[0,0,0.0074,0.0515,0.1544,0.375,0.4265,0.4449,0.4632,0.5147,0.5809,0.6324,0.6618,0.6985,0.7279,0.7794,0.8162,0.8382,0.8603,0.8787,0.9044,0.9191,0.9265,0.9338,0.9412,0.9485,0.9632,0.9706,0.9739,0.9779,0.9823,0.9853,0.99,1.0]
dby=[0,0,6.021,13.98,20.001,26.022,29.544,32.043,33.981,40.002,46.023,49.545,52.044,53.982,55.566,58.065,60.003,61.587,63.525,66.024,69.546,72.045,73.983,75.567,78.066,80.004,86.025,89.547,92.046,93.984,96.907,100.005,113.984,120.005]
u0x=[0,382,423,601,997,1666,1830,1884,1952,2130,2348,2526,2649,2758,2867,3058,3140,3222,3277,3359,3441,3482,3509,3536,3564,3577,3645,3686,3700,3714,3741,3768,3850,4002]
u0y=[0,1,2,5,10,20,30,40,50,100,200,300,400,500,600,800,1000,1200,1500,2000,3000,4000,5000,6000,8000,10000,20000,30000,40000,50000,70000,100000,500000,1000000]
u1x=[0,396,410,464,683,956,1174,1475,1611,1748,1830,1871,1939,2021,2130,2212,2266,2321,2430,2540,2895,3140,3249,3331,3413,3468,3659]+[3700]*7
u1y=[0,40,50,100,200,300,400,500,600,800,1000,1200,1500,2000,3000,4000,5000,6000,8000,10000,20000,30000,40000,50000,70000,100000,500000]+[1000000]*7
tx=[-600,-400,-200,-150,-100,-50,0,50,100,150,200,250,300,350,400,500,600,690,1000,1600]
ty=[223528,233782,243607,245997,248371,250707,253043,255349,257632,259899,262144,264373,266579,268763,270938,275229,279458,283207,295236,325888]
ap=[0,59,236,295,354,413,472,531,590]; ao=[1759,1705,1361,1057,873,744,517,248,0]
bad = 0
for line in sys.stdin.read().split('\n'):
    if not line: continue
    k, a, v = line.split(); a = int(a); v = float(v)
    if k == 'db':
        p = (a - 900) / 3000.0
        e = -80.0 if p < 0 else interp(dbx, dby, p) - 80
    elif k == 'uv0': e = interp(u0x, u0y, a)
    elif k == 'uv1': e = interp(u1x, u1y, a)
    elif k == 'tf': e = 0.8724699 if a < -500 else 1.2236765 if a > 1500 else interp(tx, ty, a) / 262144
    else:
        if a > ap[-1]: e = 0
        else:
            j = 1
            while j < 8 and ap[j] < a: j += 1
            e = ao[j-1] + (ao[j]-ao[j-1]) * (a - ap[j-1]) / (ap[j]-ap[j-1])
        e = 0 if e < 0 else int(e)
    if abs(e - v) > 1e-9 * max(1.0, abs(e)):
        bad += 1; print(line, e)
print('bad', bad)
)PY";
    const auto r = testsupport::RunPython(QString::fromUtf8(script), {}, lines.join(QLatin1Char('\n')).toUtf8());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The script exits with 0 even when values differ, so only the final count proves agreement;
    // the mismatching lines printed before it appear in the failure message.
    EXPECT_TRUE(r.out.endsWith("bad 0\n")) << r.out.left(2000).toStdString();
}

} // namespace
