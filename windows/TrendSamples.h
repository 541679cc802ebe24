#pragma once
// The samples of a trend: one time stamp per sample and, per series, the value
// taken in that sample or none. The chart draws from it and the archive writes
// its records from it by sample index, so two samples with equal time stamps
// still keep their own values.
#include "core/DelphiTypes.h"

#include <vector>

class TTrendSamples {
public:
    int SeriesCount() const { return static_cast<int>(FValues.size()); }
    // Returns the new series' index; earlier samples have no value in it.
    int AddSeries();
    int SampleCount() const { return static_cast<int>(FTimes.size()); }

    // The next point starts a new sample (the sampler took a new time stamp).
    void MarkNewSample() { FNewSamplePending = true; }
    // Adds a point: it joins the newest sample when that has time stamp x and no
    // value of this series yet and no new sample was marked; otherwise it starts
    // a new sample at x. False for a series that does not exist.
    bool AddPoint(int series, TDateTime x, double y);

    TDateTime Time(int sample) const { return FTimes[static_cast<size_t>(sample)]; }
    // False when the series took no value (or a NaN) in that sample.
    bool HasValue(int series, int sample) const;
    double Value(int series, int sample) const;
    bool IsSeriesEmpty(int series) const;
    // Smallest and largest value the series took, NaNs left out; false when it
    // took none. Kept as points arrive, so the chart need not scan the day.
    bool ValueRange(int series, double& smallest, double& largest) const;
    // Smallest and largest time stamp; false without samples.
    bool TimeRange(TDateTime& smallest, TDateTime& largest) const;

    void Clear();

private:
    std::vector<TDateTime> FTimes;
    std::vector<std::vector<double>> FValues; // [series][sample], NaN = none
    std::vector<int> FPointCounts;            // points per series
    std::vector<double> FSmallestValues;      // per series, valid when it has points
    std::vector<double> FLargestValues;
    TDateTime FSmallest = 0;
    TDateTime FLargest = 0;
    bool FNewSamplePending = false;
};
