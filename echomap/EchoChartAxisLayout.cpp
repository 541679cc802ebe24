/*
 * Keeps the list of custom vertical axes with their side and pixel position, and works out from
 * the active series how wide the chart margins must be and where each axis in use goes. An axis is
 * known by its index in the list, and series refer to it by that index. Adding or deleting an axis
 * sets a changed flag, which the next full arrangement clears. The results are only returned, so
 * the caller has to apply them to the chart.
 */
#include "echomap/EchoChartAxisLayout.h"

void TEchoChartAxisLayout::SetFormAxes(int count)
{
    // Replaces the whole list, so extra axes added earlier are dropped too.
    FAxes.assign(static_cast<size_t>(qBound(0, count, kMaxCustomAxes)), TAxisEntry {});
    FAxesChanged = true;
}

int TEchoChartAxisLayout::AddAxis(const QString& name, int position, bool otherSide)
{
    if (!CanAddAxis())
        return -1;
    FAxes.push_back({ true, otherSide, { position, name } });
    FAxesChanged = true;
    return ExtraAxisNum() - 1;
}

int TEchoChartAxisLayout::FindAxis(const QString& name) const
{
    for (int i = 0; i < ExtraAxisNum(); ++i)
        if (FAxes[i].Vertical && FAxes[i].Poz.AxisName == name)
            return i;
    return -1;
}

int TEchoChartAxisLayout::DeleteAxis(const QString& name)
{
    const int index = FindAxis(name);
    if (index < 0)
        return -1;
    // The entry goes with its axis, so the positions stay with the axes the
    // chart keeps (and the freed slot at the end is the next one used).
    FAxes.erase(FAxes.begin() + index);
    FAxesChanged = true;
    return index;
}

std::array<TAxisPozVektType, kMaxCustomAxes> TEchoChartAxisLayout::ExtraAxisPozVekt() const
{
    std::array<TAxisPozVektType, kMaxCustomAxes> result {};
    for (int i = 0; i < ExtraAxisNum(); ++i)
        result[i] = FAxes[i].Poz;
    return result;
}

bool TEchoChartAxisLayout::SetLeftManginInPixel(int value)
{
    if (value == FLeftMargin)
        return false;
    // A new margin does not set the changed flag, so Arrange picks it up only when forced or when
    // something else has changed.
    FLeftMargin = value;
    return true;
}

bool TEchoChartAxisLayout::SetRightManginInPixel(int value)
{
    if (value == FRightMargin)
        return false;
    FRightMargin = value;
    return true;
}

// Position of the n-th vertical axis on one side, counted from 0 in list order; falls back to the
// axis' own position when the side has fewer.
int TEchoChartAxisLayout::SidePosition(bool otherSide, int n, int own) const
{
    int seen = 0;
    for (const TAxisEntry& a : FAxes) {
        if (!a.Vertical || a.OtherSide != otherSide)
            continue;
        if (seen++ == n)
            return a.Poz.Position;
    }
    return Valid(own) ? FAxes[own].Poz.Position : 0;
}

std::optional<TAxisArrangement> TEchoChartAxisLayout::Arrange(const std::vector<TArrangeSeriesInfo>& series, bool force)
{
    // Leaves before the flag is cleared, so a pending axis change waits for a later call.
    if (series.size() < 3)
        return std::nullopt;
    int active = 0;
    for (const TArrangeSeriesInfo& s : series)
        active += s.Active ? 1 : 0;
    if (active == FExtraSeriesAktNum && !FAxesChanged && !force)
        return std::nullopt;
    FExtraSeriesAktNum = active;
    FAxesChanged = false;

    int sideCount[2] = { 0, 0 }; // [0] left, [1] other side
    for (const TAxisEntry& a : FAxes)
        if (a.Vertical)
            ++sideCount[a.OtherSide ? 1 : 0];

    const auto boundVertical = [this](const TArrangeSeriesInfo& s) { return s.Active && IsVertical(s.CustomAxis); };
    // Marked per axis, not per series: two series sharing one left axis widen the left margin
    // once.
    std::array<int, kMaxCustomAxes> used {}; // 0 unused, 1 left, 2 other side
    for (size_t i = 2; i < series.size(); ++i)
        if (boundVertical(series[i]))
            used[series[i].CustomAxis] = IsOtherSide(series[i].CustomAxis) ? 2 : 1;
    int usedCount[2] = { 0, 0 };
    for (int u : used)
        if (u)
            ++usedCount[u - 1];

    TAxisArrangement result;
    result.LeftMargin = FLeftMargin + kExtraAxisWidthInPixel * usedCount[0];
    result.RightMargin = FRightMargin + kExtraAxisWidthInPixel * usedCount[1];
    bool leftAxisUsed = false;
    for (const TArrangeSeriesInfo& s : series)
        leftAxisUsed = leftAxisUsed || (s.Active && s.OnLeftAxis);
    // Left extra axes shift by a different offset when no active series needs the chart's own left
    // axis.
    const int offset[2] = { leftAxisUsed ? 0 : kLeftAxisFreeOffset, kOtherSideAxisOffset };

    int handled[2] = { 0, 0 };
    for (const TArrangeSeriesInfo& s : series) {
        if (!boundVertical(s))
            continue;
        const int side = IsOtherSide(s.CustomAxis) ? 1 : 0;
        if (handled[side] >= usedCount[side])
            continue;
        // With some axes of a side unused, the used ones close up into that
        // side's first positions; else each keeps its own.
        const int base = usedCount[side] < sideCount[side] ? SidePosition(side == 1, handled[side], s.CustomAxis)
                                                            : FAxes[s.CustomAxis].Poz.Position;
        result.Positions[s.CustomAxis] = base + offset[side];
        ++handled[side];
    }
    result.VerticalAxesVisible = active > 0;
    return result;
}
