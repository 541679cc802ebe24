#pragma once
// Where the labels of an echo chart's points stand. Each label goes beside
// its point (above it, else below it, centred or ending at it), always inside
// the plot area; among those places it takes the one that covers no other
// label, no labelled point, not the selected peak's line (its column from its
// marker down to the plot's bottom) and as little of the drawn lines as it
// can, and otherwise stacks further away from its point. A point so close to
// the selected peak's line that every such place stands on it, or is tied
// back to it across the selected peak's label, has its label beside it, left
// or right, tied to it. All in pixels, y downwards.
#include <QPointF>
#include <Qt>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

#include <vector>

// A drawn line: its points in order.
using TEchoTrace = std::vector<QPointF>;

struct TEchoMark {
    QPointF Point;         // the labelled point
    QSizeF Size;           // the label's box
    bool Priority = false; // the selected peak: placed first, its line kept clear
    bool operator==(const TEchoMark&) const = default;
};

struct TEchoMarkSpace {
    QRectF Plot;                   // the plot area; every label stays inside
    std::vector<TEchoTrace> Traces; // drawn lines a label should not cover
    double Gap = 10;               // between a point and its label
    double PointRadius = 5;        // a labelled point's own marker
    std::vector<QRectF> Covered {}; // boxes drawn over the plot (the legend): no label under them
    bool operator==(const TEchoMarkSpace&) const = default;
};

// The drawn lines as the layout sees them: for each pixel column of the plot,
// the highest and lowest y they reach in it. Fed point by point, a window
// gives its lines without gathering them first.
class TEchoTraceColumns {
public:
    explicit TEchoTraceColumns(const QRectF& plot); // then AddPoint/EndLine for each line, then Finish
    TEchoTraceColumns(const QRectF& plot, const std::vector<TEchoTrace>& lines);
    void AddPoint(const QPointF& p)
    {
        // Most samples of a long map fall in the column of their neighbour:
        // such a run gives its column's extremes at once.
        if (FRunInside && p.x() >= FRunColumn && p.x() < FRunColumn + 1 && std::isfinite(p.y())) {
            FRunTop = std::min(FRunTop, p.y());
            FRunBottom = std::max(FRunBottom, p.y());
            FRunLast = p;
            ++FRunCount;
        } else {
            AddPointOutsideRun(p);
        }
    }
    void EndLine();
    void Finish();
    // The share of the box's columns in which a line passes through the box.
    double CoveredShare(const QRectF& box) const;
    bool operator==(const TEchoTraceColumns& other) const; // the same columns, the same layout

private:
    void AddPointOutsideRun(const QPointF& p);
    void AddSegmentOf(const QPointF& a, const QPointF& b);
    void AddSegment(QPointF a, QPointF b);
    void StartRun(const QPointF& p);
    void EndRun();

    int FLeft;
    int FCount;
    std::vector<double> FTop, FBottom;
    static constexpr int kBlock = 8; // columns a block
    struct TBlock {
        double LowestTop, HighestTop, LowestBottom, HighestBottom;
    };
    std::vector<TBlock> FBlocks;
    // The run of samples in one column the line is in.
    bool FInLine = false, FRunInside = false;
    double FRunColumn = 0, FRunTop = 0, FRunBottom = 0;
    int FRunCount = 0;
    QPointF FRunLast;
};

// One box per mark, in the marks' order. A mark whose point lies outside the
// plot (by more than its marker's radius) gets an empty box: no label.
std::vector<QRectF> PlaceEchoMarks(const std::vector<TEchoMark>& marks, const TEchoMarkSpace& space);
// The same, the lines given as columns (space.Traces left out).
std::vector<QRectF> PlaceEchoMarks(const std::vector<TEchoMark>& marks, const TEchoMarkSpace& space,
                                   const TEchoTraceColumns& lines);

// The line that ties a label standing away from its point back to it: from
// the edge of the point's marker to the label's nearest edge. Not shown when
// the label stands within the gap of its point.
struct TEchoLeader {
    bool Shown = false;
    QPointF From, To;
};
TEchoLeader EchoMarkLeader(const QPointF& point, const QRectF& box, const TEchoMarkSpace& space);

// Where the legend stands: in a corner of the plot, the first of top right
// (where it stands by default), top left, bottom right and bottom left that
// covers none of the given markers (the selected peak's), each a point with
// the space's marker radius; the one covering the fewest when none is free.
Qt::Alignment EchoLegendCorner(const QRectF& plot, const QSizeF& legend, const std::vector<QPointF>& keepClear,
                               double pointRadius);
// The legend's box in that corner.
QRectF EchoLegendBox(const QRectF& plot, const QSizeF& legend, Qt::Alignment corner);
