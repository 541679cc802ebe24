#include "echomap/ListMapViewerRules.h"

#include "core/HARTDeviceCodes.h"
#include "tables/EchoConvertFunctions.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(ListMapViewerRules, DrawingFollowsTheRecordedDeviceType)
{
    const struct {
        int type;
        TListMapViewerDrawKind kind;
    } cases[] = {
        { hartcodes::kDevTypeP350, lvdk_ADIncrements },  { hartcodes::kDevTypePL350, lvdk_ADIncrements },
        { hartcodes::kDevTypePQ450, lvdk_ADIncrements }, { hartcodes::kDevTypeKR610, lvdk_ADIncrements },
        { -1, lvdk_None },                               { hartcodes::kDevTypeZB710, lvdk_MicroVolts },
        { hartcodes::kDevTypeZF610, lvdk_MicroVolts },   { 0, lvdk_MicroVolts },
        { 0x1234, lvdk_MicroVolts },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListMapViewerDrawKindOf(c.type), c.kind) << c.type;
}

// Start level c = max(Trunc(P68 x 0.875 - 2250), 900) + d3 x 250 (x 0.875 with
// proximity), step h = (d2 + 1) x 25, samples per step n = (d0 + 1) x 4,
// floor f = Trunc(P67 + 100 + d1 x 50); the values below are worked by hand.
TEST(ListMapViewerRules, ThresholdStepsFromTheCode)
{
    const struct {
        double code, p67, p68;
        bool p82Used;
        double p82;
        bool ok;
        int c, h, n, f;
        bool proximity;
    } cases[] = {
        { 1234, 300, 4000, false, 1, true, 2250, 100, 8, 500, false },  // 1250 + 1000
        { 234, 300, 4000, false, 1, true, 2250, 100, 4, 500, false },   // "0234": d0 = 0 draws
        { 5, 300, 4000, false, 0, true, 2500, 25, 4, 400, false },      // "0005"
        { 1234, 300, 4000, true, 3, true, 1968, 100, 8, 500, true },    // Trunc(2250 x 0.875)
        { 1234, 300, 4000, true, 2, true, 2250, 100, 8, 500, false },   // even P82: no proximity
        { 1234, 300, 4000, false, 3, true, 2250, 100, 8, 500, false },  // P82 not used
        { 9000, 250.5, 2000, false, 0, true, 900, 25, 40, 350, false }, // the 900 minimum
        { 12345, 300, 4000, false, 0, true, 2250, 100, 8, 500, false }, // first four digits
        { 1234.75, 300, 4000, false, 0, true, 2250, 100, 8, 500, false },
        { -1, 300, 4000, false, 0, false, 0, 0, 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TViewerThresholdSteps steps;
        ASSERT_EQ(ViewerThresholdStepsOf(c.code, c.p67, c.p68, c.p82Used, c.p82, steps), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(steps.StartLevel, c.c);
        EXPECT_EQ(steps.StepHeight, c.h);
        EXPECT_EQ(steps.SamplesPerStep, c.n);
        EXPECT_EQ(steps.FloorLevel, c.f);
        EXPECT_EQ(steps.Proximity, c.proximity);
    }
}

// c 1000, h 100, n 4, f 700 from sample 2 of 20 (one per metre): each step
// adds a second point at the same distance, down to the floor.
TEST(ListMapViewerRules, SteppedLineInRawLevels)
{
    QVector<double> distances;
    for (int i = 0; i < 20; ++i)
        distances << double(i);
    TViewerThresholdSteps steps;
    steps.StartLevel = 1000;
    steps.StepHeight = 100;
    steps.SamplesPerStep = 4;
    steps.FloorLevel = 700;
    TViewerMicroVoltSettings s;
    s.ThresholdLineLogOrLinMode = 0;
    const auto line = ViewerSteppedThresholdLine(distances, steps, 2.0, 20, {}, s);
    QVector<std::pair<double, double>> expected = { { 2, 1000 }, { 3, 1000 }, { 4, 1000 }, { 5, 1000 }, { 5, 900 },
                                                    { 6, 900 },  { 7, 900 },  { 8, 900 },  { 9, 900 },  { 9, 800 },
                                                    { 10, 800 }, { 11, 800 }, { 12, 800 }, { 13, 800 }, { 13, 700 } };
    for (int i = 14; i < 20; ++i)
        expected.append({ double(i), 700 });
    ASSERT_EQ(line.size(), expected.size());
    for (int i = 0; i < line.size(); ++i) {
        EXPECT_EQ(line[i].X, expected[i].first) << i;
        EXPECT_EQ(line[i].Level, expected[i].second) << i;
        EXPECT_EQ(line[i].Y, expected[i].second) << i; // raw mode draws the level itself
    }
    // Microvolt mode converts each level; no start sample: no line.
    s.ThresholdLineLogOrLinMode = 1;
    s.DistGainModeOn = false;
    s.UVoltDiv = 2.0;
    const auto uv = ViewerSteppedThresholdLine(distances, steps, 2.0, 20, {}, s);
    ASSERT_EQ(uv.size(), line.size());
    EXPECT_DOUBLE_EQ(uv[0].Y, ADValueToMicroVolt(1000, 0) / 2.0);
    EXPECT_TRUE(ViewerSteppedThresholdLine(distances, steps, 50.0, 20, {}, s).isEmpty());
}

TEST(ListMapViewerRules, PeakSearchWindowKeepsInsideTheMap)
{
    TEchoMapItems map;
    const uint16_t ad[] = { 0, 0, 0, 10, 50, 50, 20, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 15; ++i)
        map.AddNewItem(ad[i], 0.1 * i, 0.0);
    EXPECT_EQ(ViewerPeakSampleIndex(map, 5), 4);   // first of equal maxima
    EXPECT_EQ(ViewerPeakSampleIndex(map, 0), 4);   // window 0..4
    EXPECT_EQ(ViewerPeakSampleIndex(map, 12), -1); // all zero
    EXPECT_EQ(ViewerPeakSampleIndex(map, -20), -1);
    map.GetItem(13)->SetADValue(5);
    EXPECT_EQ(ViewerPeakSampleIndex(map, 40), 13); // beyond the end: the last five samples
    EXPECT_EQ(ViewerPeakSampleIndex(map, 9), 4);   // window 4..13
}

TEST(ListMapViewerRules, LabelsForMillimetresAndOtherUnits)
{
    EXPECT_EQ(ViewerEchoPointLabel(1234.4, "mm", 12.346, "dB", 49), "1234 mm\r12.35 dB");
    EXPECT_EQ(ViewerEchoPointLabel(1.2346, "m", 40.5, "dB", 45), "1.235 m\r40.50 dB");
    EXPECT_EQ(ViewerEchoPointLabel(1.2346, "m", 40.5, "dB", 45, true), "1.235 m\r40.50 dB\rSelected peak");
    EXPECT_EQ(ViewerEchoPointLabel(2000, "mm", 3, "uV", 49, true, ViewerMeasuredDistanceSuffix(2000.2, "mm", 49)),
              "2000 mm\r3.00 uV\rSelected peak\r(2000 mm)");
    EXPECT_EQ(ViewerMeasuredDistanceSuffix(2.5, "ft", 44), "\r(2.500 ft)");
    EXPECT_EQ(ViewerMaxDistanceLabel(false, 4, 6.0, "m"), "Zero-level Distance (P04=6.000m)");
    EXPECT_EQ(ViewerMaxDistanceLabel(true, 4, 6.0, "m"), "Max. Distance (P04=6.000m)");
    EXPECT_EQ(ViewerDeadZoneLabel(5, 0.3, "m"), "Dead zone\r(Min. Distance, P05=0.300m)");
    // Under a comma locale as the axes.
    const QChar comma(',');
    EXPECT_EQ(ViewerEchoPointLabel(1.2346, "m", 40.5, "dB", 45, true, ViewerMeasuredDistanceSuffix(1.25, "m", 45, comma),
                                   comma),
              "1,235 m\r40,50 dB\rSelected peak\r(1,250 m)");
    EXPECT_EQ(ViewerMaxDistanceLabel(true, 4, 6.0, "m", comma), "Max. Distance (P04=6,000m)");
    EXPECT_EQ(ViewerDeadZoneLabel(5, 0.3, "m", comma), "Dead zone\r(Min. Distance, P05=0,300m)");
    EXPECT_EQ(ViewerADSampleLabel(1.5, 7, comma), "1,500, 7");
    EXPECT_EQ(ViewerAxisIncrement(49), 1.0);
    EXPECT_EQ(ViewerAxisIncrement(45), 0.001);
    EXPECT_EQ(ViewerRoundDistance(1.23456, 45), 1.235);
    EXPECT_EQ(ViewerRoundDistance(1234.5, 49), 1234.0); // halves to even
    EXPECT_EQ(ViewerRoundDistance(1235.5, 49), 1236.0);
}

TEST(ListMapViewerRules, HeaderDeviceIdentity)
{
    const struct {
        const char* xml;
        int type, id; // -2: absent
        bool ok;
    } cases[] = {
        { "<E/>", -2, -2, true },
        { "<E><DeviceIdentifyInfo><DevTypeID>161</DevTypeID><DevSubTypeID>1</DevSubTypeID><DevID>77</DevID>"
          "</DeviceIdentifyInfo></E>",
          161, 77, true },
        { "<E><DeviceIdentifyInfo><DevTypeID>abc</DevTypeID><DevID>7</DevID></DeviceIdentifyInfo></E>", -1, 7, false },
        { "<E><DeviceIdentifyInfo><DevTypeID>193</DevTypeID><DevID>x</DevID></DeviceIdentifyInfo></E>", 193, -1, false },
        { "<E><DeviceIdentifyInfo><DevID>5</DevID></DeviceIdentifyInfo></E>", -2, 5, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        const TViewerHeaderDeviceInfo info = ReadViewerHeaderDeviceInfo(doc.document_element());
        EXPECT_EQ(info.DevTypeID.value_or(-2), c.type);
        EXPECT_EQ(info.DevID.value_or(-2), c.id);
        EXPECT_EQ(info.Ok, c.ok);
    }
    EXPECT_TRUE(ReadViewerHeaderDeviceInfo(pugi::xml_node()).Ok);
}

TEST(ListMapViewerRules, CsvFileNameGetsTheCsvExtension)
{
    EXPECT_EQ(ViewerCsvFileName("/tmp/map.dat"), "/tmp/map.csv");
    EXPECT_EQ(ViewerCsvFileName("/tmp/map"), "/tmp/map.csv");
    EXPECT_EQ(ViewerCsvFileName("/tmp/map.CSV"), "/tmp/map.csv");
    EXPECT_EQ(ViewerCsvFileName("/tmp/v1.2/map.x.dat"), "/tmp/v1.2/map.x.csv");
    EXPECT_EQ(ViewerCsvFileName(""), "");
}

// A loaded file: 20 samples a tenth of a metre apart, one strong echo at
// sample 12, one echo in the list near it.
struct LoadedHolder : ::testing::Test {
    TEchoInfoStorageHolder holder;
    void SetUp() override
    {
        TEchoMapItems* map = holder.EchoMap();
        map->SetDistValueUnit(QStringLiteral("m"), 45);
        map->SetOneSampleDistanceValue(0.1);
        map->SetOneSampleDistanceValueUnitCode(45);
        for (int i = 0; i < 20; ++i)
            map->AddNewItem(uint16_t(i == 12 ? 3000 : 100 + i), 0.1 * i, 0.0);
        TEchoListItems* list = holder.EchoList();
        list->SetDistValueUnit(QStringLiteral("m"), 45);
        list->AddNewItem(1.2, 30.0, QString());
        list->GetItem(0)->SetSelectedPeak(true);
        list->GetItem(0)->SetAmplADValue(2900);
        holder.EchoInfoParameters()->SetValueTo(5, 0.5); // dead zone
    }
};

TEST_F(LoadedHolder, MicroVoltDrawingWritesThePeaksIntoTheEchoList)
{
    TViewerMicroVoltSettings s;
    const TListMapViewerPlot plot = BuildListMapViewerPlot(holder, lvdk_MicroVolts, s, true, nullptr);
    EXPECT_EQ(plot.AmplitudeUnit, "uV");
    // Samples from the dead zone (0.5 m) on.
    ASSERT_EQ(plot.EchoMapX.size(), 15);
    EXPECT_DOUBLE_EQ(plot.EchoMapX[0], 0.5);
    EXPECT_EQ(plot.ADEchoMapX.size(), 20);
    const TEchoListItem* e = holder.EchoList()->GetItem(0);
    EXPECT_EQ(e->AmplADValue(), 3000);
    EXPECT_DOUBLE_EQ(e->ExtraValue2(), 0.1 * 12);
    // The map's smallest value (100) lies below the peak: the peak's own value counts.
    EXPECT_DOUBLE_EQ(e->ExtraValue(), ADValueToMicroVolt(3000, 0));
    ASSERT_EQ(plot.EchoList.size(), 1);
    EXPECT_DOUBLE_EQ(plot.EchoList[0].Y, e->ExtraValue());
    EXPECT_TRUE(plot.EchoList[0].Label.endsWith("Selected peak"));
    EXPECT_TRUE(plot.HasAxisRange);
    EXPECT_EQ(plot.AxisMin, 0.0);
    EXPECT_DOUBLE_EQ(plot.AxisMax, 1.2 * 1.9);
}

// In microvolts every sample of the AD-increment echo map is labelled with its
// distance and index; drawn in AD increments it carries no labels.
TEST_F(LoadedHolder, ADSeriesSamplesAreLabelledInMicroVoltsOnly)
{
    const TListMapViewerPlot uv = BuildListMapViewerPlot(holder, lvdk_MicroVolts, {}, true, nullptr);
    ASSERT_EQ(uv.ADEchoMapLabels.size(), uv.ADEchoMapX.size());
    EXPECT_EQ(uv.ADEchoMapLabels[0], "0.000, 0");
    EXPECT_EQ(uv.ADEchoMapLabels[12], "1.200, 12");
    EXPECT_EQ(uv.ADEchoMapLabels[19], "1.900, 19");
    EXPECT_TRUE(BuildListMapViewerPlot(holder, lvdk_MicroVolts, {}, false, nullptr).ADEchoMapLabels.isEmpty());
    const TListMapViewerPlot ad = BuildListMapViewerPlot(holder, lvdk_ADIncrements, {}, true, nullptr);
    EXPECT_EQ(ad.ADEchoMapX.size(), 20);
    EXPECT_TRUE(ad.ADEchoMapLabels.isEmpty());
}

TEST_F(LoadedHolder, ADDrawingLeavesTheEchoListAsLoaded)
{
    holder.EchoMap()->SetIndexOfSampleAtZeroDistance(3);
    const TListMapViewerPlot plot = BuildListMapViewerPlot(holder, lvdk_ADIncrements, {}, false, nullptr);
    EXPECT_EQ(plot.AmplitudeUnit, "ADInc.");
    ASSERT_EQ(plot.EchoMapX.size(), 16); // samples after the zero-distance one
    EXPECT_EQ(plot.EchoMapY[8], 3000);
    EXPECT_TRUE(plot.ADEchoMapX.isEmpty());
    ASSERT_EQ(plot.EchoList.size(), 1);
    EXPECT_EQ(plot.EchoList[0].Y, 2900);
    EXPECT_EQ(holder.EchoList()->GetItem(0)->ExtraValue(), 0.0);
    EXPECT_DOUBLE_EQ(plot.AxisMin, 1.05 * 0.4);
    EXPECT_TRUE(BuildListMapViewerPlot(holder, lvdk_None, {}, false, nullptr).EchoMapX.isEmpty());
}

TEST_F(LoadedHolder, MicroVoltThresholdLineFromTheInfoParameters)
{
    TEchoMapInfoParamItems* items = holder.EchoInfoParameters();
    for (int number : { 67, 68, 82 })
        items->AddNew(number, pdst_NotSegmented, 0xC0FF, 2, QString(), nullptr, true);
    items->SetValueTo(67, 300.0);
    items->SetValueTo(68, 4000.0);
    items->SetValueTo(82, 1.0); // odd: proximity
    items->SetValueTo(29, 234.0);
    items->SetValueTo(75, 0.3);
    TViewerMicroVoltSettings s;
    s.ThresholdLineLogOrLinMode = 0;
    TListMapViewerPlot plot = BuildListMapViewerPlot(holder, lvdk_MicroVolts, s, true, nullptr);
    ASSERT_FALSE(plot.Threshold.isEmpty());
    EXPECT_DOUBLE_EQ(plot.Threshold[0].X, 0.1 * 3);
    EXPECT_EQ(plot.Threshold[0].Y, 1968); // Trunc(2250 x 0.875)
    EXPECT_EQ(plot.ADThreshold.size(), plot.Threshold.size());
    EXPECT_TRUE(plot.ProximityActive);
    // Without parameter 82 in the list no line is drawn.
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i)->ItemNumberID() == 82)
            items->DelItem(i);
    BuildListMapViewerMarkers(holder, s, true, plot);
    EXPECT_TRUE(plot.Threshold.isEmpty());
    EXPECT_FALSE(plot.ProximityActive);
    ASSERT_EQ(plot.Markers.size(), 2);
    EXPECT_TRUE(plot.Markers[1].Label.startsWith("Dead zone"));
}

} // namespace
