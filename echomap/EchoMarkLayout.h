#pragma once
// Where the labels of an echo chart's points stand. Each label goes beside
// its point (above it, else below it, centred or ending at it), always inside
// the plot area; among those places it takes the one that covers no other
// label, no labelled point and as little of the drawn lines as it can, and
// otherwise stacks further away from its point. All in pixels, y downwards.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// A drawn line: its points in order.
using TEchoTrace = std::vector<QPointF>;

struct TEchoMark {
    QPointF Point;         // the labelled point
    QSizeF Size;           // the label's box
    bool Priority = false; // placed first (the selected peak)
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

// One box per mark, in the marks' order. A mark whose point lies outside the
// plot (by more than its marker's radius) gets an empty box: no label.
std::vector<QRectF> PlaceEchoMarks(const std::vector<TEchoMark>& marks, const TEchoMarkSpace& space);

// The line that ties a label standing away from its point back to it: from
// the edge of the point's marker to the label's nearest edge. Not shown when
// the label stands within the gap of its point.
struct TEchoLeader {
    bool Shown = false;
    QPointF From, To;
};
TEchoLeader EchoMarkLeader(const QPointF& point, const QRectF& box, const TEchoMarkSpace& space);
