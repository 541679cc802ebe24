/*
 * Checks the table that ties colour values to names, palette roles and the integers kept in
 * settings files. The first test sends the listed colours through settings text and back, which
 * also needs names and values to be unique. The others pin down fixed integers, the palette role
 * and group of system colours, and the byte order of plain ones.
 */
#include "windows/TColorTable.h"

#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace TColors;

TEST(ColorTable, EveryNamedColourHasItsNameAndRoundTripsThroughTheSettingsFile)
{
    std::set<QString> names;
    std::set<TColor> values;
    TIniFile ini;
    for (const auto* list : {&TColorTable::StandardColors(), &TColorTable::SystemColors()}) {
        for (const TColorTableEntry& e : *list) {
            const QString name = QLatin1String(e.Name);
            // Both sets live across the two lists, so a name or value shared between a standard
            // and a system colour fails as well.
            EXPECT_TRUE(names.insert(name).second) << e.Name;
            EXPECT_TRUE(values.insert(e.Color).second) << e.Name;
            EXPECT_EQ(TColorTable::ColorToString(e.Color), name);
            ini.WriteInteger(QStringLiteral("S"), name, TColorTable::ToIniValue(e.Color));
        }
    }
    // A second object parses the text of the first, so the values really pass through their
    // written form.
    TIniFile reread;
    reread.SetText(ini.Text());
    for (const auto* list : {&TColorTable::StandardColors(), &TColorTable::SystemColors()})
        for (const TColorTableEntry& e : *list)
            EXPECT_EQ(TColorTable::FromIniValue(reread.ReadInteger(QStringLiteral("S"), QLatin1String(e.Name), 0)), e.Color)
                << e.Name;
}

TEST(ColorTable, SystemColoursAreNegativeInTheFileAndNamePaletteRoles)
{
    // System colours have the top bit set, so as signed 32-bit numbers they are negative:
    // 0xFF00000F is -16777201. clNone, 0x1FFFFFFF, stays positive.
    EXPECT_EQ(TColorTable::ToIniValue(clBtnFace), -16777201);
    EXPECT_EQ(TColorTable::ToIniValue(clWindow), -16777211);
    EXPECT_EQ(TColorTable::ToIniValue(clNone), 536870911);
    EXPECT_EQ(TColorTable::FromIniValue(-16777198), clBtnText);
    for (const TColorTableEntry& e : TColorTable::SystemColors())
        EXPECT_TRUE(TColorTable::IsSystemColor(e.Color)) << e.Name;
    for (const TColorTableEntry& e : TColorTable::StandardColors())
        EXPECT_FALSE(TColorTable::IsSystemColor(e.Color)) << e.Name;

    struct Case {
        TColor color;
        TPaletteRole role;
        TPaletteGroup group;
    };
    // Some colours share a role and differ by group alone: clWindowText and clGrayText are both
    // pr_Text, active and disabled.
    const Case cases[] = {
        {clWindow, pr_Base, pg_Active},          {clWindowText, pr_Text, pg_Active},
        {clBtnFace, pr_Button, pg_Active},       {clBtnText, pr_ButtonText, pg_Active},
        {clHighlight, pr_Highlight, pg_Active},  {clGrayText, pr_Text, pg_Disabled},
        {clInfoBk, pr_ToolTipBase, pg_Active},   {clInactiveCaption, pr_Highlight, pg_Inactive},
    };
    for (const Case& c : cases) {
        const TColorTableEntry* e = TColorTable::Find(c.color);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Role, c.role) << e->Name;
        EXPECT_EQ(e->Group, c.group) << e->Name;
    }
}

TEST(ColorTable, PlainColoursKeepTheirBytes)
{
    EXPECT_EQ(TColorTable::ToRgb(clRed), (TColorRgb{255, 0, 0}));
    EXPECT_EQ(TColorTable::ToRgb(clBlue), (TColorRgb{0, 0, 255}));
    // Red sits in the lowest byte: 4227327 is 0x4080FF, which splits into red FF, green 80 and
    // blue 40.
    EXPECT_EQ(TColorTable::ToRgb(4227327), (TColorRgb{0xFF, 0x80, 0x40})); // the interface-threshold orange
    EXPECT_EQ(TColorTable::FromRgb(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(TColorTable::FromRgb(TColorTable::ToRgb(0x00ABCDEF)), 0x00ABCDEFu);

    // A colour without a name is written as a dollar sign and eight hex digits of its value, so
    // blue comes before red.
    EXPECT_EQ(TColorTable::ColorToString(0x00563412), QStringLiteral("$00563412"));
}

} // namespace
