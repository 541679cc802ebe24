#pragma once
// Colours as the settings file stores them (0x00BBGGRR, the named constants and
// the system colours 0xFF0000nn), and the one table that names them and says
// which palette colour stands for each system colour. The window side turns a
// table row into a QColor (ColorComboBoxView.h); nothing here needs a display.
#include <QString>

#include <cstdint>
#include <vector>

// Same type as core's binding settings use, so both headers may meet.
using TColor = uint32_t;

namespace TColors {
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;
} // namespace TColors

// Palette roles and groups, numbered as the window toolkit numbers them, so the
// window side converts without a second table (it checks the numbers at compile time).
enum TPaletteRole : uint8_t {
    pr_WindowText = 0,
    pr_Button = 1,
    pr_Light = 2,
    pr_Midlight = 3,
    pr_Dark = 4,
    pr_Mid = 5,
    pr_Text = 6,
    pr_ButtonText = 8,
    pr_Base = 9,
    pr_Window = 10,
    pr_Shadow = 11,
    pr_Highlight = 12,
    pr_HighlightedText = 13,
    pr_Link = 14,
    pr_ToolTipBase = 18,
    pr_ToolTipText = 19,
};
enum TPaletteGroup : uint8_t { pg_Active = 0, pg_Disabled = 1, pg_Inactive = 2 };

struct TColorTableEntry {
    TColor Color;
    const char* Name;          // "clRed", "clBtnFace"
    TPaletteRole Role = pr_Window; // system colours only
    TPaletteGroup Group = pg_Active;
};

struct TColorRgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TColorRgb&) const = default;
};

class TColorTable {
public:
    // The sixteen basic colours and the four extra named ones, in list order.
    static const std::vector<TColorTableEntry>& StandardColors();
    static const std::vector<TColorTableEntry>& SystemColors();

    static bool IsSystemColor(TColor color);
    // The row of a named (standard or system) colour; null for any other value.
    static const TColorTableEntry* Find(TColor color);

    // Plain colours only; the byte above blue is ignored as the drawing code did.
    static TColorRgb ToRgb(TColor color);
    static TColor FromRgb(TColorRgb rgb);
    static TColor FromRgb(uint8_t r, uint8_t g, uint8_t b) { return FromRgb(TColorRgb{r, g, b}); }

    // "clRed" for a named colour, else "$00BBGGRR".
    static QString ColorToString(TColor color);

    // The settings file keeps colours as signed 32-bit integers (system colours negative).
    static int32_t ToIniValue(TColor color) { return static_cast<int32_t>(color); }
    static TColor FromIniValue(int32_t value) { return static_cast<TColor>(value); }
};
