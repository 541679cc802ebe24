#include "windows/TrendSamples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}

int TTrendSamples::AddSeries()
{
    FValues.emplace_back(FTimes.size(), kNone);
    FPointCounts.push_back(0);
    return SeriesCount() - 1;
}

bool TTrendSamples::AddPoint(int series, TDateTime x, double y)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    auto& column = FValues[static_cast<size_t>(series)];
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
    if (!std::isnan(y))
        ++FPointCounts[static_cast<size_t>(series)];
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
    FTimes.clear();
    for (auto& c : FValues)
        c.clear();
    for (int& n : FPointCounts)
        n = 0;
    FNewSamplePending = false;
}

void TTrendSamples::Reserve(int samples)
{
    FTimes.reserve(static_cast<size_t>(samples));
    for (auto& c : FValues)
        c.reserve(static_cast<size_t>(samples));
}
