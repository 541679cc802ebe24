/*
 * Turns the user set's main and window (mask) points into the items drawn over an echo map. Each
 * main point or window is projected onto the echo samples, and Add puts every corner both into the
 * map and into a TRecord outline. The first passes create items; after the sort, the later ones
 * use the outlines for geometry and the map for lookups by group and type, hiding items or
 * inserting crossings. Hidden items are deleted only at the end, because those lookups still need
 * them. A second map can then be derived from the finished one by adding a level offset.
 */
#include "devices/ZorThresholdMapBuilder.h"

#include "devices/ZorThresholdDescriptorPage.h"
#include "tables/EchoMapItems.h"
#include "tables/ThresholdCurveDescriptorSettings.h"
#include "tables/ThresholdMapItems.h"

#include <algorithm>
#include <cmath>

using namespace zorthreshold;

namespace {

// Windows from the twelfth on, in sorted order, get no outline and are not drawn. The main line
// uses only the first three records of its own array.
constexpr int kRecordCount = 11;
// A window adds at most seven vertices: two left, one centre, one top right, two at the right foot
// and one closing vertex.
constexpr int kVertexCount = 12;

// Type is the type ID of the map item at this corner, so a corner found by geometry leads back to
// its item.
struct TVertex {
    double X = 0; // distance
    double Y = 0; // level
    int Type = 0;
};

// The outline of one piece of the curve; fixed size, no allocation.
struct TRecord {
    TVertex V[kVertexCount];
    int Count = 0;
    int Group = 0;
    bool Used = false;
    // Set when the window's top is lower than at least one of the two main points around it.
    bool Below = false;
    // Promises that both foot and both top corners are in V. CrossBoxes dereferences them without
    // a null check on the strength of this flag.
    bool Feet = false;

    void Add(double x, double y, int type, int group)
    {
        // A vertex that no longer fits is dropped, while the record still counts as used.
        if (Count < kVertexCount)
            V[Count++] = { x, y, type };
        Group = group;
        Used = true;
    }
    // Returns the first match. That matters for a window with Below set, which holds two vertices
    // of type kMaskFootRightFixed.
    const TVertex* OfType(int type) const
    {
        for (int i = 0; i < Count; ++i)
            if (V[i].Type == type)
                return &V[i];
        return nullptr;
    }
};

// Sign of the cross product: 1 when c lies left of the direction a to b, -1 right of it, 0 on the
// line. For a (0,0), b (10,0), c (5,3) the product is 30, so 1.
int Orientation(const TVertex& a, const TVertex& b, const TVertex& c)
{
    const double v = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Tells whether p lies on the segment only if p is already known to be on the line through a and
// b.
bool InBox(const TVertex& a, const TVertex& b, const TVertex& p)
{
    return p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) && p.Y >= std::min(a.Y, b.Y)
        && p.Y <= std::max(a.Y, b.Y);
}

bool SegmentsIntersect(const TVertex& a, const TVertex& b, const TVertex& c, const TVertex& d)
{
    const int o1 = Orientation(c, d, a), o2 = Orientation(c, d, b);
    const int o3 = Orientation(a, b, c), o4 = Orientation(a, b, d);
    // A true crossing: each segment has its ends on opposite sides of the other.
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    // Touching cases: an end point lying on the other segment counts as an intersection, which
    // also covers overlapping collinear segments.
    return (o1 == 0 && InBox(c, d, a)) || (o2 == 0 && InBox(c, d, b)) || (o3 == 0 && InBox(a, b, c))
        || (o4 == 0 && InBox(a, b, d));
}

// 1 inside, -1 outside, 0 on an edge; the last vertex is not joined to the first.
int PointInPolyline(const TRecord& r, double y, double x)
{
    if (r.Count < 2)
        return -1;
    int result = -1;
    // Flips the result for each edge above the point. With a top at level 100 from 2 to 6 and its
    // centre at 4, the point x 4, y 50 meets only the edge 2 to 4, giving 1. There is no closing
    // bottom edge, so a point below the feet counts as inside too.
    for (int i = 0; i + 1 < r.Count; ++i) {
        const TVertex& a = r.V[i];
        const TVertex& b = r.V[i + 1];
        // Vertical edges are skipped, and the range is open on the left and closed on the right,
        // so a vertex shared by two edges counts once. A point exactly at the left side is
        // therefore outside.
        if (a.X == b.X || !(x > std::min(a.X, b.X) && x <= std::max(a.X, b.X)))
            continue;
        const double level = a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X);
        // Once the result is 0 it stays 0, since later flips only negate it.
        if (y == level)
            result = 0;
        else if (y < level)
            result = -result;
    }
    return result;
}

// A setting point as this build sees it.
struct TPoint {
    TThresholdSettingsItem* Item = nullptr;
    bool Valid = false;
    bool Enabled = false;
    int DistCoarse = zorecho::kNoSample;
    int WidthCoarse = 0;
    double Level = 0;
    double Dist = 0;  // in the echo map's unit
    double Width = 0; // likewise
    // -1 as long as the main point has no item in the map; AddMainCut looks for the change from
    // placed to not placed.
    int Tag = -1;
    bool Usable() const { return Valid && Enabled; }
};

// Level at x on the straight line through p and q, extended beyond both ends. From (2, 100) to (6,
// 300), x 3 gives 150. Points at equal distance give p's level instead of a division by zero.
double Interp(double x, const TPoint& p, const TPoint& q)
{
    if (q.Dist == p.Dist)
        return p.Level;
    return p.Level + (q.Level - p.Level) / (q.Dist - p.Dist) * (x - p.Dist);
}

uint16_t AD(double level)
{
    const double v = std::trunc(level);
    // Written as not above 0 so that NaN also becomes 0; the upper bound is tested before the
    // cast, which would otherwise be undefined for larger values.
    return !(v > 0) ? 0 : v >= 65535 ? 65535 : uint16_t(v);
}

// The limits an edited point would be checked against, with the coarse values of this build.
bool LimitsPass(const TThresholdSettingsItem& p, int distCoarse, int widthCoarse)
{
    uint16_t adc = p.ADCValue(), dev = p.DevADCValue(), dc = uint16_t(distCoarse), wc = uint16_t(widthCoarse);
    int32_t off = p.ADCOffset();
    double ampl = p.AmplValue(), dist = p.DistValue(), width = p.DistWidthValue();
    return p.Limit_ADC_Value().Test(adc, false) && p.Limit_DevADC_Value().Test(dev, false)
        && p.Limit_DistCoarseValue().Test(dc, false) && p.Limit_WidthCoarseValue().Test(wc, false)
        && p.Limit_DistValue().Test(dist, false) && p.Limit_DistWidthValue().Test(width, false)
        && p.Limit_AmplValue().Test(ampl, false) && p.Limit_ADC_OffsetValue().Test(off, false);
}

class TBuilder {
public:
    // Dereferences Conversions and EchoMap, so both must be non-null. The input is held by
    // reference and must outlive the builder.
    TBuilder(const TZorThresholdMapInput& in, TThresholdMapItems& map)
        : FIn(in)
        , FConv(*in.Conversions)
        , FSamples(*in.EchoMap)
        , FMap(map)
        , FC(in.Ceiling)
    {
    }

    // The order matters: the main points must be placed before the cut and the windows use them,
    // and nested windows must be dropped before the rest take limits from their neighbours.
    // Crossing items are inserted next to found ones, so the sort has to come first.
    void Run()
    {
        FMap.SetRefreshFlag();
        FMap.BeginUpdate();
        FMap.Clear();
        TakeSettings();
        AddInhibitStart();
        AddMainPoints();
        AddMainCut();
        AddInhibitEnd();
        SkipNestedWindows();
        for (int i = 0; i < int(FMasks.size()) && i < kRecordCount; ++i)
            AddWindow(i);
        FMap.Sort();
        CrossBoxes();
        CrossInhibitEdges();
        HideCoveredPoints();
        FMap.DelAllNotVisibleItems();
        FMap.EndUpdate();
        FMap.ClearRefreshFlag();
    }

private:
    // Callers take a null sample to mean that the position is not on the echo map.
    const TEchoMapItem* Sample(int index) const { return index >= 0 ? FSamples.GetItem(index) : nullptr; }
    const TEchoMapItem* LastSample() const { return FSamples.LastItem(); }

    double InMapUnit(double v, uint8_t unit) const
    {
        // Preset with v, so a conversion that writes no result leaves the number as it was.
        double out = v;
        FConv.ConvertDistance(v, unit, FSamples.DistUnitCode(), out);
        return out;
    }

    TPoint View(TThresholdSettingsItem* item, bool mask) const
    {
        TPoint p;
        p.Item = item;
        const TZorCoarse c = ZorCoarseOf(*item, mask, FConv);
        p.DistCoarse = c.Dist;
        p.WidthCoarse = c.Width;
        // An edited point is judged anew against its limits with the coarse values of this build;
        // an unedited one keeps the validity it already carries.
        p.Valid = item->Modified() ? LimitsPass(*item, c.Dist, c.Width) : item->ValueOkValid();
        p.Enabled = item->Enabled();
        p.Level = item->ADCValue();
        p.Dist = InMapUnit(item->DistValue(), item->DistValueUnitCode());
        p.Width = mask ? InMapUnit(item->DistWidthValue(), item->DistValueUnitCode()) : 0;
        return p;
    }

    void TakeSettings()
    {
        TThresholdSettingsItems* main = FIn.UserSet->MainThresholdSettings()->ThresholdSettingsItems();
        for (int k = 0; k < 3 && k < main->Count(); ++k)
            FMain[k] = View(main->GetItem(k), false);
        FMainCount = std::min(3, main->Count());
        TThresholdSettingsItems* masks = FIn.UserSet->MaskThresholdSettings()->ThresholdSettingsItems();
        for (int i = 0; i < masks->Count(); ++i)
            FMasks.push_back(View(masks->GetItem(i), true));
        // Valid windows come first, by rising distance; invalid ones follow in their old order.
        // Valid at 40, invalid at 10 and valid at 20 become 20, 40, 10. AddWindow relies on this
        // when it takes the entries before and after as neighbours.
        std::stable_sort(FMasks.begin(), FMasks.end(), [](const TPoint& a, const TPoint& b) {
            if (a.Valid != b.Valid)
                return a.Valid;
            return a.Valid && a.DistCoarse < b.DistCoarse;
        });
    }

    // Keeps map and outline in step: both get the same distance, level, type and group. Without a
    // linked point the item has no setting behind it and is not locked.
    TThresholdMapItem* Add(TRecord& rec, const TEchoMapItem* at, double dist, double level, TPoint* linked, int group,
                           int type, bool editable)
    {
        TThresholdSettingsItem* item = linked ? linked->Item : nullptr;
        TThresholdMapItem* p = FMap.AddNewItem(dist, at ? at->DistUnitStr() : FSamples.DistUnitStr(),
                                               at ? at->DistUnitCode() : FSamples.DistUnitCode(), level, QString(), 0,
                                               AD(level), item, group, type, editable, item && item->Locked());
        rec.Add(dist, level, type, group);
        return p;
    }

    static void XLimits(TThresholdMapItem* p, double lo, double hi)
    {
        p->SetXAxisCheckOn(true);
        p->SetXAxisMovableMinValue(lo);
        p->SetXAxisMovableMaxValue(hi);
    }
    static void YLimits(TThresholdMapItem* p, double lo, double hi)
    {
        p->SetYAxisCheckOn(true);
        p->SetYAxisMovableMinValue(lo);
        p->SetYAxisMovableMaxValue(hi);
    }

    bool Inhibit() const { return FMap.ShowInhibitItems(); }

    // Must run before AddMainPoints, which recognises the first placed point by this being the
    // only item in the map.
    void AddInhibitStart()
    {
        if (const TEchoMapItem* first = Sample(0); first && Inhibit())
            Add(FR[0], first, first->DistValue(), FC, nullptr, kMainGroup, kInhibitStart, false);
    }

    void AddMainPoints()
    {
        const TEchoMapItem* last = LastSample();
        for (int k = 0; k < FMainCount; ++k) {
            TPoint& pt = FMain[k];
            const TEchoMapItem* s = Sample(pt.DistCoarse);
            if (!pt.Usable() || !s) {
                pt.Tag = -1;
                continue;
            }
            pt.Tag = k;
            // Only the inhibit start is in the map, so this is the first main point placed,
            // whichever k it has. The drop sits at its distance on the ceiling, which makes the
            // edge down to the point vertical.
            if (FMap.Count() == 1 && Inhibit())
                Add(FR[k], s, s->DistValue(), FC, nullptr, kMainGroup, kInhibitDrop, false);
            // The type codes of the main points must be consecutive, because the point's number is
            // added to kMainStart.
            TThresholdMapItem* p = Add(FR[k], s, s->DistValue(), pt.Level, &pt, kMainGroup, kMainStart + k, true);
            pt.Tag = FMap.Count() - 1;
            // A main point may move only between its neighbours' sample distances, starting from 0
            // for the first and ending at the last sample at the latest.
            const double lo = k > 0 ? FConv.SampleIndexToDistance(FMain[k - 1].DistCoarse, FSamples.DistUnitCode()) : 0.0;
            double hi = last->DistValue();
            if (k + 1 < FMainCount)
                hi = std::min(hi, FConv.SampleIndexToDistance(FMain[k + 1].DistCoarse, FSamples.DistUnitCode()));
            XLimits(p, lo, hi);
            YLimits(p, 0, FC);
        }
    }

    // The main line cut at the last sample when a point lies beyond it.
    void AddMainCut()
    {
        const TEchoMapItem* last = LastSample();
        for (int k = 1; k < FMainCount && last; ++k) {
            // Finds the first point without an item whose predecessor has one. If either of the
            // two is invalid or disabled, there is no cut at all.
            if (!(FMain[k].Tag == -1 && FMain[k - 1].Tag != -1))
                continue;
            TPoint& a = FMain[k - 1];
            TPoint& b = FMain[k];
            if (!a.Usable() || !b.Usable())
                return;
            const bool end = k == FMainCount - 1;
            // Linked to the point beyond the map, with the level the line has at the last sample.
            // From 400 at distance 8 to 200 at distance 12, a last sample at 10 gives 300. It goes
            // into FR[2] for either k, where AddInhibitEnd adds the rise.
            FCut = Add(FR[2], last, last->DistValue(), Interp(last->DistValue(), a, b), &b, kMainGroup,
                       end ? kMainEnd : kMainCut, true);
            b.Tag = FSamples.Count() - 1;
            // The cut end point may slide between the previous point and the map's end.
            if (end)
                XLimits(FCut, FConv.SampleIndexToDistance(a.DistCoarse, FSamples.DistUnitCode()), last->DistValue());
            else
                XLimits(FCut, 0, 0);
            YLimits(FCut, 0, FC);
            return;
        }
    }

    void AddInhibitEnd()
    {
        const TEchoMapItem* last = LastSample();
        if (!Inhibit() || FMainCount < 1 || !FMain[FMainCount - 1].Usable() || !last)
            return;
        // The rise stands above the last main point if that is on the map, otherwise above the
        // cut.
        if (const TEchoMapItem* s = Sample(FMain[FMainCount - 1].DistCoarse))
            Add(FR[2], s, s->DistValue(), FC, nullptr, kMainGroup, kInhibitRise, false);
        else if (FCut)
            Add(FR[2], last, FCut->DistValue(), FC, nullptr, kMainGroup, kInhibitRise, false);
        // Runs 5 % past the last sample: from 20 to 21.
        Add(FR[2], last, 1.05 * last->DistValue(), FC, nullptr, kMainGroup, kInhibitEnd, false);
    }

    // The halves are integer divisions, so a width of 5 at sample 100 reaches from 98 to 102.
    static int Left(const TPoint& w) { return w.DistCoarse - w.WidthCoarse / 2; }
    static int Right(const TPoint& w) { return w.DistCoarse + w.WidthCoarse / 2; }

    // A window inside a higher (or equal) one is not drawn; of two equal ones the first stays.
    void SkipNestedWindows()
    {
        for (TPoint& a : FMasks)
            for (TPoint& b : FMasks) {
                if (&a == &b || !a.Enabled || !b.Enabled)
                    continue;
                // A window at level 500 over samples 10 to 30 drops one at 300 over 15 to 25. A
                // dropped window is skipped from then on, so two equal ones cannot remove each
                // other.
                if (a.Level >= b.Level && Left(b) >= Left(a) && Right(b) <= Right(a))
                    b.Enabled = false;
            }
    }

    void AddWindow(int i)
    {
        TPoint& w = FMasks[size_t(i)];
        TRecord& rec = FM[i];
        // The group number follows the sorted order of the windows, not their order in the
        // settings.
        const int group = kMaskGroup + i;
        const TEchoMapItem* m = Sample(w.DistCoarse);
        const TEchoMapItem* l = Sample(Left(w));
        const TEchoMapItem* r = Sample(Right(w));
        if (!w.Usable() || !m || !l)
            return;
        const TEchoMapItem* last = LastSample();
        // Beyond the last sample the right edge mirrors the left one and stays hidden.
        const bool mirrored = !r;
        // With the centre at 18 and the left edge at 15, a missing right edge is put at 21.
        const double right = r ? r->DistValue() : m->DistValue() + (m->DistValue() - l->DistValue());
        const TEchoMapItem* rightAt = r ? r : m;
        const TPoint* p = nullptr;
        const TPoint* q = nullptr;
        // Picks the main line segment around the window's centre; a centre exactly on a shared
        // point takes the earlier segment.
        for (int k = 0; k + 1 < FMainCount; ++k)
            if (FMain[k].DistCoarse <= w.DistCoarse && w.DistCoarse <= FMain[k + 1].DistCoarse) {
                p = &FMain[k];
                q = &FMain[k + 1];
                break;
            }
        const bool feet = p && q && p->Valid && q->Valid && p->Dist != q->Dist;
        // Both feet lie on the line of the centre's segment, even where an edge of the window
        // reaches past that segment's end.
        const double tl = feet ? Interp(l->DistValue(), *p, *q) : 0.0;
        const double tr = feet ? Interp(right, *p, *q) : 0.0;
        if (feet)
            Add(rec, l, l->DistValue(), tl, nullptr, group, kMaskFootLeft, false);
        TThresholdMapItem* topLeft = Add(rec, l, l->DistValue(), w.Level, &w, group, kMaskTopLeft, true);
        const TPoint* prev = i > 0 ? &FMasks[size_t(i - 1)] : nullptr;
        const TPoint* next = i + 1 < int(FMasks.size()) ? &FMasks[size_t(i + 1)] : nullptr;
        // Only a window that is drawn bounds its neighbours.
        XLimits(topLeft, prev && prev->Usable() ? prev->Dist + prev->Width / 2 : p ? p->Dist : 0.0, m->DistValue());
        YLimits(topLeft, 0, 0);
        TThresholdMapItem* centre = Add(rec, m, m->DistValue(), w.Level, &w, group, kMaskTopCentre, true);
        rec.Below = p && q && (w.Level < p->Level || w.Level < q->Level);
        const double start = FMainCount > 0 ? FMain[0].Dist : 0.0;
        // Half the width is kept free on both sides, so moving the centre keeps the whole window
        // between the first main point and the last sample.
        XLimits(centre, start + w.Width / 2, last->DistValue() - w.Width / 2);
        YLimits(centre, tl, FC);
        TThresholdMapItem* topRight = Add(rec, rightAt, right, w.Level, &w, group, kMaskTopRight, true);
        XLimits(topRight, m->DistValue(),
                next && next->Usable() ? next->Dist - next->Width / 2 : q ? q->Dist : last->DistValue());
        YLimits(topRight, 0, 0);
        // The hidden corner stays in the outline, because the crossing tests need the complete top
        // edge.
        topRight->SetVisible(!mirrored);
        rec.Feet = feet;
        if (!feet)
            return;
        // Two items share the right foot: this editable one and the fixed one after it.
        TThresholdMapItem* foot = Add(rec, rightAt, right, tr, nullptr, group, kMaskFootRight, true);
        XLimits(foot, 0, 0);
        YLimits(foot, 0, 0);
        TThresholdMapItem* fixed = Add(rec, rightAt, right, tr, nullptr, group, kMaskFootRightFixed, false);
        foot->SetVisible(!mirrored);
        fixed->SetVisible(!mirrored);
        if (mirrored)
            return;
        // An outline-only vertex without a map item. It leads from the right foot back to the top
        // left corner, closing the outline of a window lower than the main line.
        if (rec.Below)
            rec.Add(l->DistValue(), w.Level, kMaskFootRightFixed, group);
        // The window ends on the last sample, exactly where the main line is cut, so the cut and
        // both right foot items would coincide there and are hidden.
        if (FCut && FCut->DistValue() == right) {
            FCut->SetVisible(false);
            foot->SetVisible(false);
            fixed->SetVisible(false);
        }
    }

    TThresholdMapItem* Find(int group, int type) const { return FMap.GetItemByGroupIDAndTypeID(group, type); }

    void Hide(int group, int type) const
    {
        if (TThresholdMapItem* p = Find(group, type))
            p->SetVisible(false);
    }

    // Takes only the unit from the other item. The new one is linked to no setting and is neither
    // editable nor locked. The index is clamped, so one less than the first position is allowed.
    TThresholdMapItem* InsertCopy(int index, const TThresholdMapItem* like, double dist, double level, int group, int type)
    {
        return FMap.InsertNewItem(std::clamp(index, 0, FMap.Count()), dist, like->DistUnitStr(), like->DistUnitCode(),
                                  level, QString(), 0, AD(level), nullptr, group, type, false, false);
    }

    static bool TopEdge(const TRecord& r, TVertex& a, TVertex& b)
    {
        const TVertex* l = r.OfType(kMaskTopLeft);
        const TVertex* rt = r.OfType(kMaskTopRight);
        if (!l || !rt)
            return false;
        a = *l;
        b = *rt;
        return true;
    }

    // Runs over ordered pairs, so each window is tested both as p, whose top edge crosses, and as
    // q, whose sides are crossed.
    void CrossBoxes()
    {
        for (int pi = 0; pi < kRecordCount; ++pi)
            for (int qi = 0; qi < kRecordCount; ++qi) {
                const TRecord& p = FM[pi];
                const TRecord& q = FM[qi];
                TVertex a, b;
                if (pi == qi || !p.Used || !q.Used || !q.Feet || !TopEdge(p, a, b))
                    continue;
                const TVertex& footL = *q.OfType(kMaskFootLeft);
                const TVertex& topL = *q.OfType(kMaskTopLeft);
                const TVertex& topR = *q.OfType(kMaskTopRight);
                const TVertex& footR = *q.OfType(kMaskFootRight);
                if (SegmentsIntersect(a, b, footL, topL)) {
                    // The top edge is level, so the crossing lies at the distance of q's side and
                    // at p's level.
                    if (const TThresholdMapItem* at = Find(q.Group, kMaskTopLeft))
                        InsertCopy(FMap.IndexOf(at) - 1, at, at->DistValue(), a.Y, q.Group, kMaskCrossLeft);
                    // p lies partly under the main line: its corners inside or on q disappear,
                    // along with its right foot and q's left foot, since the two outlines merge
                    // here.
                    if (p.Below) {
                        for (int v = 0; v < p.Count; ++v)
                            if (PointInPolyline(q, p.V[v].Y, p.V[v].X) != -1)
                                Hide(p.Group, p.V[v].Type);
                        Hide(p.Group, kMaskFootRight);
                        Hide(p.Group, kMaskFootRightFixed);
                        Hide(q.Group, kMaskFootLeft);
                    }
                }
                if (SegmentsIntersect(a, b, topR, footR))
                    if (const TThresholdMapItem* at = Find(q.Group, kMaskTopRight))
                        InsertCopy(FMap.IndexOf(at) + 1, at, at->DistValue(), a.Y, q.Group, kMaskCrossRight);
            }
    }

    // Where a window's top crosses the vertical inhibit edge at the start or end of the main line,
    // the main point there is replaced by a copy at the window's level. With a start point at 300
    // and a top at 800, the line then begins at 800.
    void CrossInhibitEdges()
    {
        for (const TRecord& main : { FR[0], FR[1], FR[2] }) {
            if (!main.Used || main.Count < 2)
                continue;
            for (const TRecord& box : FM) {
                TVertex a, b;
                if (!box.Used || !TopEdge(box, a, b))
                    continue;
                // With the inhibit start shown, the first record holds start, drop and main point,
                // so vertices 1 and 2 form the vertical edge.
                if (main.Count >= 3 && SegmentsIntersect(a, b, main.V[1], main.V[2]))
                    if (TThresholdMapItem* at = Find(main.Group, main.V[2].Type)) {
                        const int index = FMap.IndexOf(at);
                        at->SetVisible(false);
                        InsertCopy(index, at, main.V[1].X, a.Y, main.Group, main.V[2].Type);
                    }
                // In the last record the main point or cut comes first and the rise second, so
                // here vertices 0 and 1 form the vertical edge.
                if (SegmentsIntersect(a, b, main.V[0], main.V[1]))
                    if (TThresholdMapItem* at = Find(main.Group, main.V[0].Type)) {
                        const int index = FMap.IndexOf(at);
                        at->SetVisible(false);
                        InsertCopy(index - 1, at, main.V[0].X, a.Y, main.Group, main.V[0].Type);
                    }
            }
        }
    }

    void HideCoveredPoints()
    {
        // The last item of the map is left out of this check.
        for (int i = 0; i + 1 < FMap.Count(); ++i) {
            TThresholdMapItem* pt = FMap.GetItem(i);
            const double x = pt->DistValue(), y = pt->AmplValue();
            const int group = pt->GroupID();
            bool hidden = false;
            for (const TRecord& box : FM) {
                if (!box.Used)
                    continue;
                // Only points strictly inside another window are covered; one on its edge stays.
                if (group != kMainGroup && box.Group != group && PointInPolyline(box, y, x) == 1)
                    hidden = true;
                TVertex a, b;
                // The middle main point gives way to a window over its distance, whether it lies
                // under the window's top or at or above it.
                if (group == kMainGroup && pt->TypeID() == kMainMid
                    && (PointInPolyline(box, y, x) == 1
                        || (TopEdge(box, a, b) && x >= a.X && x <= b.X && y >= b.Y)))
                    hidden = true;
            }
            if (group != kMainGroup)
                for (const TRecord& main : FR)
                    if (main.Count > 2 && PointInPolyline(main, y, x) != -1)
                        hidden = true;
            if (hidden)
                pt->SetVisible(false);
        }
    }

    const TZorThresholdMapInput& FIn;
    const IZorSampleDistance& FConv;
    const TEchoMapItems& FSamples;
    TThresholdMapItems& FMap;
    const double FC;
    TPoint FMain[3];
    int FMainCount = 0;
    // Not resized after TakeSettings, because AddWindow holds references and pointers into it.
    std::vector<TPoint> FMasks;
    TRecord FR[kRecordCount];
    TRecord FM[kRecordCount];
    // Owned by the map; stays null when the main line needs no cut.
    TThresholdMapItem* FCut = nullptr;
};

} // namespace

// The model KR610 and a maximum of -1 both give the fixed top level. Otherwise the ceiling is 10 %
// above the maximum, cut to a whole number: 3001 gives 3301.
int ZorThresholdCeiling(TZorEchoModel model, int maxPossibleADValue)
{
    if (model == TZorEchoModel::KR610 || maxPossibleADValue == -1)
        return zorthreshold::kMaxLevel;
    return int(std::trunc(maxPossibleADValue * 1.1));
}

// False leaves the map untouched; the check must come before TBuilder, whose constructor
// dereferences the pointers.
bool BuildZorThresholdMap(const TZorThresholdMapInput& in, TThresholdMapItems& aMap)
{
    if (!in.UserSet || !in.EchoMap || !in.Conversions)
        return false;
    TBuilder(in, aMap).Run();
    return true;
}

bool ZorMeasuresInterface(double p00)
{
    const double r = std::nearbyint(p00);
    // Rejects NaN, infinity and values too large for the cast to int below.
    if (!std::isfinite(r) || std::fabs(r) > 1e9)
        return false;
    // Padded to four digits, so 12 becomes 0012 and its fourth character is the 2 looked for. In
    // 12345 the fourth character is 4, so the answer is false.
    const QString text = QString::asprintf("%.4d", int(r));
    return text.size() >= 4 && text.at(3) == QLatin1Char('2');
}

// The target is cleared before the source is read, so the two must be different maps.
void BuildZorInterfaceThresholdMap(const TThresholdMapItems& aMap, int aOffset, TThresholdMapItems& aInterface)
{
    aInterface.BeginUpdate();
    aInterface.Clear();
    for (int i = 0; i < aMap.Count(); ++i) {
        const TThresholdMapItem* p = aMap.GetItem(i);
        // A level that would pass the top keeps its old value instead of being clamped: with an
        // offset of 200, a level 150 below kMaxLevel stays as it is. Level and AD value are
        // decided separately.
        const double level = p->AmplValue() + aOffset <= zorthreshold::kMaxLevel ? p->AmplValue() + aOffset : p->AmplValue();
        const int ad = p->ADValue() + aOffset <= zorthreshold::kMaxLevel ? p->ADValue() + aOffset : p->ADValue();
        // The copies are for display: no linked setting, not editable, and locked. The clamp keeps
        // a negative offset from wrapping in the unsigned AD value.
        aInterface.AddNewItem(p->DistValue(), p->DistUnitStr(), p->DistUnitCode(), level, p->AmplUnitStr(),
                              p->AmplUnitCode(), uint16_t(std::clamp(ad, 0, 65535)), nullptr, p->GroupID(),
                              p->TypeID(), false, true);
    }
    aInterface.EndUpdate();
}
