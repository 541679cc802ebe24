/*
 * Keeps two constant tables, plain named colours and system colours, and answers lookups and text
 * conversion from them. Find searches both, and ColorToString builds on it, falling back to
 * hexadecimal. System rows carry a palette role and group because their value holds an index, not
 * red, green and blue. ToRgb and FromRgb work on the bits alone and never consult the tables.
 */
#include "windows/TColorTable.h"

using namespace TColors;

namespace {

// The name text is made from the constant itself, so a row's name cannot drift from its value.
// Role and group keep their defaults, which mean nothing for a plain colour.
#define TC_NAMED(c) TColorTableEntry{c, #c}
#define TC_SYSTEM(c, role, group) TColorTableEntry{c, #c, role, group}

const std::vector<TColorTableEntry> kStandard = {
    TC_NAMED(clBlack),  TC_NAMED(clMaroon), TC_NAMED(clGreen),      TC_NAMED(clOlive),    TC_NAMED(clNavy),
    TC_NAMED(clPurple), TC_NAMED(clTeal),   TC_NAMED(clGray),       TC_NAMED(clSilver),   TC_NAMED(clRed),
    TC_NAMED(clLime),   TC_NAMED(clYellow), TC_NAMED(clBlue),       TC_NAMED(clFuchsia),  TC_NAMED(clAqua),
    TC_NAMED(clWhite),  TC_NAMED(clMoneyGreen), TC_NAMED(clSkyBlue), TC_NAMED(clCream),   TC_NAMED(clMedGray),
    TC_NAMED(clNone),   TC_NAMED(clDefault),
};

// Each system colour stands for the palette colour that plays the same part on
// this desktop: window and text colours, button faces and their 3D edges, the
// selection, tool tips; caption colours follow the selection.
const std::vector<TColorTableEntry> kSystem = {
    TC_SYSTEM(clScrollBar, pr_Button, pg_Active),
    TC_SYSTEM(clBackground, pr_Dark, pg_Active),
    TC_SYSTEM(clActiveCaption, pr_Highlight, pg_Active),
    TC_SYSTEM(clInactiveCaption, pr_Highlight, pg_Inactive),
    TC_SYSTEM(clMenu, pr_Window, pg_Active),
    TC_SYSTEM(clWindow, pr_Base, pg_Active),
    TC_SYSTEM(clWindowFrame, pr_Shadow, pg_Active),
    TC_SYSTEM(clMenuText, pr_WindowText, pg_Active),
    TC_SYSTEM(clWindowText, pr_Text, pg_Active),
    TC_SYSTEM(clCaptionText, pr_HighlightedText, pg_Active),
    TC_SYSTEM(clActiveBorder, pr_Window, pg_Active),
    TC_SYSTEM(clInactiveBorder, pr_Window, pg_Inactive),
    TC_SYSTEM(clAppWorkSpace, pr_Mid, pg_Active),
    TC_SYSTEM(clHighlight, pr_Highlight, pg_Active),
    TC_SYSTEM(clHighlightText, pr_HighlightedText, pg_Active),
    TC_SYSTEM(clBtnFace, pr_Button, pg_Active),
    TC_SYSTEM(clBtnShadow, pr_Dark, pg_Active),
    TC_SYSTEM(clGrayText, pr_Text, pg_Disabled),
    TC_SYSTEM(clBtnText, pr_ButtonText, pg_Active),
    TC_SYSTEM(clInactiveCaptionText, pr_HighlightedText, pg_Inactive),
    TC_SYSTEM(clBtnHighlight, pr_Light, pg_Active),
    TC_SYSTEM(cl3DDkShadow, pr_Shadow, pg_Active),
    TC_SYSTEM(cl3DLight, pr_Midlight, pg_Active),
    TC_SYSTEM(clInfoText, pr_ToolTipText, pg_Active),
    TC_SYSTEM(clInfoBk, pr_ToolTipBase, pg_Active),
    TC_SYSTEM(clHotLight, pr_Link, pg_Active),
    TC_SYSTEM(clGradientActiveCaption, pr_Highlight, pg_Active),
    TC_SYSTEM(clGradientInactiveCaption, pr_Highlight, pg_Inactive),
    TC_SYSTEM(clMenuHighlight, pr_Highlight, pg_Active),
    TC_SYSTEM(clMenuBar, pr_Window, pg_Active),
};

#undef TC_NAMED
#undef TC_SYSTEM

} // namespace

const std::vector<TColorTableEntry>& TColorTable::StandardColors()
{
    return kStandard;
}

const std::vector<TColorTableEntry>& TColorTable::SystemColors()
{
    return kSystem;
}

bool TColorTable::IsSystemColor(TColor color)
{
    // Only the top byte counts: clNone (0x1FFFFFFF) fails, while 0xFF000019 passes although it has
    // no row, so Find may still return null after true here.
    return (color & 0xFF000000u) == clSystemColor;
}

// A linear search comparing all 32 bits. The pointer leads into a constant table, so the caller
// must not delete it.
const TColorTableEntry* TColorTable::Find(TColor color)
{
    for (const auto* list : {&kStandard, &kSystem})
        for (const TColorTableEntry& e : *list)
            if (e.Color == color)
                return &e;
    return nullptr;
}

TColorRgb TColorTable::ToRgb(TColor color)
{
    // Red is the lowest byte: clSkyBlue (0xF0CAA6) gives R 166, G 202, B 240.
    return {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
            static_cast<uint8_t>((color >> 16) & 0xFF)};
}

TColor TColorTable::FromRgb(TColorRgb rgb)
{
    return TColor(rgb.R) | (TColor(rgb.G) << 8) | (TColor(rgb.B) << 16);
}

QString TColorTable::ColorToString(TColor color)
{
    if (const TColorTableEntry* e = Find(color))
        return QLatin1String(e->Name);
    // Zero padding keeps eight digits: 0xABCDEF becomes $00ABCDEF.
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}
