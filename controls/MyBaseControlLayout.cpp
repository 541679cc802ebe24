/*
 * Works out where the caption, state icon, value and unit of a composite line go, from plain sizes
 * and options, without touching a widget. The client rectangle comes from
 * AdjustCompositeClientRect, and ArrangeCompositeControls turns it into a top-left point for each
 * part. CompositeExtent runs that same arrangement from a zero origin, so the reported size
 * follows the placement rules. Nothing is kept between calls.
 */
#include "controls/MyBaseControlLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Differences go negative when a part or the client area is too small: -3 gives -1, and -1 gives
// 0, so a one-pixel overflow does not shift anything.
int Half(int v)
{
    return v / 2; // toward zero
}
} // namespace

QRect AdjustCompositeClientRect(const QRect& aRect, int aBorderWidth, int aBevelWidth, bool aOuterBevel,
                                bool aInnerBevel)
{
    const int inset = aBorderWidth + (aOuterBevel ? aBevelWidth : 0) + (aInnerBevel ? aBevelWidth : 0);
    return aRect.adjusted(inset, inset, -inset, -inset);
}

TCompositeLayout ArrangeCompositeControls(const TCompositeLayoutInput& in)
{
    const int clH = in.Caption.height() < 1 ? 0 : in.Caption.height();
    // The row is as tall as its tallest part, and the others are centred in it. With heights 16,
    // 18, 16 and 22, R is 22 and the icon starts 2 pixels down.
    const int R = std::max({clH, in.StateImage.height(), in.Unit.height(), in.Value.height()});
    const bool stacked = in.Position == blpAbove || in.Position == blpBelow;
    int V = 0;
    if (in.VerticalAlignment != taAlignTop) {
        const int T = stacked ? in.Caption.height() + in.CaptionSpace + R : R;
        // Negative when the parts need more height than the client has; the row then starts above
        // the client area instead of being clamped.
        const int F = in.Client.height() - T;
        V = in.VerticalAlignment == taAlignBottom ? F : Half(F);
    }
    const int Y = in.OffsetY + V;
    TCompositeLayout out;
    int rowStart = Y;
    auto rowFrom = [&](int siX) {
        out.StateImage.setX(siX);
        out.Value.setX(siX + in.StateImage.width() + in.StateImageSpace);
        out.Unit.setX(out.Value.x() + in.Value.width() + in.UnitSpace);
    };
    switch (in.Position) {
    case blpLeft:
        out.Caption = QPoint(in.OffsetX, Half(R - in.Caption.height()) + Y);
        rowFrom(out.Caption.x() + in.Caption.width() + in.CaptionSpace);
        break;
    case blpRight:
        rowFrom(in.OffsetX);
        out.Caption = QPoint(out.Unit.x() + in.Unit.width() + in.CaptionSpace, Half(R - in.Caption.height()) + Y);
        break;
    case blpFloat:
        rowFrom(in.OffsetX);
        // A floating caption takes its own coordinates and both offsets, but not V, so vertical
        // alignment moves only the row.
        out.Caption = QPoint(in.FloatLeft + in.OffsetX, in.FloatTop + in.OffsetY);
        break;
    case blpAbove:
        rowFrom(in.OffsetX);
        rowStart = Y + in.Caption.height() + in.CaptionSpace;
        out.Caption.setY(Y);
        break;
    case blpBelow:
        rowFrom(in.OffsetX);
        break;
    }
    out.StateImage.setY(Half(R - in.StateImage.height()) + rowStart);
    out.Value.setY(Half(R - in.Value.height()) + rowStart);
    out.Unit.setY(out.Value.y() + Half(in.Value.height() - in.Unit.height()));
    // Has to wait for the value's final Y, because the caption hangs from the value's bottom edge
    // and not from the row's.
    if (in.Position == blpBelow)
        out.Caption.setY(out.Value.y() + in.Value.height() + in.CaptionSpace);

    if (stacked) {
        TAlignment a = in.Alignment;
        if (in.RightToLeft && a != taCenter)
            a = a == taLeftJustify ? taRightJustify : taLeftJustify;
        const int cw = in.Caption.width();
        int x = in.OffsetX;
        if (a == taLeftJustify) {
            x = in.AlignTo ? out.Value.x() : in.OffsetX;
        } else if (a == taRightJustify) {
            if (in.AlignTo || !in.UnitVisible)
                x = out.Value.x() + in.Value.width() - cw;
            else
                x = out.Unit.x() + in.Unit.width() - cw;
        } else if (in.AlignTo) {
            x = out.Value.x() + Half(std::abs(cw - in.Value.width()));
        } else if (in.UnitVisible) {
            x = out.StateImage.x()
                + Half(in.StateImage.width() + in.StateImageSpace + in.Value.width() + in.UnitSpace + in.Unit.width()
                       - cw);
        } else {
            x = out.StateImage.x() + Half(in.StateImage.width() + in.StateImageSpace + in.Value.width() - cw);
        }
        out.Caption.setX(x);
    }
    // The centring above already added half the spare height. Taking it off puts the icon at the
    // row's top, adding it again at the bottom: with R 22 and an 18-pixel icon, Y is 0, 2 or 4.
    if (in.VerticalPoz == stImgVPoz_Top)
        out.StateImage.ry() -= Half(R - in.StateImage.height());
    else if (in.VerticalPoz == stImgVPoz_Bottom)
        out.StateImage.ry() += Half(R - in.StateImage.height());

    const QPoint origin = in.Client.topLeft();
    out.Caption += origin;
    out.StateImage += origin;
    out.Value += origin;
    out.Unit += origin;
    return out;
}

QSize CompositeExtent(const TCompositeLayoutInput& aIn)
{
    TCompositeLayoutInput in = aIn;
    // An empty client puts the origin at 0,0. Top alignment must go with it, since bottom or
    // centre alignment would compute a negative shift from the zero height.
    in.Client = QRect();
    in.VerticalAlignment = taAlignTop;
    const TCompositeLayout at = ArrangeCompositeControls(in);
    QRect all = QRect(at.Caption, in.Caption) | QRect(at.StateImage, in.StateImage) | QRect(at.Value, in.Value);
    if (in.UnitVisible)
        all |= QRect(at.Unit, in.Unit);
    // QRect::right() is the last pixel inside, hence the + 1. A negative offset adds no margin.
    return {all.right() + 1 + std::max(0, in.OffsetX), all.bottom() + 1 + std::max(0, in.OffsetY)};
}
