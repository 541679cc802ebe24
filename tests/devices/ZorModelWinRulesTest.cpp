// The model measurement and trend windows' rules without a display: field
// texts, the looks of the PV and SV fields, the simulation blink, and the
// gate that lets one trend sample through per polling pass.
#include "devices/ZorModelWinRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zorwin;

namespace {

TEST(ZorModelWinTexts, FieldFormats)
{
    // Each row holds the finished text, so the formatters run while the table is built. Rounding
    // is pinned too: 1.23456 becomes 1.235 with three decimals and 1.2346 with four.
    struct Case {
        QString got;
        const char* want;
    };
    const QChar dot('.'), comma(',');
    const Case cases[] = {
        { ValueWithUnit(1.23456, QStringLiteral("m"), 3, dot), "1.235 m" },
        { ValueWithUnit(1.23456, QStringLiteral("m"), 4, dot), "1.2346 m" },
        { ValueWithUnit(-2.5, QStringLiteral("m"), 3, dot), "-2.500 m" },
        { CurrentText(12.3456, dot), "12.35 mA" },
        { TotalisersText(1.5, 20, QStringLiteral("m3"), dot), "TOT1: 1.500; TOT2: 20.000 m3" },
        { TrendPrimaryText(2.5, QStringLiteral("m"), QStringLiteral("Lev"), dot), "2.500 m (Lev)" },
        { TrendPrimaryText(2.5, QStringLiteral("m"), QString(), dot), "2.500 m" },
        // A comma locale writes them as the axes and lists do.
        { ValueWithUnit(2.2256, QStringLiteral("m"), 3, comma), "2,226 m" },
        { CurrentText(7.75, comma), "7,75 mA" },
        { TotalisersText(1.5, 20, QStringLiteral("m3"), comma), "TOT1: 1,500; TOT2: 20,000 m3" },
        { TrendPrimaryText(2.5, QStringLiteral("m"), QStringLiteral("Lev"), comma), "2,500 m (Lev)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.want);
}

TEST(ZorModelWinTexts, NotANumberStaysReadable)
{
    // Only the unit suffix is checked, so the wording used for the number itself stays free.
    const QString text = ValueWithUnit(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("m"));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" m"))) << text.toStdString();
}

TEST(ZorModelWinLooks, SimulationWinsOverValidity)
{
    struct Case {
        bool simulation, valid;
        bool yellow;
        QString hint;
    };
    // The rows cover all four combinations of the two flags. The last one decides the order: a
    // value that is both simulated and invalid must carry the simulation hint.
    const Case cases[] = {
        { false, true, false, QString() },
        { false, false, true, NotValidHint() },
        { true, true, true, SimulationHint() },
        { true, false, true, SimulationHint() },
    };
    for (const Case& c : cases) {
        const TFieldLook look = PrimaryLook(c.simulation, c.valid);
        EXPECT_EQ(look.Yellow, c.yellow) << c.simulation << c.valid;
        EXPECT_EQ(look.Hint, c.hint) << c.simulation << c.valid;
    }
    EXPECT_EQ(ValidityLook(false), (TFieldLook { QStringLiteral("Value not valid!"), true }));
    EXPECT_TRUE(SimulationHint().startsWith(QStringLiteral("Simulation mode active!\r\n")));
}

TEST(ZorModelWinBlink, StartsOnceTogglesAndStopsWhenTheTimerWasDisabled)
{
    TSimulationBlink blink;
    EXPECT_FALSE(blink.TimerOn());
    blink.Start();
    EXPECT_TRUE(blink.TimerOn());
    EXPECT_TRUE(blink.LabelVisible());
    EXPECT_EQ(blink.LabelHint(), SimulationHint());
    // The argument says whether the timer is still enabled. True flips the label, so it goes from
    // visible to hidden here, while false further down ends the blink, hides the label and empties
    // its hint.
    blink.Tick(true);
    EXPECT_FALSE(blink.LabelVisible());
    blink.Start(); // already blinking: the phase is kept
    EXPECT_FALSE(blink.LabelVisible());
    blink.Tick(true);
    EXPECT_TRUE(blink.LabelVisible());
    blink.Tick(false);
    EXPECT_FALSE(blink.TimerOn());
    EXPECT_FALSE(blink.LabelVisible());
    EXPECT_TRUE(blink.LabelHint().isEmpty());
    blink.Start();
    blink.Stop();
    EXPECT_FALSE(blink.LabelVisible());
}

TEST(ZorModelWinGate, OneSamplePerPassOnlyAtItsEnd)
{
    // One gate serves the whole test, because each call depends on the answer count at which the
    // gate last opened.
    TTrendPassGate gate;
    // These states must keep the gate shut even though an answer has been counted.
    for (int state : { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11 })
        EXPECT_FALSE(gate.Open(state, 1)) << state;
    EXPECT_TRUE(gate.Open(12, 3));
    // The node and the node window both report the same pass end.
    EXPECT_FALSE(gate.Open(12, 3));
    // States 12 and 13 both pass as a pass end, so a change of state alone must not open the gate
    // again while the count is still 3.
    EXPECT_FALSE(gate.Open(13, 3));
    // The next pass took answers.
    EXPECT_TRUE(gate.Open(13, 4));
    EXPECT_FALSE(gate.Open(13, 4));
    // The count may jump, here from 4 to 9; a difference is enough.
    EXPECT_TRUE(gate.Open(12, 9));
}

TEST(ZorModelWinGate, TheFirstPassOpensEvenWithoutCountedAnswers)
{
    TTrendPassGate gate;
    // A count of 0 must still open a fresh gate, so "nothing sampled yet" has to be distinct from
    // "sampled at count 0".
    EXPECT_TRUE(gate.Open(12, 0));
    EXPECT_FALSE(gate.Open(12, 0));
}

} // namespace
