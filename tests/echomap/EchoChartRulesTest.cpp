/*
 * Compares plain chart rules (access levels, menu shortcuts, axis steps and titles, panel and
 * window widths) with tables of expected values, and runs the storage observer against real
 * holders. The observer tests share a fixture that turns each callback into a word in one list, so
 * the order of the notices is checked along with their number. Attaching a holder already sends
 * notices, so tests interested in later ones clear the list first.
 */
#include "echomap/EchoChartRules.h"
#include "echomap/EchoStorageObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(EchoChartRules, SecurityLevelGivesTheInfoAccessLevel)
{
    // The pairs are the two ends of each band. The access level does not rise steadily with the
    // security level: 120 to 126 drop back to uALev_NUser between uALev_CalUser and
    // uALev_ServiceUser, so a chain of "at least" comparisons must keep that gap.
    const std::pair<int, TUserTypeAccessLevel> cases[] = {
        { 0, uALev_NUser },     { 17, uALev_NUser },   { 18, uALev_SUser },        { 51, uALev_SUser },
        { 52, uALev_CalUser },  { 119, uALev_CalUser }, { 120, uALev_NUser },      { 126, uALev_NUser },
        { 127, uALev_ServiceUser }, { 255, uALev_ServiceUser },
    };
    for (const auto& [level, access] : cases) {
        // The table holds int so that the trace prints a number; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(level);
        EXPECT_EQ(EchoAccessLevelOfSecurityLevel(uint8_t(level)), access);
    }
}

TEST(EchoChartRules, SeriesMenuShortcuts)
{
    // Indices 0 to 9 map to digits and 10 to 35 to letters, so 35 is the 25th letter after A.
    // Outside that range the text is empty, meaning no shortcut.
    EXPECT_EQ(SeriesMenuShortcutText(0), "Shift+0");
    EXPECT_EQ(SeriesMenuShortcutText(9), "Shift+9");
    EXPECT_EQ(SeriesMenuShortcutText(10), "Shift+A");
    EXPECT_EQ(SeriesMenuShortcutText(35), "Shift+Z");
    EXPECT_EQ(SeriesMenuShortcutText(36), "");
    EXPECT_EQ(SeriesMenuShortcutText(-1), "");
}

// The increment is the smallest label step; larger ones are 1, 2 or 5 times
// it and a power of ten, the smallest that keeps about tickCount steps.
TEST(EchoChartRules, AxisStepFromTheIncrement)
{
    // The wanted step is span / ticks, and the first candidate not below it wins. With span 60 and
    // 5 ticks, 12 is wanted; the candidates for increment 5 run 5, 10, 25, so 25 is taken. A
    // candidate equal to the wanted step is enough: 250000 / 5 gives exactly 50000.
    const struct {
        double span;
        int ticks;
        double increment, step;
    } cases[] = {
        { 20, 5, 5, 5 },          // 4 wanted: the increment stands
        { 25, 5, 5, 5 },          // exactly 5
        { 26, 5, 5, 10 },         // 5.2 wanted
        { 60, 5, 5, 25 },         // 12 wanted: 2 x 5 = 10 too small
        { 4096, 5, 5, 1000 },     // 819.2 wanted: 500 too small
        { 250000, 5, 5, 50000 },  // microvolts
        { 3, 5, 0.001, 1 },       // 0.6 wanted: 0.5 too small
        { 0, 5, 5, 5 },           // empty span
        { 100, 5, 0, 0 },         // no increment
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(EchoAxisTickStep(c.span, c.ticks, c.increment), c.step) << c.span << " " << c.increment;
    // The maximum goes up to the next multiple of the increment: 4012.5 / 5 = 802.5, rounded up to
    // 803, gives 4015. A value already on a multiple stays, so repeated rounding does not creep
    // upwards. An increment of 0 leaves the value as it is.
    EXPECT_DOUBLE_EQ(EchoAxisRoundedMaximum(4012.5, 5), 4015);
    EXPECT_DOUBLE_EQ(EchoAxisRoundedMaximum(4015, 5), 4015);
    EXPECT_DOUBLE_EQ(EchoAxisRoundedMaximum(-3, 5), 0);
    EXPECT_DOUBLE_EQ(EchoAxisRoundedMaximum(7.5, 0), 7.5);
}

TEST(EchoChartRules, AxisTitleTakesANewUnit)
{
    struct Case {
        const char* title;
        const char* unit;
        const char* expected;
    };
    // A bracketed unit is replaced, and a missing one is appended after one blank. In "Level  [m]"
    // one of the two blanks is dropped and one is put back with the new unit, so two remain.
    const Case cases[] = {
        { "Distance [m]", "ft", "Distance [ft]" },
        { "Distance [m]", "m", "Distance [m]" },  // same unit: unchanged
        { "Distance [m]", "", "Distance [m]" },   // empty unit: unchanged
        { "Amplitude", "dB", "Amplitude [dB]" },
        { "Amplitude ", "dB", "Amplitude [dB]" }, // one trailing blank dropped
        { "Level  [m]", "cm", "Level  [cm]" },    // only one blank dropped
        { "", "mV", " [mV]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(AxisTitleWithUnit(c.title, c.unit), c.expected);
    }
}

// Records the observer's notices in order.
struct ObserverFixture : ::testing::Test {
    TEchoStorageObserver observer;
    std::vector<std::string> calls;

    void SetUp() override
    {
        // The inner lambda copies the pointer because rec's parameter is gone once rec returns;
        // the string literals themselves live for the whole program.
        const auto rec = [this](const char* what) { return [this, what] { calls.push_back(what); }; };
        observer.OnHolderChanging = rec("changing");
        observer.OnHolderChanged = rec("changed");
        observer.OnDrawDiagramSeries = rec("draw");
        observer.OnClearDiagramSeries = rec("clear");
        observer.OnHideNoEchoMapDataMsg = rec("hide");
        observer.OnShowNoEchoMapDataMsg = rec("show");
        observer.OnInfoParamsChanged = rec("info");
    }
};

TEST_F(ObserverFixture, HolderSetterRunsItsNoticesInOrder)
{
    TEchoInfoStorageHolder a, b;
    // Changing comes before the switch and changed after it, with the drawing in between. Setting
    // the same holder again sends nothing, and nullptr sends clear in place of draw.
    observer.SetEchoInfoStorageHolder(&a);
    EXPECT_EQ(calls, (std::vector<std::string> { "changing", "draw", "changed" }));
    calls.clear();
    observer.SetEchoInfoStorageHolder(&a);
    EXPECT_TRUE(calls.empty());
    observer.SetEchoInfoStorageHolder(&b);
    EXPECT_EQ(calls, (std::vector<std::string> { "changing", "draw", "changed" }));
    calls.clear();
    // The old holder no longer reaches the window.
    a.SetRefreshFlag();
    a.ClearRefreshFlag();
    EXPECT_TRUE(calls.empty());
    observer.SetEchoInfoStorageHolder(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string> { "changing", "clear", "changed" }));
}

TEST_F(ObserverFixture, ReadNoticesHideAndShowTheNoDataMessage)
{
    // The local holder is destroyed before the fixture's observer, so the observer is still alive
    // when the holder detaches itself.
    TEchoInfoStorageHolder h;
    observer.SetEchoInfoStorageHolder(&h);
    calls.clear();
    EXPECT_TRUE(observer.EchoMapEmpty());
    EXPECT_EQ(observer.NoEchoMapDataMsg(), "Attention!\r\nNo echo map data. Please refresh!");
    h.SetRefreshFlag();
    EXPECT_EQ(calls, (std::vector<std::string> { "hide" }));
    h.ClearRefreshFlag();
    // The list was not cleared, so the first "hide" is still the one from SetRefreshFlag. Clearing
    // the flag draws first and then shows the message, because the map is still empty.
    EXPECT_EQ(calls, (std::vector<std::string> { "hide", "draw", "show" }));

    // One point in the first map is enough to count as data, and the message text becomes empty
    // with it.
    h.EchoMapAt(0)->AddNewItem(uint16_t(100), 0.5, -20.0);
    EXPECT_FALSE(observer.EchoMapEmpty());
    EXPECT_TRUE(observer.NoEchoMapDataMsg().isEmpty());

    calls.clear();
    h.EchoMapParamInfos()->Entry(0)->SetValue(12.0);
    EXPECT_FALSE(calls.empty());
    // Only the last notice is fixed here; the value change may send others before it.
    EXPECT_EQ(calls.back(), "info");
}

TEST_F(ObserverFixture, AFreedHolderDetachesItself)
{
    auto h = std::make_unique<TEchoInfoStorageHolder>();
    observer.SetEchoInfoStorageHolder(h.get());
    calls.clear();
    // Destroying the holder sends no "changing", unlike setting nullptr, so cleanup that must also
    // run here cannot rely on OnHolderChanging.
    h.reset();
    EXPECT_EQ(observer.EchoInfoStorageHolder(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string> { "clear", "changed" }));
    // Without a holder the answer is false: empty means an attached holder with no map data.
    EXPECT_FALSE(observer.EchoMapEmpty());
}

TEST_F(ObserverFixture, AccessLevelFollowsTheUsersSecurityLevel)
{
    TEchoInfoStorageHolder h;
    observer.SetEchoInfoStorageHolder(&h);
    // The result goes with the access level. 17 leaves it at uALev_NUser and returns false, while
    // 127 and then 120 each move it to another level and return true.
    EXPECT_FALSE(observer.SetUserSecurityLevel(17));
    EXPECT_TRUE(observer.SetUserSecurityLevel(127));
    observer.ApplyAccessLevel();
    EXPECT_EQ(h.EchoMapParamInfos()->ActualUserTypeAccessLevel(), uALev_ServiceUser);
    EXPECT_TRUE(observer.SetUserSecurityLevel(120));
    observer.ApplyAccessLevel();
    EXPECT_EQ(h.EchoMapParamInfos()->ActualUserTypeAccessLevel(), uALev_NUser);
}

TEST_F(ObserverFixture, FirstStartRefreshesOnceWhenAskedAndEmpty)
{
    TEchoInfoStorageHolder h;
    bool refresh = true;
    observer.SetEnabledRefreshAtFirstStart(true);
    observer.SetEchoInfoStorageHolder(&h);
    // The return value tells whether this was the first start, the argument whether to read the
    // data. The second call returns false and also resets the argument.
    EXPECT_TRUE(observer.TakeFirstStart(refresh));
    EXPECT_TRUE(refresh);
    EXPECT_FALSE(observer.TakeFirstStart(refresh));
    EXPECT_FALSE(refresh);

    // This observer keeps the default setting, so its first start is taken without a refresh. The
    // one below asks for a refresh but finds a point in the map, which rules it out as well.
    TEchoStorageObserver off;
    off.SetEchoInfoStorageHolder(&h);
    EXPECT_TRUE(off.TakeFirstStart(refresh));
    EXPECT_FALSE(refresh);

    TEchoStorageObserver filled;
    filled.SetEnabledRefreshAtFirstStart(true);
    h.EchoMapAt(0)->AddNewItem(uint16_t(1), 0.1, -3.0);
    filled.SetEchoInfoStorageHolder(&h);
    EXPECT_TRUE(filled.TakeFirstStart(refresh));
    EXPECT_FALSE(refresh);
}

} // namespace

// The side panels take what they want while the chart keeps its least; the
// left panel gives first, then the right one, never below their own least.
TEST(EchoChartRules, PanelSizesLeaveTheChartItsRoom)
{
    // At 1200 the wishes add up to 1300, so 100 must go: the left panel gives 10 down to its least
    // 260, and the right one gives the other 90. At 1000 both panels stand at their least and the
    // chart falls below its own, to 1000 - 260 - 220 = 520. Spare room goes to the chart, as at
    // 1400.
    const struct {
        int Total, LeftWant, LeftLeast, RightWant, RightLeast, ChartLeast;
        TEchoPanelSizes Expected;
    } cases[] = {
        { 1300, 270, 260, 470, 220, 560, { 270, 560, 470 } },
        { 1200, 270, 260, 470, 220, 560, { 260, 560, 380 } },
        { 1000, 270, 260, 470, 220, 560, { 260, 520, 220 } },
        { 1400, 270, 260, 470, 220, 560, { 270, 660, 470 } },
        { 1000, 0, 0, 470, 220, 400, { 0, 530, 470 } },
        { 600, 270, 260, 470, 220, 400, { 260, 120, 220 } },
    };
    for (const auto& c : cases) {
        const TEchoPanelSizes s = EchoPanelSizes(c.Total, c.LeftWant, c.LeftLeast, c.RightWant, c.RightLeast, c.ChartLeast);
        EXPECT_EQ(s.Left, c.Expected.Left) << c.Total;
        EXPECT_EQ(s.Chart, c.Expected.Chart) << c.Total;
        EXPECT_EQ(s.Right, c.Expected.Right) << c.Total;
    }
    // The least width is the larger of the given one and two fifths of the total: 540 against 590
    // gives 590, 800 against 590 gives 800.
    EXPECT_EQ(EchoChartLeastWidth(1350, 590), 590);
    EXPECT_EQ(EchoChartLeastWidth(2000, 590), 800);
}

// The side panels stand side by side where the screen has room for them and
// the chart; on a laptop screen (1366 px, 1350 for the window) the echo
// window's threshold lists (about 620 px) and info list (about 510 px) stack
// in one column, and the window still leaves room to open a second one
// cascaded beside it.
TEST(EchoChartRules, OpeningLayoutStacksThePanelsWhereSideBySideWouldNotFit)
{
    // Side by side, the chart gets at least two fifths of the window, so panels and frame fill at
    // most three: (620 + 510 + 12) * 5 / 3 = 1903.3, rounded up to 1904. That is why 1903 already
    // stacks. Stacked, only the wider panel counts: 620 + 600 + 12 = 1232. The width never exceeds
    // what is available.
    const struct {
        const char* Name;
        int Available, Left, Right, Chart, Frame;
        TEchoOpening Expected;
    } cases[] = {
        { "laptop screen", 1350, 620, 510, 600, 12, { true, 1232 } },
        { "wide screen", 2544, 620, 510, 600, 12, { false, 1904 } },
        { "just too narrow", 1903, 620, 510, 600, 12, { true, 1232 } },
        { "the chart wants more than its two fifths", 2544, 300, 200, 900, 10, { false, 1410 } },
        { "one panel hidden", 1350, 620, 0, 600, 12, { false, 1232 } },
        { "nothing fits", 900, 620, 510, 600, 12, { true, 900 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEchoOpening o = EchoOpeningLayout(c.Available, c.Left, c.Right, c.Chart, c.Frame);
        EXPECT_EQ(o.Stacked, c.Expected.Stacked);
        EXPECT_EQ(o.Width, c.Expected.Width);
        // A window that fills the screen has no room to cascade and is left out. On the laptop
        // screen 1232 + 64 = 1296 stays within 1366.
        if (o.Width < c.Available && o.Stacked) {
            EXPECT_LE(o.Width + 2 * 32, c.Available + 16) << "room for a second window cascaded by one step";
        }
    }
}
