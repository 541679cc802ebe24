// Where the echo chart's point labels stand: inside the plot, beside their
// points, never over one another, and off the drawn trace where there is room.
#include "echomap/EchoMarkLayout.h"

#include <QLineF>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <string>
#include <vector>

namespace {

const QRectF kPlot(50, 20, 600, 400); // x 50..650, y 20..420
const QSizeF kLabel(80, 34);          // two lines of a peak label

TEchoTrace Line(std::initializer_list<QPointF> points)
{
    return TEchoTrace(points);
}

// A trace along y = level from x0 to x1.
TEchoTrace Flat(double x0, double x1, double level)
{
    return Line({ { x0, level }, { x1, level } });
}

// Whether a label's line back to its point runs through a box (sampled).
bool CrossesBox(const TEchoLeader& tie, const QRectF& box)
{
    for (int k = 0; k <= 200; ++k)
        if (box.contains(tie.From + (tie.To - tie.From) * (k / 200.0)))
            return true;
    return false;
}

struct TMarkCase {
    const char* Name;
    std::vector<TEchoMark> Marks;
    std::vector<TEchoTrace> Traces;
};

std::string Text(const QRectF& r)
{
    return QStringLiteral("(%1, %2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

// Every label is whole inside the plot, spans its point's x, stands off it by
// the gap and covers neither another label nor a labelled point.
TEST(EchoMarkLayout, LabelsStayInsideBesideTheirPointsAndApart)
{
    const std::vector<TMarkCase> cases {
        { "lone point", { { { 300, 300 }, kLabel } }, {} },
        { "at the top edge (zoomed onto the peak)", { { { 300, 22 }, kLabel, true } }, {} },
        { "at the left edge", { { { 51, 200 }, kLabel } }, {} },
        { "at the right edge", { { { 649, 200 }, kLabel } }, {} },
        { "in the top-right corner", { { { 649, 21 }, kLabel } }, {} },
        { "two peaks 20 px apart at one height (3,000 m and 4,006 m)",
          { { { 300, 200 }, kLabel }, { { 320, 200 }, kLabel } },
          {} },
        { "the selected peak at the top edge, a lower one beside it",
          { { { 300, 30 }, kLabel, true }, { { 330, 120 }, kLabel } },
          {} },
        { "two peaks 30 px apart near the top",
          { { { 300, 60 }, kLabel, true }, { { 330, 65 }, kLabel } },
          {} },
        { "a peak under its neighbour's label (4,019 m under 3,000 m)",
          { { { 300, 200 }, kLabel }, { { 305, 330 }, kLabel } },
          { Flat(50, 650, 290), Flat(50, 650, 175) } },
        { "five peaks side by side",
          { { { 200, 250 }, kLabel }, { { 215, 240 }, kLabel }, { { 230, 260 }, kLabel }, { { 245, 250 }, kLabel },
            { { 260, 245 }, kLabel } },
          {} },
    };
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QRectF> boxes = PlaceEchoMarks(c.Marks, { kPlot, c.Traces });
        ASSERT_EQ(boxes.size(), c.Marks.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(Text(boxes[i]));
            const QPointF p = c.Marks[i].Point;
            EXPECT_EQ(boxes[i].size(), kLabel);
            EXPECT_TRUE(kPlot.contains(boxes[i])) << "whole inside the plot";
            EXPECT_TRUE(boxes[i].left() <= p.x() && p.x() <= boxes[i].right()) << "over or under its point";
            const TEchoLeader tie = EchoMarkLeader(p, boxes[i], { kPlot, c.Traces });
            for (size_t j = 0; j < boxes.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "over label " << j << " " << Text(boxes[j]);
                    EXPECT_FALSE(tie.Shown && CrossesBox(tie, boxes[j])) << "its line crosses label " << j;
                }
                const QPointF q = c.Marks[j].Point;
                EXPECT_FALSE(boxes[i].intersects(QRectF(q.x() - 5, q.y() - 5, 10, 10))) << "over point " << j;
            }
        }
    }
}

// Where there is room a label stands just above its point, centred; at the
// top edge just below it; near a side edge it ends (or starts) at its point.
TEST(EchoMarkLayout, FirstChoiceIsJustAboveTheNearestFreePlace)
{
    const struct {
        const char* Name;
        TEchoMark Mark;
        QRectF Expected;
    } cases[] = {
        { "room above", { { 300, 300 }, kLabel }, { 260, 256, 80, 34 } },
        { "top edge: below", { { 300, 22 }, kLabel }, { 260, 32, 80, 34 } },
        { "right edge: ends at the plot's edge", { { 649, 200 }, kLabel }, { 570, 156, 80, 34 } },
        { "left edge: starts at the plot's edge", { { 51, 200 }, kLabel }, { 50, 156, 80, 34 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QRectF> boxes = PlaceEchoMarks({ c.Mark }, { kPlot, {} });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.Expected) << Text(boxes[0]);
    }
}

// Whether a box covers any part of a line (sampled finely enough for a test).
bool Covers(const QRectF& box, const TEchoTrace& line)
{
    for (size_t i = 0; i + 1 < line.size(); ++i)
        for (int k = 0; k <= 400; ++k)
            if (box.contains(line[i] + (line[i + 1] - line[i]) * (k / 400.0)))
                return true;
    return false;
}

// A label leaves the trace alone where a free place is near, and stays at
// its first choice where the trace does not pass.
TEST(EchoMarkLayout, LabelsAvoidTheTrace)
{
    const TEchoMark peak { { 300, 200 }, kLabel };
    const struct {
        const char* Name;
        TEchoTrace Trace;
    } cases[] = {
        { "flat just above the peak", Flat(50, 650, 175) },
        { "flat just below the peak", Flat(50, 650, 225) },
        { "a spike straight up from the peak", Line({ { 300, 195 }, { 300, 25 } }) },
        { "the flanks of the peak", Line({ { 250, 420 }, { 298, 204 }, { 302, 204 }, { 350, 420 } }) },
        { "a neighbouring peak left of it", Line({ { 200, 420 }, { 255, 120 }, { 290, 420 } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QRectF> boxes = PlaceEchoMarks({ peak }, { kPlot, { c.Trace } });
        EXPECT_FALSE(Covers(boxes[0], c.Trace)) << Text(boxes[0]);
        EXPECT_TRUE(boxes[0].left() <= 300 && 300 <= boxes[0].right()) << Text(boxes[0]);
    }
    const std::vector<QRectF> below = PlaceEchoMarks({ peak }, { kPlot, { Flat(50, 650, 225) } });
    EXPECT_EQ(below[0], QRectF(260, 156, 80, 34)) << "a trace below leaves the first choice";
}

// The selected peak is placed first, whatever order the marks come in: its
// label stands right beside its point, and the neighbour's clear of it. A
// point outside the plot (scrolled away) gets no label.
TEST(EchoMarkLayout, PriorityAndPointsOutOfView)
{
    const TEchoMark other { { 310, 200 }, kLabel };
    const TEchoMark selected { { 300, 205 }, kLabel, true };
    const std::vector<QRectF> boxes = PlaceEchoMarks({ other, selected }, { kPlot, {} });
    const std::vector<QRectF> reversed = PlaceEchoMarks({ selected, other }, { kPlot, {} });
    EXPECT_EQ(boxes[1], reversed[0]) << Text(boxes[1]) << " " << Text(reversed[0]);
    EXPECT_FALSE(EchoMarkLeader(selected.Point, boxes[1], { kPlot, {} }).Shown) << "beside its point";
    EXPECT_FALSE(boxes[0].intersects(boxes[1]));

    const std::vector<QRectF> out = PlaceEchoMarks(
        { { { 700, 200 }, kLabel }, { { 300, 10 }, kLabel }, { { 300, 18.7 }, kLabel } }, { kPlot, {} });
    EXPECT_TRUE(out[0].isEmpty());
    EXPECT_TRUE(out[1].isEmpty());
    EXPECT_FALSE(out[2].isEmpty()) << "a point on the top edge (a pixel above the plot's first row) keeps its label";
    EXPECT_TRUE(kPlot.contains(out[2]));
    EXPECT_TRUE(PlaceEchoMarks({ selected }, { QRectF(), {} })[0].isEmpty()) << "no plot yet";
}

// The selected peak's line (its column, as wide as its marker, from the
// marker down to the bottom of the plot: the echo rising to the peak) is kept
// clear of every other label. The scene of the echo window with the pipe echo
// at 3.000 m (17.15 dB, low) 8 pixels left of the selected peak at 3.258 m
// (tall), the threshold line and the legend: the pipe's label stood on the
// selected peak's line, tied to its point below. Nor does another label's
// line back to its point cross the selected peak's label: with the pipe 4
// pixels beside that line (0.14 m), every place over or under the pipe stood
// on the line, and the label went up above the selected peak's label, tied
// through it and along the line; it now stands beside its point.
TEST(EchoMarkLayout, NoLabelStandsOnTheSelectedPeaksLine)
{
    const QRectF plot(790, 60, 510, 520);
    const TEchoTrace echo = Line({ { 790, 568 }, { 795, 568 }, { 797, 190 }, { 800, 568 }, { 902, 568 }, { 905, 470 },
                                   { 908, 568 }, { 910, 568 }, { 913, 305 }, { 916, 568 }, { 1025, 568 }, { 1028, 495 },
                                   { 1031, 568 }, { 1215, 568 } });
    const TEchoTrace threshold = Line({ { 790, 150 }, { 808, 150 }, { 808, 250 }, { 897, 380 }, { 897, 425 }, { 905, 425 },
                                        { 910, 395 }, { 975, 490 }, { 1187, 535 }, { 1187, 150 }, { 1237, 150 } });
    const TEchoTrace closer = Line({ { 790, 568 }, { 795, 568 }, { 797, 190 }, { 800, 568 }, { 902, 568 }, { 905, 470 },
                                     { 907, 568 }, { 909, 305 }, { 911, 568 }, { 1025, 568 }, { 1028, 495 }, { 1031, 568 },
                                     { 1215, 568 } });
    const QSizeF peak(62, 30), selectedLabel(85, 45);
    const struct {
        const char* Name;
        std::vector<TEchoMark> Marks;
        std::vector<TEchoTrace> Traces;
        std::vector<QRectF> Covered;
    } cases[] = {
        { "the pipe 8 pixels left of the selected peak, with the threshold line and the legend",
          { { { 905, 485 }, peak }, { { 913, 311 }, selectedLabel, true }, { { 1028, 505 }, peak } },
          { echo, threshold },
          { QRectF(1175, 73, 112, 72) } },
        { "the pipe 4 pixels left of the selected peak",
          { { { 905, 485 }, peak }, { { 909, 311 }, selectedLabel, true }, { { 1028, 505 }, peak } },
          { closer, threshold },
          { QRectF(1175, 73, 112, 72) } },
        { "the pipe 4 pixels right of the selected peak, nothing drawn",
          { { { 1000, 300 }, selectedLabel, true }, { { 1004, 470 }, peak } },
          {},
          {} },
        { "a peak just right of the selected one, nothing drawn",
          { { { 1000, 300 }, selectedLabel, true }, { { 1012, 330 }, peak } },
          {},
          {} },
        { "a peak below the selected one, in its column",
          { { { 1000, 200 }, selectedLabel, true }, { { 1003, 420 }, peak } },
          { Line({ { 900, 568 }, { 1000, 200 }, { 1003, 420 }, { 1100, 568 } }) },
          {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEchoMarkSpace space { plot, c.Traces };
        space.Covered = c.Covered;
        const std::vector<QRectF> boxes = PlaceEchoMarks(c.Marks, space);
        for (size_t s = 0; s < c.Marks.size(); ++s) {
            if (!c.Marks[s].Priority)
                continue;
            const QPointF p = c.Marks[s].Point;
            const QRectF line(p.x() - space.PointRadius, p.y(), 2 * space.PointRadius, plot.bottom() - p.y());
            EXPECT_FALSE(EchoMarkLeader(p, boxes[s], space).Shown) << "the selected peak's label stands beside it";
            for (size_t i = 0; i < boxes.size(); ++i) {
                ASSERT_FALSE(boxes[i].isEmpty()) << i;
                EXPECT_TRUE(plot.contains(boxes[i])) << i << " " << Text(boxes[i]);
                if (i != s) {
                    EXPECT_FALSE(boxes[i].intersects(line)) << "label " << i << " " << Text(boxes[i]) << " on " << Text(line);
                    const TEchoLeader tie = EchoMarkLeader(c.Marks[i].Point, boxes[i], space);
                    EXPECT_FALSE(tie.Shown && CrossesBox(tie, boxes[s])) << "label " << i << " tied across the selected peak's";
                }
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " over " << j;
            }
        }
    }
}

// Nothing is read under the legend: no label stands there, whether its point
// is in the corner the legend covers, just beside the legend or under it.
TEST(EchoMarkLayout, NoLabelUnderTheLegend)
{
    const QRectF legend(520, 24, 126, 84); // the top-right corner of the plot
    const std::vector<TMarkCase> cases {
        { "the selected peak in the top-right corner", { { { 649, 21 }, kLabel, true } }, {} },
        { "a peak under the legend", { { { 600, 70 }, kLabel } }, {} },
        { "a peak just left of the legend", { { { 505, 60 }, kLabel } }, {} },
        { "a peak just below the legend", { { { 600, 125 }, kLabel } }, {} },
        { "three peaks under and beside it",
          { { { 640, 30 }, kLabel, true }, { { 600, 70 }, kLabel }, { { 470, 60 }, kLabel } },
          { Line({ { 380, 420 }, { 470, 60 }, { 520, 300 }, { 600, 70 }, { 625, 200 }, { 640, 30 }, { 650, 420 } }) } },
    };
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEchoMarkSpace space { kPlot, c.Traces };
        space.Covered = { legend };
        const std::vector<QRectF> boxes = PlaceEchoMarks(c.Marks, space);
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(Text(boxes[i]));
            ASSERT_FALSE(boxes[i].isEmpty()) << "every point keeps its label";
            EXPECT_TRUE(kPlot.contains(boxes[i]));
            EXPECT_FALSE(boxes[i].intersects(legend)) << "under the legend";
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "over label " << j;
        }
    }
}

// A label the layout had to move away from its point gets a line back to it;
// one standing just beside its point needs none.
TEST(EchoMarkLayout, LabelsAwayFromTheirPointsAreTiedToThem)
{
    const TEchoMarkSpace space { kPlot, {} };
    const struct {
        const char* Name;
        QPointF Point;
        QRectF Box;
        bool Shown;
        QPointF From, To;
    } cases[] = {
        { "just above", { 300, 200 }, { 260, 156, 80, 34 }, false, {}, {} },
        { "just below", { 300, 22 }, { 260, 32, 80, 34 }, false, {}, {} },
        { "two tiers up", { 300, 200 }, { 260, 84, 80, 34 }, true, { 300, 195 }, { 300, 118 } },
        { "up and beside", { 300, 200 }, { 320, 100, 80, 34 }, true, {}, { 320, 134 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEchoLeader leader = EchoMarkLeader(c.Point, c.Box, space);
        EXPECT_EQ(leader.Shown, c.Shown);
        if (!c.Shown)
            continue;
        EXPECT_EQ(leader.To, c.To);
        EXPECT_NEAR(QLineF(c.Point, leader.From).length(), space.PointRadius, 1e-9) << "starts at the marker's edge";
        if (!c.From.isNull()) {
            EXPECT_EQ(leader.From, c.From);
        }
    }
}

namespace {

// What a box's share of crossed columns is, found the long way: a column
// (one pixel wide, inside the plot) is crossed when the box's height meets
// the span from the highest to the lowest y the lines' segments, cut to that
// column, reach there. A lone point between gaps counts as a segment of no
// length.
double CrossedShareByHand(const std::vector<TEchoTrace>& lines, const QRectF& plot, const QRectF& box)
{
    const int left = int(std::floor(plot.left())), last = int(std::ceil(plot.right()));
    const int from = std::max(left, int(std::floor(box.left()))), to = std::min(last, int(std::ceil(box.right())) - 1);
    if (to < from)
        return 0;
    const auto usable = [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    int crossed = 0;
    for (int c = from; c <= to; ++c) {
        double highest = std::numeric_limits<double>::infinity(), lowest = -highest;
        for (const TEchoTrace& line : lines)
            for (size_t i = 0; i < line.size(); ++i) {
                QPointF a = line[i], b = i + 1 < line.size() && usable(line[i + 1]) ? line[i + 1] : line[i];
                if (!usable(a))
                    continue;
                if (a.x() > b.x())
                    std::swap(a, b);
                // A segment meets the columns from its left end's to its right end's.
                if (c < std::floor(a.x()) || c > std::floor(b.x()))
                    continue;
                const double x0 = std::max(a.x(), double(c)), x1 = std::min(b.x(), double(c + 1));
                const auto yAt = [&](double x) { return b.x() > a.x() ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : a.y(); };
                const double y0 = b.x() > a.x() ? yAt(x0) : std::min(a.y(), b.y());
                const double y1 = b.x() > a.x() ? yAt(x1) : std::max(a.y(), b.y());
                highest = std::min({ highest, y0, y1 });
                lowest = std::max({ lowest, y0, y1 });
            }
        crossed += highest <= box.bottom() && lowest >= box.top() ? 1 : 0;
    }
    return double(crossed) / double(to - from + 1);
}

} // namespace

// The lines as the layout sees them, fed point by point as a window gives its
// samples: each box's share of crossed columns is the one found by hand, over
// long runs of samples in one column, gaps, a line drawn backwards, steep
// and flat stretches and a line running out of the plot.
TEST(EchoMarkLayout, LineColumnsFedPointByPointMatchTheLinesByHand)
{
    const QRectF plot(50.5, 20, 300, 200);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<TEchoTrace> lines(6);
    for (int i = 0; i < 1200; ++i) // a dense map: four samples a column, a peak in the middle
        lines[0].emplace_back(40 + i * 0.27, 180 - 120 * std::exp(-std::pow((i - 600) / 40.0, 2)) + (i % 7) * 1.3);
    lines[1] = { { 60.2, 50.5 }, { 90.7, 60.25 }, { nan, 70 }, { 120.3, 30.75 }, { 121.1, 210.5 }, { 200.6, 100.5 } };
    lines[2] = { { 330.4, 150.5 }, { 250.9, 40.25 }, { 251.2, 40.75 }, { 180.45, 90.5 } }; // backwards
    lines[3] = { { 300.5, 60.5 }, { 349.8, 61.5 }, { 351.2, 62.5 }, { 420, 63.5 } };        // past the right edge
    lines[4] = { { nan, 0 }, { 150.5, 120.25 }, { 160, nan }, { 170.5, 30.25 } };            // lone points
    for (int i = 0; i <= 40; ++i) // samples on the columns' edges, each column's last one far off the rest
        lines[5].emplace_back(220 + i * 0.25, i % 4 == 0 ? 25.5 : 200.5);
    TEchoTraceColumns fed(plot);
    for (const TEchoTrace& line : lines) {
        for (const QPointF& p : line)
            fed.AddPoint(p);
        fed.EndLine();
    }
    fed.Finish();
    const TEchoTraceColumns whole(plot, lines);
    EXPECT_TRUE(fed == whole);
    int compared = 0;
    for (double x = 30.25; x < 380; x += 13.5)
        for (double y = 10.375; y < 230; y += 9.25)
            for (const QSizeF size : { QSizeF(6.5, 4.25), QSizeF(70.5, 30.125), QSizeF(150.25, 12.5) }) {
                const QRectF box(QPointF(x, y), size);
                SCOPED_TRACE(Text(box));
                ASSERT_DOUBLE_EQ(fed.CoveredShare(box), CrossedShareByHand(lines, plot, box));
                ++compared;
            }
    EXPECT_GT(compared, 1000);
}

// The legend keeps clear of the selected peak's marker: it stands top right
// unless the marker is there, then in the first corner free of it; with
// every corner covered, in the one that covers the fewest markers.
TEST(EchoMarkLayout, TheLegendStandsInACornerClearOfTheSelectedPeak)
{
    const QRectF plot(40, 20, 600, 400); // right 640, bottom 420
    const QSizeF legend(120, 80);
    const Qt::Alignment tr = Qt::AlignTop | Qt::AlignRight, tl = Qt::AlignTop | Qt::AlignLeft,
                        br = Qt::AlignBottom | Qt::AlignRight, bl = Qt::AlignBottom | Qt::AlignLeft;
    const struct {
        const char* name;
        std::vector<QPointF> peaks;
        Qt::Alignment corner;
    } cases[] = {
        { "no selected peak", {}, tr },
        { "the peak elsewhere", { { 300, 200 } }, tr },
        { "the peak under the legend", { { 600, 60 } }, tl },
        { "the peak's marker reaching under its edge", { { 517, 60 } }, tl },
        { "the peak just clear of its edge", { { 514, 60 } }, tr },
        { "the peaks in both top corners", { { 600, 60 }, { 60, 60 } }, br },
        { "three corners taken", { { 600, 60 }, { 60, 60 }, { 600, 400 } }, bl },
        { "every corner taken, one twice", { { 600, 60 }, { 620, 80 }, { 60, 60 }, { 600, 400 }, { 60, 400 } }, tl },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Qt::Alignment corner = EchoLegendCorner(plot, legend, c.peaks, 5);
        EXPECT_EQ(int(corner), int(c.corner));
        const QRectF box = EchoLegendBox(plot, legend, corner);
        EXPECT_TRUE(plot.contains(box));
        EXPECT_EQ(box.size(), legend);
    }
    EXPECT_EQ(EchoLegendBox(plot, legend, tr), QRectF(520, 20, 120, 80));
    EXPECT_EQ(EchoLegendBox(plot, legend, bl), QRectF(40, 340, 120, 80));
}

// No label's line back to its point runs through another label, wherever the
// level stands: the KR610's echoes in the narrowest echo window (the pipe at
// 3 m, 17.15 dB; the level's echo, 25.85 dB; its multiple at twice the
// distance, 14.96 dB), the level swept over the whole range. With the level
// at 5.000 m, 22 pixels right of the pipe, every place over or under the pipe
// stood on the selected peak's line, and its label went up above the selected
// peak's label, tied to its point through it. Where nothing else fits, a label
// stands at its point.
TEST(EchoMarkLayout, NoTieRunsThroughALabelWhereverTheLevelStands)
{
    const QRectF plot(80, 27, 158, 362);
    const QRectF legend(114, 39, 113, 69);
    const QSizeF pipeLabel(64, 30), selectedLabel(102, 44), multipleLabel(68, 30);
    const auto x = [](double metres) { return 82.3 + 11.0 * metres; };
    int laid = 0;
    for (int mm = 400; mm <= 14000; mm += 25) {
        const double level = mm / 1000.0;
        SCOPED_TRACE("level's echo at " + std::to_string(mm) + " mm");
        const std::vector<TEchoMark> marks { { { x(3), 308.4 }, pipeLabel },
                                             { { x(level), 200.9 }, selectedLabel, true },
                                             { { x(2 * level), 316.8 }, multipleLabel } };
        TEchoMarkSpace space { plot, {} };
        space.Covered = { legend };
        const std::vector<QRectF> boxes = PlaceEchoMarks(marks, space);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].isEmpty()) {
                EXPECT_FALSE(plot.adjusted(-5, -5, 5, 5).contains(marks[i].Point)) << "a point in view keeps its label";
                continue;
            }
            ++laid;
            EXPECT_TRUE(plot.contains(boxes[i])) << i << " " << Text(boxes[i]);
            const TEchoLeader tie = EchoMarkLeader(marks[i].Point, boxes[i], space);
            for (size_t j = 0; j < boxes.size(); ++j) {
                if (j == i || boxes[j].isEmpty())
                    continue;
                EXPECT_FALSE(tie.Shown && CrossesBox(tie, boxes[j]))
                    << "label " << i << " " << Text(boxes[i]) << " tied through label " << j << " " << Text(boxes[j]);
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "label " << i << " over label " << j;
            }
        }
    }
    EXPECT_GT(laid, 1000);
}
