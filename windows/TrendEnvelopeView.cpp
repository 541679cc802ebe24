/*
 * Thins a series into four levels as it arrives, each point being added to every level. A level
 * gathers a run of points, tracks its extremes and rewrites the run's few entries at the end of
 * its container until the run is full. LevelFor then picks a level for the visible keys. Keys must
 * arrive in ascending order, because the open run is found again by its key alone.
 */
#include "windows/TrendEnvelopeView.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kTrendEnvelopeLevels = 4; // runs of 8, 64, 512 and 4096 points
constexpr int kTrendEnvelopeFactor = 8;
} // namespace

TTrendEnvelope::TTrendEnvelope()
{
    int run = 1;
    for (int i = 0; i < kTrendEnvelopeLevels; ++i) {
        run *= kTrendEnvelopeFactor;
        TLevel level;
        level.RunLength = run;
        level.Data = QSharedPointer<QCPGraphDataContainer>::create();
        FLevels.push_back(level);
    }
}

void TTrendEnvelope::Clear()
{
    for (TLevel& level : FLevels) {
        // Emptied in place, so a pointer handed out by LevelFor sees the change.
        level.Data->clear();
        level.Count = 0;
        level.HasGap = false;
        level.AnyClosed = false;
    }
}

void TTrendEnvelope::Add(double key, double value)
{
    for (TLevel& level : FLevels)
        AddTo(level, key, value);
}

void TTrendEnvelope::AddTo(TLevel& level, double key, double value)
{
    const bool missing = std::isnan(value);
    if (level.Count == 0) {
        level.Min = level.Max = QCPGraphData(key, value);
        level.HasGap = missing;
    } else if (missing) {
        level.HasGap = true;
    } else if (std::isnan(level.Min.value)) {
        // The run began with missing values; comparisons with NaN are false, so without this its
        // extremes would never be set.
        level.Min = level.Max = QCPGraphData(key, value);
    } else {
        if (value < level.Min.value)
            level.Min = QCPGraphData(key, value);
        if (value > level.Max.value)
            level.Max = QCPGraphData(key, value);
    }
    ++level.Count;

    // The open run's points are replaced by its new extremes, in time order.
    if (level.AnyClosed)
        level.Data->removeAfter(level.LastClosedKey);
    else
        level.Data->clear();
    // Values 3, 9, 1 store 9 and then 1.
    const QCPGraphData& first = level.Min.key <= level.Max.key ? level.Min : level.Max;
    const QCPGraphData& second = level.Min.key <= level.Max.key ? level.Max : level.Min;
    level.Data->add(first);
    if (second.key != first.key)
        level.Data->add(second);
    // A missing value in the run breaks the line after it, as it does in the full data.
    if (level.HasGap)
        level.Data->add(QCPGraphData(second.key + std::numeric_limits<double>::epsilon() * std::abs(second.key),
                                     std::numeric_limits<double>::quiet_NaN()));

    if (level.Count == level.RunLength) {
        // Read from the container's end, so a gap marker counts as closed and survives the next
        // removeAfter.
        level.LastClosedKey = (level.Data->constEnd() - 1)->key;
        level.AnyClosed = true;
        level.Count = 0;
    }
}

QSharedPointer<QCPGraphDataContainer> TTrendEnvelope::LevelFor(double fromKey, double toKey, int pointsWanted) const
{
    if (pointsWanted <= 0)
        return {};
    for (auto it = FLevels.rbegin(); it != FLevels.rend(); ++it) {
        // Of 100000 points the 512 level holds about 390 and the 64 level about 3100, so 1000
        // wanted picks the latter.
        const QCPGraphDataContainer& data = *it->Data;
        if (data.findEnd(toKey, false) - data.findBegin(fromKey, false) >= pointsWanted)
            return it->Data;
    }
    return {};
}
