#include "echomap/EchoMarkLayout.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// What a label's place costs: covering another label is worst, then a
// labelled point, then the drawn lines; a place further from the point, or
// below it, costs a little.
constexpr double kLabelCost = 1000;
constexpr double kCoveredCost = 4 * kLabelCost; // a label under the legend is not read at all
constexpr double kPointCost = 300;
constexpr double kSelectedLineCost = 2 * kPointCost; // the line the selected peak stands on is read with it
// A label beside its point, not over or under it: only where every place over
// or under it stands on the selected peak's line or ties across a label.
constexpr double kBesideCost = kLabelCost / 4;
// A line back to a point through a label ties it to the wrong label: worse
// than a label at its point on the selected peak's line, short of one label
// hiding another.
constexpr double kTiedThroughCost = 0.9 * kLabelCost;
constexpr double kTraceCost = 50;
constexpr double kTraceCrossed = 0.3;
constexpr double kRoomCost = 1; // taking the place just above or below a point whose label comes later
constexpr double kTiedCost = 2; // a label that needs a line back to its point
constexpr double kBelowCost = 0.5;
constexpr double kStackSpacing = 2;
constexpr double kInset = 2; // a label that ends at its point reaches just past it
constexpr int kMostTiers = 24;
constexpr double kRounding = 1e-6; // far above the rounding of a cost, far below any step of one

// std::floor is a library call here, asked of every sample and every place;
// within the range a 64-bit integer holds exactly, the cast does it.
inline double Floor(double x)
{
    constexpr double kWhole = 4503599627370496.0; // 2^52: from here on every double is whole
    if (!(std::abs(x) < kWhole))
        return std::floor(x);
    const double t = double(int64_t(x));
    return t > x ? t - 1 : t;
}

} // namespace

TEchoTraceColumns::TEchoTraceColumns(const QRectF& plot)
    : FLeft(int(std::floor(plot.left())))
    , FCount(std::max(0, int(std::ceil(plot.right())) - FLeft + 1))
    , FTop(size_t(FCount), std::numeric_limits<double>::infinity())
    , FBottom(size_t(FCount), -std::numeric_limits<double>::infinity())
{
}

TEchoTraceColumns::TEchoTraceColumns(const QRectF& plot, const std::vector<TEchoTrace>& lines)
    : TEchoTraceColumns(plot)
{
    for (const TEchoTrace& line : lines) {
        for (const QPointF& p : line)
            AddPoint(p);
        EndLine();
    }
    Finish();
}

bool TEchoTraceColumns::operator==(const TEchoTraceColumns& other) const
{
    return FLeft == other.FLeft && FCount == other.FCount && FTop == other.FTop && FBottom == other.FBottom;
}

// One segment of a line: within one column its ends are that column's
// extremes, else it is followed across its columns.
void TEchoTraceColumns::AddSegmentOf(const QPointF& a, const QPointF& b)
{
    const double column = Floor(a.x());
    const double lastColumn = double(FLeft + FCount - 1);
    if (column == Floor(b.x()) && column >= double(FLeft) && column <= lastColumn && std::max(a.x(), b.x()) <= lastColumn) {
        const size_t k = size_t(int(column) - FLeft);
        FTop[k] = std::min({ FTop[k], a.y(), b.y() });
        FBottom[k] = std::max({ FBottom[k], a.y(), b.y() });
    } else {
        AddSegment(a, b);
    }
}

void TEchoTraceColumns::StartRun(const QPointF& p)
{
    FInLine = true;
    FRunColumn = Floor(p.x());
    // The last column takes no run: a segment there may reach past the plot.
    FRunInside = FRunColumn >= double(FLeft) && FRunColumn < double(FLeft + FCount - 1);
    FRunTop = FRunBottom = p.y();
    FRunCount = 1;
    FRunLast = p;
}

void TEchoTraceColumns::EndRun()
{
    if (FRunCount > 1) {
        const size_t k = size_t(int(FRunColumn) - FLeft);
        FTop[k] = std::min(FTop[k], FRunTop);
        FBottom[k] = std::max(FBottom[k], FRunBottom);
    }
}

void TEchoTraceColumns::AddPointOutsideRun(const QPointF& p)
{
    if (!FInLine) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            StartRun(p);
        return;
    }
    EndRun();
    if (!(std::isfinite(p.x()) && std::isfinite(p.y()))) {
        AddSegment(FRunLast, FRunLast);
        FInLine = FRunInside = false;
        return;
    }
    // Most runs end with a step into the next column: the step's two columns
    // take its ends and where it crosses their border, as AddSegment finds them.
    if (const double next = FRunColumn + 1; FRunInside && p.x() >= next && p.x() < next + 1
        && next <= double(FLeft + FCount - 1)) {
        const QPointF& a = FRunLast;
        const double dx = p.x() - a.x();
        const auto yAt = [&](double x) { return a.y() + (p.y() - a.y()) * (x - a.x()) / dx; };
        const double border = yAt(next), end = yAt(p.x());
        const size_t k = size_t(int(FRunColumn) - FLeft);
        FTop[k] = std::min({ FTop[k], yAt(a.x()), border });
        FBottom[k] = std::max({ FBottom[k], yAt(a.x()), border });
        FTop[k + 1] = std::min({ FTop[k + 1], border, end });
        FBottom[k + 1] = std::max({ FBottom[k + 1], border, end });
        FRunColumn = next;
        FRunInside = next < double(FLeft + FCount - 1);
        FRunTop = FRunBottom = p.y();
        FRunCount = 1;
        FRunLast = p;
        return;
    }
    AddSegmentOf(FRunLast, p);
    StartRun(p);
}

void TEchoTraceColumns::EndLine()
{
    if (!FInLine)
        return;
    EndRun();
    AddSegmentOf(FRunLast, FRunLast);
    FInLine = FRunInside = false;
}

// The share of the box's columns in which a line passes through the box.
double TEchoTraceColumns::CoveredShare(const QRectF& box) const
{
    const int from = std::max(0, int(Floor(box.left())) - FLeft);
    const int to = std::min(FCount - 1, int(-Floor(-box.right())) - FLeft - 1);
    if (to < from)
        return 0;
    const double top = box.top(), bottom = box.bottom();
    const double* columnTop = FTop.data();
    const double* columnBottom = FBottom.data();
    const auto columns = [&](int first, int end) {
        int n = 0;
        for (int c = first; c < end; ++c)
            n += columnTop[c] <= bottom && columnBottom[c] >= top ? 1 : 0;
        return n;
    };
    // The span by blocks of columns: most lie wholly clear of the lines, or
    // wholly across them, and their extremes tell without counting. A part
    // of a block takes its block's answer where the block is clear or across
    // as a whole; else its columns are counted.
    const auto inBlock = [&](const TBlock& block, int first, int end) {
        if (block.LowestTop > bottom || block.HighestBottom < top)
            return 0;
        if (block.HighestTop <= bottom && block.LowestBottom >= top)
            return end - first;
        return columns(first, end);
    };
    const int end = to + 1;
    const int wholeBlocks = int(FBlocks.size());
    const auto part = [&](int k, int first, int end) {
        return k < wholeBlocks ? inBlock(FBlocks[size_t(k)], first, end) : columns(first, end);
    };
    // The first block's part, the blocks wholly inside, the last block's part.
    int covered = 0;
    int c = from, k = from / kBlock;
    if (c % kBlock != 0) {
        const int blockEnd = std::min(end, (k + 1) * kBlock);
        covered += part(k, c, blockEnd);
        c = blockEnd;
        ++k;
    }
    for (const int lastWhole = std::min(wholeBlocks, end / kBlock); k < lastWhole; ++k, c += kBlock)
        covered += inBlock(FBlocks[size_t(k)], c, c + kBlock);
    if (c < end)
        covered += part(k, c, end);
    return double(covered) / double(to - from + 1);
}

// The extremes of each whole block of columns.
void TEchoTraceColumns::Finish()
{
    FBlocks.resize(size_t(FCount / kBlock));
    for (size_t b = 0; b < FBlocks.size(); ++b) {
        const auto top = FTop.begin() + std::ptrdiff_t(b * kBlock);
        const auto bottom = FBottom.begin() + std::ptrdiff_t(b * kBlock);
        const auto [lowestTop, highestTop] = std::minmax_element(top, top + kBlock);
        const auto [lowestBottom, highestBottom] = std::minmax_element(bottom, bottom + kBlock);
        FBlocks[b] = { *lowestTop, *highestTop, *lowestBottom, *highestBottom };
    }
}

void TEchoTraceColumns::AddSegment(QPointF a, QPointF b)
{
    if (a.x() > b.x())
        std::swap(a, b);
    const double first = std::max(a.x(), double(FLeft));
    const double last = std::min(b.x(), double(FLeft + FCount - 1) + 1);
    if (last < first || FCount == 0)
        return;
    // Most samples of a long map fall in the column of their neighbour.
    if (Floor(a.x()) == Floor(b.x()) && a.x() >= double(FLeft) && b.x() <= double(FLeft + FCount - 1)) {
        const size_t k = size_t(int(Floor(a.x())) - FLeft);
        FTop[k] = std::min({ FTop[k], a.y(), b.y() });
        FBottom[k] = std::max({ FBottom[k], a.y(), b.y() });
        return;
    }
    const double dx = b.x() - a.x();
    const auto yAt = [&](double x) { return dx > 0 ? a.y() + (b.y() - a.y()) * (x - a.x()) / dx : a.y(); };
    for (int c = int(Floor(first)); c <= int(Floor(last)) && c - FLeft < FCount; ++c) {
        const double x0 = std::clamp(double(c), a.x(), b.x()), x1 = std::clamp(double(c + 1), a.x(), b.x());
        const double y0 = dx > 0 ? yAt(x0) : std::min(a.y(), b.y());
        const double y1 = dx > 0 ? yAt(x1) : std::max(a.y(), b.y());
        const size_t k = size_t(c - FLeft);
        FTop[k] = std::min({ FTop[k], y0, y1 });
        FBottom[k] = std::max({ FBottom[k], y0, y1 });
    }
}


namespace {


// The layout asks these of thousands of places: kept inline, for boxes of
// positive size (as every label, marker and legend box is).
inline bool Overlaps(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// A box by its edges, as thousands of places ask other boxes for them.
struct TEdges {
    explicit TEdges(const QRectF& box)
        : Left(box.left())
        , Top(box.top())
        , Right(box.right())
        , Bottom(box.bottom())
    {
    }
    double Left, Top, Right, Bottom;
};

inline bool Overlaps(const TEdges& a, const TEdges& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

inline double OverlapShare(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const double area = a.width() * a.height();
    return w <= 0 || h <= 0 || area <= 0 ? 0 : w * h / area;
}

// Whether a line runs through (or touches) a box: the part of it left after
// clipping to the box's four sides is not empty.
bool ClipsInto(const QLineF& line, const TEdges& box)
{
    double from = 0, to = 1;
    // Keeps the part of the line where p * t <= q.
    const auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        return from <= to;
    };
    const double dx = line.dx(), dy = line.dy();
    return clip(-dx, line.x1() - box.Left) && clip(dx, box.Right - line.x1()) && clip(-dy, line.y1() - box.Top)
        && clip(dy, box.Bottom - line.y1());
}

// A line back to a point, with the span it covers found once: most boxes
// asked of it lie well clear of it.
class TTie {
public:
    explicit TTie(const QLineF& line)
        : FLine(line)
        , FLeft(std::min(line.x1(), line.x2()))
        , FRight(std::max(line.x1(), line.x2()))
        , FTop(std::min(line.y1(), line.y2()))
        , FBottom(std::max(line.y1(), line.y2()))
    {
    }
    bool Crosses(const TEdges& box) const
    {
        // A hair's slack keeps the clipping's own rounding the judge of a
        // line that just touches the box.
        constexpr double kClear = 1e-6;
        if (FLeft > box.Right + kClear || FRight < box.Left - kClear || FTop > box.Bottom + kClear
            || FBottom < box.Top - kClear)
            return false;
        return ClipsInto(FLine, box);
    }

private:
    QLineF FLine;
    double FLeft, FRight, FTop, FBottom;
};

// The labelled points' markers, all of one size, in the order of their left
// edges: a place asks only those that reach into its span of x.
class TMarkers {
public:
    void Add(const QPointF& point, double radius)
    {
        FBoxes.emplace_back(QRectF(point.x() - radius, point.y() - radius, 2 * radius, 2 * radius));
        FWidth = 2 * radius;
    }
    void Sort()
    {
        std::sort(FBoxes.begin(), FBoxes.end(), [](const TEdges& a, const TEdges& b) { return a.Left < b.Left; });
    }
    int CountOver(const TEdges& box) const
    {
        // A marker whose left edge lies more than its width left of the box
        // cannot reach into it (a pixel spare for rounding).
        const double from = box.Left - FWidth - 1;
        auto it = std::upper_bound(FBoxes.begin(), FBoxes.end(), from,
                                   [](double x, const TEdges& m) { return x < m.Left; });
        int count = 0;
        for (; it != FBoxes.end() && it->Left < box.Right; ++it)
            if (Overlaps(box, *it))
                ++count;
        return count;
    }

private:
    std::vector<TEdges> FBoxes;
    double FWidth = 0;
};

QRectF KeptInside(QRectF box, const QRectF& plot)
{
    box.moveLeft(std::max(plot.left(), std::min(box.left(), plot.right() - box.width())));
    box.moveTop(std::max(plot.top(), std::min(box.top(), plot.bottom() - box.height())));
    return box;
}

} // namespace

std::vector<QRectF> PlaceEchoMarks(const std::vector<TEchoMark>& marks, const TEchoMarkSpace& space)
{
    if (space.Plot.isEmpty())
        return std::vector<QRectF>(marks.size());
    return PlaceEchoMarks(marks, space, TEchoTraceColumns(space.Plot, space.Traces));
}

std::vector<QRectF> PlaceEchoMarks(const std::vector<TEchoMark>& marks, const TEchoMarkSpace& space,
                                   const TEchoTraceColumns& trace)
{
    std::vector<QRectF> boxes(marks.size());
    const QRectF& plot = space.Plot;
    if (plot.isEmpty())
        return boxes;
    // A point right at an edge still shows its marker, and so keeps its label.
    const double r = space.PointRadius;
    const QRectF shown = plot.adjusted(-r, -r, r, r);

    // The selected peak first, then from the highest point down: a tall peak keeps its place.
    std::vector<size_t> order(marks.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (marks[a].Priority != marks[b].Priority)
            return marks[a].Priority;
        return marks[a].Point.y() < marks[b].Point.y();
    });

    std::vector<QRectF> placed;
    std::vector<TEdges> placedEdges; // the same, by their edges
    std::vector<TTie> ties; // the lines of labels placed away from their points
    // Marks out of view get no label and keep no room for one.
    std::vector<bool> done(marks.size(), false);
    for (size_t i = 0; i < marks.size(); ++i)
        done[i] = !shown.contains(marks[i].Point) || marks[i].Size.width() <= 0 || marks[i].Size.height() <= 0;
    // The labelled points' markers; a marker of no size covers nothing.
    TMarkers markers;
    if (r > 0)
        for (const TEchoMark& m : marks)
            markers.Add(m.Point, r);
    markers.Sort();
    // The selected peak's line: the echo rises to the peak in its column, from
    // the bottom of the plot up to its marker. Only its own label may stand on it.
    std::vector<std::pair<size_t, TEdges>> selectedLines;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i].Priority && !done[i]) {
            const double half = std::max(r, 1.0);
            const QPointF& p = marks[i].Point;
            selectedLines.emplace_back(i, TEdges(QRectF(p.x() - half, p.y(), 2 * half, std::max(plot.bottom() - p.y(), 1.0))));
        }
    // The first places of each mark's label: just above and just below its point.
    std::vector<std::array<QRectF, 2>> firstPlaces(marks.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        const TEchoMark& m = marks[i];
        const double w = m.Size.width(), h = m.Size.height();
        firstPlaces[i] = { KeptInside({ m.Point.x() - w / 2, m.Point.y() - space.Gap - h, w, h }, plot),
                           KeptInside({ m.Point.x() - w / 2, m.Point.y() + space.Gap, w, h }, plot) };
    }
    for (size_t index : order) {
        const TEchoMark& m = marks[index];
        const double w = m.Size.width(), h = m.Size.height();
        if (done[index])
            continue;
        const QPointF p = m.Point;
        const QRectF preferred(p.x() - w / 2, p.y() - space.Gap - h, w, h);
        QRectF best;
        double bestCost = std::numeric_limits<double>::infinity();
        // Every part of a place's cost adds: a place stops being costed as soon
        // as it costs as much as the best one so far. What does not depend on
        // the labels placed before comes first.
        // tied: the place surely needs a line back to its point (found then only when asked).
        const auto consider = [&](const QRectF& wanted, double extra, double least, bool tied) {
            if (least >= bestCost)
                return;
            const QRectF box = KeptInside(wanted, plot);
            const TEdges edges(box);
            // The library's hypot takes care of overflow no pixel distance comes near, at many times the cost.
            const QPointF off = box.center() - preferred.center();
            double cost = extra + std::sqrt(off.x() * off.x() + off.y() * off.y()) / h;
            // A place that needs a line back to its point will cost that too:
            // counted in early, it turns many places away before their costing.
            std::optional<TEchoLeader> tie;
            if (!tied)
                tie = EchoMarkLeader(p, box, space);
            double tiedLeast = tied || tie->Shown ? kTiedCost : 0; // until it is counted
            const auto worse = [&] { return cost + tiedLeast >= bestCost; };
            for (const QRectF& covered : space.Covered)
                if (!covered.isEmpty() && Overlaps(box, covered))
                    cost += kCoveredCost * (1 + OverlapShare(box, covered));
            for (const auto& [owner, line] : selectedLines)
                if (owner != index && Overlaps(edges, line))
                    cost += kSelectedLineCost;
            if (worse())
                return;
            // In a crowd most places are lost to a line back to the point that
            // would cross a label placed before: asked first, against what the
            // place costs at least with it (the other parts only add).
            if (!tie && (cost + kTiedCost) + kTiedThroughCost >= bestCost)
                tie = EchoMarkLeader(p, box, space);
            if (tie && tie->Shown && (cost + kTiedCost) + kTiedThroughCost >= bestCost) {
                const TTie line(QLineF(tie->From, tie->To));
                for (const TEdges& other : placedEdges)
                    if (line.Crosses(other))
                        return;
            }
            // Any line through a label spoils it; a wider stretch spoils it more.
            if (const double share = trace.CoveredShare(box); share > 0)
                cost += kTraceCost * (kTraceCrossed + share);
            if (worse())
                return;
            for (int k = markers.CountOver(edges); k > 0; --k) // one by one, as the sum always was
                cost += kPointCost;
            if (worse())
                return;
            // In a crowd most places cost too much after their first overlap or
            // crossing: each is asked at once.
            for (size_t j = 0; j < placed.size(); ++j)
                if (Overlaps(edges, placedEdges[j])) { // apart, it would add nothing
                    cost += kLabelCost * OverlapShare(box, placed[j]);
                    if (worse())
                        return;
                }
            // A line back to the point may cross no other label, nor a label another's line.
            if (!tie)
                tie = EchoMarkLeader(p, box, space);
            if (tie->Shown) {
                cost += kTiedCost;
                tiedLeast = 0;
                const TTie line(QLineF(tie->From, tie->To));
                for (const TEdges& other : placedEdges)
                    if (line.Crosses(other)) {
                        cost += kTiedThroughCost;
                        if (worse())
                            return;
                    }
            }
            for (const TTie& line : ties)
                if (line.Crosses(edges)) {
                    cost += kTiedThroughCost;
                    if (worse())
                        return;
                }
            // Leave the labels still to come their first places where it costs little.
            for (size_t other = 0; other < marks.size(); ++other)
                if (!done[other] && other != index)
                    for (const QRectF& room : firstPlaces[other])
                        if (Overlaps(box, room))
                            cost += kRoomCost * OverlapShare(box, room);
            if (cost < bestCost) {
                bestCost = cost;
                best = box;
            }
        };
        const double lefts[] = { p.x() - w / 2, p.x() - kInset, p.x() - w + kInset };
        // Clear of the point's own column, as a point right beside the selected
        // peak's line needs (its places over or under it all stand on that line).
        const double besideLefts[] = { p.x() + space.Gap, p.x() - space.Gap - w };
        for (int tier = 0; tier < kMostTiers; ++tier) {
            // A place of this tier and beyond stands at least this far from the
            // first one and costs at least as much: none can do better.
            const double step = tier * (h + kStackSpacing);
            if (tier > 0 && bestCost <= step / h)
                break;
            // Past the first tier a place stands whole inside the plot, further
            // from its point than the gap: besides its distance from the first
            // place it costs a line back to its point. What it costs at least
            // turns it away before any costing (less a hair for rounding).
            double upLeast = 0, downLeast = 0;
            const bool tied = tier > 0 && space.Gap >= 0;
            if (tied) {
                upLeast = step / h + kTiedCost - kRounding;
                downLeast = kBelowCost + (2 * space.Gap + h + step) / h + kTiedCost - kRounding;
                if (bestCost <= upLeast)
                    break;
            }
            const double up = p.y() - space.Gap - h - step;
            const double down = p.y() + space.Gap + step;
            const bool upInside = up >= plot.top(), downInside = down + h <= plot.bottom();
            if (tier > 0 && !upInside && !downInside)
                break;
            for (double left : lefts) {
                if (tier == 0 || upInside)
                    consider(QRectF(left, up, w, h), 0, upLeast, tied);
                if (tier == 0 || downInside)
                    consider(QRectF(left, down, w, h), kBelowCost, downLeast, tied);
            }
            if (selectedLines.empty() || bestCost <= kBesideCost)
                continue;
            for (double left : besideLefts) {
                if (tier == 0 || upInside)
                    consider(QRectF(left, up, w, h), kBesideCost, kBesideCost + upLeast, false);
                if (tier == 0 || downInside)
                    consider(QRectF(left, down, w, h), kBesideCost + kBelowCost, kBesideCost + downLeast, false);
            }
        }
        boxes[index] = best;
        done[index] = true;
        placed.push_back(best);
        placedEdges.emplace_back(best);
        if (const TEchoLeader tie = EchoMarkLeader(p, best, space); tie.Shown)
            ties.emplace_back(QLineF(tie.From, tie.To));
    }
    return boxes;
}

TEchoLeader EchoMarkLeader(const QPointF& point, const QRectF& box, const TEchoMarkSpace& space)
{
    TEchoLeader leader;
    if (box.isEmpty())
        return leader;
    const QPointF nearest(std::clamp(point.x(), box.left(), box.right()), std::clamp(point.y(), box.top(), box.bottom()));
    constexpr double kSlack = 2; // a label just off its gap still reads as the point's
    // The layout asks this of every place it costs: the length found once,
    // without the library's hypot (its care for overflow costs many times more).
    const QPointF along = nearest - point;
    const double length = std::sqrt(along.x() * along.x() + along.y() * along.y());
    if (length <= space.Gap + kSlack)
        return leader;
    leader.Shown = true;
    leader.To = nearest;
    leader.From = point + along * (space.PointRadius / length);
    return leader;
}

QRectF EchoLegendBox(const QRectF& plot, const QSizeF& legend, Qt::Alignment corner)
{
    QRectF box(QPointF(), legend);
    if (corner & Qt::AlignLeft)
        box.moveLeft(plot.left());
    else
        box.moveRight(plot.right());
    if (corner & Qt::AlignBottom)
        box.moveBottom(plot.bottom());
    else
        box.moveTop(plot.top());
    return box;
}

Qt::Alignment EchoLegendCorner(const QRectF& plot, const QSizeF& legend, const std::vector<QPointF>& keepClear,
                               double pointRadius)
{
    constexpr Qt::Alignment corners[] = { Qt::AlignTop | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft,
                                          Qt::AlignBottom | Qt::AlignRight, Qt::AlignBottom | Qt::AlignLeft };
    Qt::Alignment best = corners[0];
    size_t fewest = keepClear.size() + 1;
    for (const Qt::Alignment corner : corners) {
        const QRectF box = EchoLegendBox(plot, legend, corner);
        const size_t covered = size_t(std::count_if(keepClear.begin(), keepClear.end(), [&](const QPointF& p) {
            return box.intersects(QRectF(p.x() - pointRadius, p.y() - pointRadius, 2 * pointRadius, 2 * pointRadius));
        }));
        if (covered < fewest) {
            fewest = covered;
            best = corner;
        }
        if (covered == 0)
            break;
    }
    return best;
}
