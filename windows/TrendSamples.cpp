/*
 * Stores the series as a table with one shared list of times and one column of values per series,
 * NaN marking an empty place. Columns stay as long as FTimes, which lets a sample index address
 * them all. AddPoint fills the last row or opens a new one, and updates counts and ranges so that
 * queries need no scan.
 */
#include "windows/TrendSamples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}

int TTrendSamples::AddSeries()
{
    // A late series gets empty places for the existing samples, keeping its column as long as the
    // others.
    FValues.emplace_back(FTimes.size(), kNone);
    FPointCounts.push_back(0);
    FSmallestValues.push_back(kNone);
    FLargestValues.push_back(kNone);
    return SeriesCount() - 1;
}

bool TTrendSamples::AddPoint(int series, TDateTime x, double y)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    auto& column = FValues[static_cast<size_t>(series)];
    // Points of different series at the same time share a row; a second point of one series at
    // that time opens another. Only the last row is considered.
    const bool joins = !FNewSamplePending && !FTimes.empty() && FTimes.back() == x && std::isnan(column.back());
    if (!joins) {
        // A clock set back must not break the range, so it is not taken from the ends.
        FSmallest = FTimes.empty() ? x : std::min(FSmallest, x);
        FLargest = FTimes.empty() ? x : std::max(FLargest, x);
        FTimes.push_back(x);
        for (auto& c : FValues)
            c.push_back(kNone);
        FNewSamplePending = false;
    }
    column.back() = y;
    if (!std::isnan(y)) {
        // A point only ever fills an empty place, so the running range never has to shrink.
        const auto s = static_cast<size_t>(series);
        // The first value must replace the NaN, because std::min and std::max would keep it.
        const bool first = FPointCounts[s]++ == 0;
        FSmallestValues[s] = first ? y : std::min(FSmallestValues[s], y);
        FLargestValues[s] = first ? y : std::max(FLargestValues[s], y);
    }
    return true;
}

bool TTrendSamples::HasValue(int series, int sample) const
{
    if (series < 0 || series >= SeriesCount() || sample < 0 || sample >= SampleCount())
        return false;
    return !std::isnan(FValues[static_cast<size_t>(series)][static_cast<size_t>(sample)]);
}

double TTrendSamples::Value(int series, int sample) const
{
    if (series < 0 || series >= SeriesCount() || sample < 0 || sample >= SampleCount())
        return kNone;
    return FValues[static_cast<size_t>(series)][static_cast<size_t>(sample)];
}

bool TTrendSamples::IsSeriesEmpty(int series) const
{
    return series < 0 || series >= SeriesCount() || FPointCounts[static_cast<size_t>(series)] == 0;
}

bool TTrendSamples::ValueRange(int series, double& smallest, double& largest) const
{
    // Also true for an invalid index, so the reads below stay in bounds.
    if (IsSeriesEmpty(series))
        return false;
    smallest = FSmallestValues[static_cast<size_t>(series)];
    largest = FLargestValues[static_cast<size_t>(series)];
    return true;
}

bool TTrendSamples::TimeRange(TDateTime& smallest, TDateTime& largest) const
{
    if (FTimes.empty())
        return false;
    smallest = FSmallest;
    largest = FLargest;
    return true;
}

void TTrendSamples::Clear()
{
    // The series themselves remain. FSmallest and FLargest go stale, but are not read until the
    // next point sets them anew.
    FTimes.clear();
    for (auto& c : FValues)
        c.clear();
    for (int& n : FPointCounts)
        n = 0;
    std::fill(FSmallestValues.begin(), FSmallestValues.end(), kNone);
    std::fill(FLargestValues.begin(), FLargestValues.end(), kNone);
    FNewSamplePending = false;
}
