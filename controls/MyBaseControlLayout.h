#pragma once
// Where the four parts of a composite parameter control stand: caption
// label, state icon, value object and unit label, in one row with the
// caption beside, above or below it.
#include "core/CompPHSettings.h"

#include <QPoint>
#include <QRect>
#include <QSize>

enum TBoundLabelPosition { blpAbove, blpBelow, blpLeft, blpRight, blpFloat };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TStateImageVertPoz { stImgVPoz_Center, stImgVPoz_Top, stImgVPoz_Bottom };

struct TCompositeLayoutInput {
    QRect Client;                 // the client area after borders and bevels
    QSize Caption, StateImage, Value, Unit;
    TBoundLabelPosition Position = blpLeft;
    int CaptionSpace = 3;
    int StateImageSpace = 3;
    int UnitSpace = 3;
    TAlignment Alignment = taLeftJustify;
    bool RightToLeft = false;
    TVerticalAlignment VerticalAlignment = taAlignTop;
    int OffsetX = 3;
    int OffsetY = 0;
    bool AlignTo = true;          // caption aligned to the value object above or below it
    bool UnitVisible = true;      // the unit label is visible (or at design time)
    int FloatLeft = 0;
    int FloatTop = 0;
    TStateImageVertPoz VerticalPoz = stImgVPoz_Center;
};

struct TCompositeLayout {
    QPoint Caption, StateImage, Value, Unit;
};

TCompositeLayout ArrangeCompositeControls(const TCompositeLayoutInput& aIn);
// The size the four parts need from the client origin (the unit label only
// when visible), with OffsetX kept free after the last part as before the first.
QSize CompositeExtent(const TCompositeLayoutInput& aIn);
// The client rectangle without the border and each bevel that is drawn.
QRect AdjustCompositeClientRect(const QRect& aRect, int aBorderWidth, int aBevelWidth, bool aOuterBevel,
                                bool aInnerBevel);
