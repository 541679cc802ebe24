// The threshold map as a table of fixtures: echo-map samples and a user set
// in, the map's points (type, window, distance, level) out; the ceiling rule,
// move limits, the descriptor left as it was, and the KR610 interface map.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorThresholdMapBuilder.h"
#include "hart/ZorTestSupport.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <pugixml.hpp>
#include <sstream>

namespace {

constexpr uint8_t kMetreCode = 45;

struct Main {
    double Dist;
    // Handed over as both the shown and the raw level, so no gain enters into these fixtures.
    uint16_t Level;
    bool Enabled = true;
};

struct Window {
    // The centre of the window, with half the width on either side: 2.0 with a width of 0.2 spans
    // 1.9 to 2.1.
    double Dist;
    double Width;
    uint16_t Level;
};

// Echo map 0 with samples every 0.01 m from 0, calibrated as a device reports it.
class Fixture {
public:
    explicit Fixture(int samples, uint16_t ad = 100)
    {
        ConfigureZorEchoInfoParams(*Storage.EchoMapParamInfos(), TZorEchoModel::P350);
        TEchoMapInfoParamItems* items = Storage.EchoInfoParameters();
        // These four entries are the calibration, and they need both a value and the valid flag.
        // They must be set before RecalcOneSampleDistance, which in turn has to run before the
        // loop below converts sample numbers to distances.
        for (const auto& [number, value] : { std::pair { 2026, 0.0 }, { 2027, 0.01 }, { 2028, 0.0 }, { 2029, 0.0 } }) {
            items->FindItemByParamNumberID(number)->SetValue(value);
            items->FindItemByParamNumberID(number)->SetValueValid(true);
        }
        Pages.RecalcOneSampleDistance();
        Storage.EchoList()->SetDistValueUnit(QStringLiteral("m"), kMetreCode);
        TEchoMapItems* map = Storage.LFEchoMap();
        map->BeginUpdate();
        map->SetDistValueUnit(QStringLiteral("m"), kMetreCode);
        // The last sample lies at (samples - 1) x 0.01 m, so 400 samples end at 3.99 m. The
        // expected cut-offs in the tests come from this figure.
        for (int n = 0; n < samples; ++n)
            map->AddNewItem(ad, Pages.SampleIndexToDistance(n, kMetreCode), 0.0)->SetDistValueValid(true);
        map->EndUpdate();
    }

    // The reference to an array of exactly three makes the compiler reject any other number of
    // points. They receive the IDs 1 to 3.
    void SetMain(const Main (&points)[3])
    {
        TThresholdSettingsItems* list = User()->MainThresholdSettings()->ThresholdSettingsItems();
        for (int k = 0; k < 3; ++k)
            list->SetTHItemValuesTo(k + 1, points[k].Level, points[k].Level, Coarse(points[k].Dist), 0, points[k].Dist,
                                    kMetreCode, QStringLiteral("m"), 0, true, points[k].Enabled, 0);
    }

    // All four windows, IDs 4 to 7, are written on each call, so nothing is left over from an
    // earlier setup. Entries past the given list become disabled ones at distance 0.
    void SetWindows(const std::vector<Window>& windows)
    {
        TThresholdSettingsItems* list = User()->MaskThresholdSettings()->ThresholdSettingsItems();
        for (size_t i = 0; i < 4; ++i) {
            // Unused windows as the device sends them: distance 0, disabled.
            const Window w = i < windows.size() ? windows[i] : Window { 0, 0, 0 };
            list->SetTHItemValuesTo(int(4 + i), w.Level, w.Level, Coarse(w.Dist),
                                    uint16_t(Pages.DistanceWidthToSampleCount(kMetreCode, w.Width)), w.Dist, kMetreCode,
                                    QStringLiteral("m"), w.Width, true, i < windows.size(), 0);
        }
    }

    // "type[/window]@distance=level" of every point, in map order.
    std::vector<std::string> Build(bool inhibit, int ceiling = 4095)
    {
        // The flag belongs to the map and not to the builder's input, so it has to be set before
        // the build.
        Storage.ThresholdMap()->SetShowInhibitItems(inhibit);
        EXPECT_TRUE(BuildZorThresholdMap({ User(), Storage.LFEchoMap(), &Pages, ceiling }, *Storage.ThresholdMap()));
        std::vector<std::string> out;
        const TThresholdMapItems* map = Storage.ThresholdMap();
        for (int i = 0; i < map->Count(); ++i) {
            const TThresholdMapItem* p = map->GetItem(i);
            std::ostringstream s;
            s << p->TypeID();
            if (p->GroupID() != zorthreshold::kMainGroup)
                s << '/' << p->GroupID() - zorthreshold::kMaskGroup;
            // The stream prints six significant digits by default, which is why expected levels
            // read 746.667 or 657.714.
            s << '@' << p->DistValue() << '=' << p->AmplValue();
            out.push_back(s.str());
        }
        return out;
    }

    const TThresholdMapItem* Point(int type, int group = zorthreshold::kMainGroup) const
    {
        return Storage.ThresholdMap()->GetItemByGroupIDAndTypeID(group, type);
    }

    TTHSettingsType* User() const { return Descriptor.UserSettingsSet(); }
    // Serialising the whole user set gives one string to compare before and after a build, which
    // catches a change in any field the XML carries without naming each of them.
    std::string UserSetXml() const
    {
        pugi::xml_document doc;
        TBaseThresholdCurveDescriptorSettings::AddTHSettingsSetToXMLNode(doc.append_child("Set"), User());
        std::ostringstream s;
        doc.save(s);
        return s.str();
    }

    // Pages takes Storage in its initialiser, and members are constructed in the order they are
    // declared, so Storage has to stay above it.
    TEchoInfoStorageHolder Storage;
    TThresholdCurveDescriptorSettings Descriptor;
    TZorEchoPages Pages { Storage, nullptr, TZorEchoModel::P350 };

private:
    uint16_t Coarse(double dist) const
    {
        // A negative index is replaced before the cast, since -1 turned into uint16_t would become
        // 65535.
        const int n = Pages.DistanceToSampleIndex(kMetreCode, dist);
        return uint16_t(n < 0 ? zorecho::kNoSample : n);
    }
};

// The line falls by 200 per metre from start to mid and by 200 over 1.5 m from mid to end. Levels
// at window edges follow from that: at 1.9 m it is 800 - 200 x 0.4 / 1.5 = 746.667.
const Main kLine[3] = { { 0.5, 1000 }, { 1.5, 800 }, { 3.0, 600 } };

} // namespace

TEST(ZorThresholdMap, PointsByTypeAndWindow)
{
    const struct {
        const char* Name;
        // When the end point lies beyond the last sample, the line is interpolated at that sample.
        // With the end at 5.0 m the level at 3.99 m is 800 - 200 x 2.49 / 3.5 = 657.714.
        Main Points[3];
        // Up to four windows. The number after the slash in the expected text is the place after
        // sorting, and unused windows at distance 0 come first. A single window is therefore 3,
        // and a pair is 2 and 3.
        std::vector<Window> Windows;
        // Adds the points at the ceiling before the start and after the end of the line. The last
        // of them lies past the final sample, at 3.99 x 1.05 = 4.1895 m.
        bool Inhibit;
        // The order matters as well as the content, because the curve is drawn from point to
        // point. Where boxes cross, type 902 marks the meeting point: the second box's left edge,
        // 2.3 - 0.2 = 2.1 m, meets the first box's top at 1500, and the first box's right edge is
        // left out.
        std::vector<std::string> Expected;
    } cases[] = {
        { "main line only", { kLine[0], kLine[1], kLine[2] }, {}, false, { "700@0.5=1000", "701@1.5=800", "702@3=600" } },
        { "inhibit points close the curve at the ceiling",
          { kLine[0], kLine[1], kLine[2] },
          {},
          true,
          { "600@0=4095", "601@0.5=4095", "700@0.5=1000", "701@1.5=800", "702@3=600", "1000@3=4095", "1001@4.1895=4095" } },
        { "end beyond the last sample cuts the line there",
          { kLine[0], kLine[1], { 5.0, 600 } },
          {},
          true,
          { "600@0=4095", "601@0.5=4095", "700@0.5=1000", "701@1.5=800", "702@3.99=657.714", "1000@3.99=4095",
            "1001@4.1895=4095" } },
        { "a disabled mid point leaves a gap", { kLine[0], { 1.5, 800, false }, kLine[2] }, {}, false, { "700@0.5=1000", "702@3=600" } },
        { "a window stands on the line",
          { kLine[0], kLine[1], kLine[2] },
          { { 2.0, 0.2, 1500 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "900/3@1.9=746.667", "903/3@1.9=1500", "904/3@2=1500", "905/3@2.1=1500",
            "908/3@2.1=720", "909/3@2.1=720", "702@3=600" } },
        { "a window inside a higher one is not drawn",
          { kLine[0], kLine[1], kLine[2] },
          { { 2.0, 0.4, 2000 }, { 2.0, 0.2, 1500 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "900/2@1.8=760", "903/2@1.8=2000", "904/2@2=2000", "905/2@2.2=2000",
            "908/2@2.2=706.667", "909/2@2.2=706.667", "702@3=600" } },
        { "of two equal windows the first is drawn",
          { kLine[0], kLine[1], kLine[2] },
          { { 2.0, 0.2, 1500 }, { 2.0, 0.2, 1500 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "900/2@1.9=746.667", "903/2@1.9=1500", "904/2@2=1500", "905/2@2.1=1500",
            "908/2@2.1=720", "909/2@2.1=720", "702@3=600" } },
        { "a window reaching beyond the last sample loses its right edge",
          { kLine[0], kLine[1], { 5.0, 600 } },
          { { 3.95, 0.2, 1500 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "900/3@3.85=665.714", "903/3@3.85=1500", "904/3@3.95=1500",
            "702@3.99=657.714" } },
        { "a window outside the map is left out",
          { kLine[0], kLine[1], kLine[2] },
          { { 4.5, 0.2, 1500 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "702@3=600" } },
        { "a box over the mid point hides it",
          { kLine[0], kLine[1], kLine[2] },
          { { 1.5, 0.4, 2000 } },
          false,
          { "700@0.5=1000", "900/3@1.3=840", "903/3@1.3=2000", "904/3@1.5=2000", "905/3@1.7=2000", "908/3@1.7=760",
            "909/3@1.7=760", "702@3=600" } },
        { "crossing boxes meet at an intersection point",
          { kLine[0], kLine[1], kLine[2] },
          { { 2.0, 0.4, 1500 }, { 2.3, 0.4, 2000 } },
          false,
          { "700@0.5=1000", "701@1.5=800", "900/2@1.8=760", "903/2@1.8=1500", "904/2@2=1500", "902/3@2.1=1500",
            "903/3@2.1=2000", "904/3@2.3=2000", "905/3@2.5=2000", "908/3@2.5=666.667", "909/3@2.5=666.667",
            "702@3=600" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(400);
        f.SetMain(c.Points);
        f.SetWindows(c.Windows);
        // Taken after the points and windows are set, so only the build itself could cause a
        // difference.
        const std::string before = f.UserSetXml();
        EXPECT_EQ(f.Build(c.Inhibit), c.Expected);
        EXPECT_EQ(f.UserSetXml(), before) << "the user's descriptor is never changed";
        EXPECT_FALSE(f.Storage.ThresholdMap()->RefreshFlag());
    }
}

TEST(ZorThresholdMap, MoveLimitsOfEditablePoints)
{
    Fixture f(400);
    f.SetMain(kLine);
    f.SetWindows({ { 1.5, 0.4, 2000 } });
    // A ceiling other than the default 4095 shows that the upper level limit really comes from the
    // argument.
    f.Build(false, 3300);
    // The three unused windows (valid, at coarse distance 0) sort before it.
    const int kWindow = zorthreshold::kMaskGroup + 3;
    const struct {
        int Type;
        int Group;
        // The window's centre, type 904, may move as long as both edges stay between the start
        // point and the last sample: 0.5 + 0.2 = 0.7 and 3.99 - 0.2 = 3.79. Its lowest level, 840,
        // is that of the line at the left edge, 1.3 m. Where both level limits are 0, the point
        // has no vertical range of its own.
        double XMin, XMax, YMin, YMax;
    } cases[] = {
        { 700, zorthreshold::kMainGroup, 0.0, 1.5, 0, 3300 },
        { 702, zorthreshold::kMainGroup, 1.5, 3.99, 0, 3300 },
        { 903, kWindow, 0.5, 1.5, 0, 0 },
        { 904, kWindow, 0.7, 3.79, 840, 3300 },
        { 905, kWindow, 1.5, 1.5, 0, 0 },
        { 908, kWindow, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        const TThresholdMapItem* p = f.Point(c.Type, c.Group);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->EditableThisPoint());
        EXPECT_TRUE(p->XAxisCheckOn());
        EXPECT_NEAR(p->XAxisMovableMinValue(), c.XMin, 1e-9);
        EXPECT_NEAR(p->XAxisMovableMaxValue(), c.XMax, 1e-9);
        EXPECT_NEAR(p->YAxisMovableMinValue(), c.YMin, 1e-9);
        EXPECT_NEAR(p->YAxisMovableMaxValue(), c.YMax, 1e-9);
    }
    EXPECT_FALSE(f.Point(909, kWindow)->EditableThisPoint());
    // A map point leads back to the very settings item it was drawn from, so an edit on the map
    // reaches the descriptor.
    EXPECT_EQ(f.Point(700)->ThresholdSettingsItem(), f.User()->MainThresholdSettings()->ThresholdSettingsItems()->StartPoint());
}

TEST(ZorThresholdMap, EditedPointsAreDrawnWhereTheirDistanceIsWithoutBeingChanged)
{
    Fixture f(400);
    f.SetMain(kLine);
    f.SetWindows({});
    TThresholdSettingsItem* mid = f.User()->MainThresholdSettings()->ThresholdSettingsItems()->MidPoint();
    // Only the distance in metres changes; the coarse value stays at 150, which is 1.5 m. The
    // expected 701@2 shows that the builder goes by the distance, and the checks at the end that
    // it does not bring the coarse value into line.
    mid->SetDistValue(2.0);
    mid->SetModified(true);
    const std::string before = f.UserSetXml();
    EXPECT_EQ(f.Build(false), (std::vector<std::string> { "700@0.5=1000", "701@2=800", "702@3=600" }));
    EXPECT_EQ(f.UserSetXml(), before);
    EXPECT_EQ(mid->DistCoarse(), 150);
    EXPECT_TRUE(mid->Modified());
}

TEST(ZorThresholdMap, CeilingRule)
{
    // For the P350 the ceiling is the highest level seen plus a tenth, with the fraction dropped:
    // 3000 gives 3300 and 4095 gives 4504, which may pass 4095. With nothing seen, -1, it is 4095.
    // The KR610 rows give 4095 whatever was seen.
    const struct {
        TZorEchoModel Model;
        int MaxSeen;
        int Ceiling;
    } cases[] = { { TZorEchoModel::P350, -1, 4095 }, { TZorEchoModel::P350, 3000, 3300 }, { TZorEchoModel::P350, 4095, 4504 },
                  { TZorEchoModel::KR610, 3000, 4095 }, { TZorEchoModel::KR610, -1, 4095 } };
    for (const auto& c : cases)
        EXPECT_EQ(ZorThresholdCeiling(c.Model, c.MaxSeen), c.Ceiling) << c.MaxSeen;
}

TEST(ZorThresholdMap, NothingToBuildFrom)
{
    TThresholdMapItems map;
    // Without any input the builder reports failure. An echo map with no samples is different:
    // Build expects success there, and the map simply stays empty, even with the inhibit points
    // switched on.
    EXPECT_FALSE(BuildZorThresholdMap({}, map));
    Fixture empty(0);
    empty.SetMain(kLine);
    empty.SetWindows({});
    EXPECT_TRUE(empty.Build(true).empty());
}

namespace {

// Echo map 0 of an engine: samples every 0.01 m, the highest AD value given.
void FillEngineMap(THART_ZorEchoModelCmds& e, int samples, uint16_t maxAD)
{
    TEchoInfoStorageHolder* s = e.EchoInfoStorageHolder();
    TEchoMapInfoParamItems* items = s->EchoInfoParameters();
    for (const auto& [number, value] : { std::pair { 2026, 0.0 }, { 2027, 0.01 }, { 2028, 0.0 }, { 2029, 0.0 } }) {
        items->FindItemByParamNumberID(number)->SetValue(value);
        items->FindItemByParamNumberID(number)->SetValueValid(true);
    }
    e.EchoPages().RecalcOneSampleDistance();
    s->EchoList()->SetDistValueUnit(QStringLiteral("m"), kMetreCode);
    TEchoMapItems* map = s->LFEchoMap();
    map->SetDistValueUnit(QStringLiteral("m"), kMetreCode);
    // One sample in the middle carries the given maximum and the others 10, so the highest value
    // has to be searched for and cannot be taken from either end.
    for (int n = 0; n < samples; ++n)
        map->AddNewItem(uint16_t(n == samples / 2 ? maxAD : 10), n * 0.01, 0.0)->SetDistValueValid(true);
    TThresholdCurveDescriptorSettings* d = e.ThresholdCurveDescriptorSettings();
    // No page was read from a device here, so the descriptor has to be marked valid by hand.
    d->SetValid(true);
    TThresholdSettingsItems* masks = d->UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems();
    for (int i = 0; i < masks->Count(); ++i)
        masks->GetItem(i)->SetEnabled(false);
    TThresholdSettingsItems* main = d->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    for (int k = 0; k < 3; ++k)
        main->SetTHItemValuesTo(k + 1, kLine[k].Level, kLine[k].Level, uint16_t(kLine[k].Dist * 100), 0, kLine[k].Dist,
                                kMetreCode, QStringLiteral("m"), 0, true, true, 0);
}

} // namespace

TEST(ZorThresholdMapOnEngines, P350CeilingFollowsTheHighestSample)
{
    THART_ZorP350 e;
    FillEngineMap(e, 400, 3000);
    // Ending the batch finds the highest sample and builds the map with it. The 3000 found gives a
    // ceiling of 3300, which the first inhibit point, type 600, must show.
    ASSERT_TRUE(e.EndEchoListAndMapsReadForBatch());
    EXPECT_EQ(e.MaxPossibleThreholdADValue(), 3000);
    const TThresholdMapItem* start = e.EchoInfoStorageHolder()->ThresholdMap()->GetItemByGroupIDAndTypeID(110000, 600);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->AmplValue(), 3300);
    // The storage's recalculation request reaches the engine's build.
    e.EchoInfoStorageHolder()->ThresholdMap()->DelAllItems();
    // The map was emptied just before, so finding the mid point again proves that a new build took
    // place.
    EXPECT_TRUE(e.EchoInfoStorageHolder()->StartReCalcThresholdMaps());
    EXPECT_NE(e.EchoInfoStorageHolder()->ThresholdMap()->GetItemByGroupIDAndTypeID(110000, 701), nullptr);
}

TEST(ZorThresholdMapOnEngines, KR610InterfaceMapIsRaisedByTheInterfaceOffset)
{
    THART_ZorKR610 e;
    FillEngineMap(e, 400, 3000);
    TThresholdSettingsItems* main = e.ThresholdCurveDescriptorSettings()->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    // Two levels on either side of the cap: with an offset of 100, 3000 rises to 3100, while 4000
    // would reach 4100 and therefore keeps its value.
    main->SetTHItemValuesTo(1, 4000, 4000, 50, 0, 0.5, kMetreCode, QStringLiteral("m"), 0, true, true, 0);
    main->SetTHItemValuesTo(2, 3000, 3000, 150, 0, 1.5, kMetreCode, QStringLiteral("m"), 0, true, true, 0);
    // The fraction is dropped before use, so 100.7 acts as 100, and parameter 4000 reports that
    // figure.
    e.EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(35)->SetValue(100.7);
    const struct {
        double P00;
        bool Interface;
    } cases[] = { { 1232, true }, { 1231, false }, { 22, true }, { 1220, false }, { 1232.4, true } };
    // One engine runs through all rows. After a row with an interface map, the next one without
    // must find it empty, so a build has to clear the old points. The last row shows that 1232.4
    // counts as 1232.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P00);
        e.SetParam(0, c.P00);
        e.BuildThresholdMap();
        const TThresholdMapItems* iface = e.EchoInfoStorageHolder()->InterfaceThresholdMap();
        EXPECT_EQ(e.EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(4000)->Value(), 100.0);
        EXPECT_EQ(e.EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(4001)->Value(), 1.0);
        EXPECT_FALSE(iface->RefreshFlag());
        if (!c.Interface) {
            EXPECT_EQ(iface->Count(), 0);
            continue;
        }
        // The interface map is the normal map point for point, with raised levels. Its points are
        // locked and cannot be edited, so changes go through the normal map.
        ASSERT_EQ(iface->Count(), e.EchoInfoStorageHolder()->ThresholdMap()->Count());
        const TThresholdMapItem* start = iface->GetItemByGroupIDAndTypeID(110000, 700);
        const TThresholdMapItem* mid = iface->GetItemByGroupIDAndTypeID(110000, 701);
        ASSERT_TRUE(start && mid);
        EXPECT_EQ(start->AmplValue(), 4000) << "4100 would pass 4095";
        EXPECT_EQ(mid->AmplValue(), 3100);
        EXPECT_EQ(mid->ADValue(), 3100);
        EXPECT_FALSE(mid->EditableThisPoint());
        EXPECT_TRUE(mid->Locked());
    }
}
