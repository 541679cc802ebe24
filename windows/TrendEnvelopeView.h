#pragma once
// Coarser copies of one trend series for drawing a long time range. Level n
// keeps, of every run of 8^(n+1) points, the smallest and the largest value at
// their own times, so a line drawn from it has the envelope the full line has
// on the screen, while the chart scans a fraction of the points. Points are
// added in time order; the open run of each level is kept up to date.
#include <qcustomplot.h>

#include <vector>

class TTrendEnvelope {
public:
    TTrendEnvelope();

    void Add(double key, double value);
    void Clear();
    // The coarsest copy that still has at least `pointsWanted` points between
    // the keys; null when none has (the full data is to be drawn).
    QSharedPointer<QCPGraphDataContainer> LevelFor(double fromKey, double toKey, int pointsWanted) const;

private:
    struct TLevel {
        int RunLength = 0;
        QSharedPointer<QCPGraphDataContainer> Data;
        int Count = 0;            // points in the open run
        QCPGraphData Min, Max;    // of the open run
        bool HasGap = false;      // the open run holds a missing value
        double LastClosedKey = 0; // the last key of the closed runs
        bool AnyClosed = false;
    };
    static void AddTo(TLevel& level, double key, double value);

    std::vector<TLevel> FLevels;
};
