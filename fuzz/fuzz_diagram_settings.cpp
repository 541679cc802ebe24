// Any bytes as the chart-look sections of the settings file, read by the
// diagram settings' typed reads into a trend chart: every axis keeps a finite
// range with its minimum below its maximum, widths, sizes, patterns and
// transparency stay in their ranges, and the look read is written and read
// back the same.
#include "core/IniFile.h"
#include "windows/DiagramSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("TrendDiagram");

TDiagramChart TrendChart()
{
    TDiagramChart chart;
    for (TDiagramAxis* a : { &chart.LeftAxis, &chart.RightAxis }) {
        a->Minimum = 0;
        a->Maximum = 100;
    }
    chart.CustomAxes.resize(2);
    chart.CustomAxes[1].Minimum = -5;
    chart.CustomAxes[1].Maximum = 5;
    chart.Series.resize(4);
    chart.Series[1].Kind = dsk_Bar;
    chart.Series[2].Kind = dsk_Shape;
    chart.Series[3].Kind = dsk_Point;
    return chart;
}

void CheckLimits(const TDiagramChart& chart, const TDiagramChart& before)
{
    const TDiagramAxis* axes[] = { &chart.LeftAxis, &chart.RightAxis, &chart.CustomAxes[0], &chart.CustomAxes[1] };
    const TDiagramAxis* old[] = { &before.LeftAxis, &before.RightAxis, &before.CustomAxes[0], &before.CustomAxes[1] };
    for (size_t i = 0; i < std::size(axes); ++i) {
        const TDiagramAxis& a = *axes[i];
        if (!std::isfinite(a.Minimum) || !std::isfinite(a.Maximum))
            std::abort();
        // A range that was sound stays sound.
        if (old[i]->Minimum < old[i]->Maximum && !(a.Minimum < a.Maximum))
            std::abort();
    }
    for (const TDiagramSeries& s : chart.Series)
        if (s.Width < 1 || s.Width > 15 || s.PointerSize < 4 || s.PointerSize > 25 || s.Transparency < 0
            || s.Transparency > 100 || s.BrushStyle < 0 || s.BrushStyle >= kDiagramPatternCount)
            std::abort();
}

TDiagramChart WrittenAndReadBack(const TDiagramChart& chart, const TDiagramChart& before, const std::vector<int>& axisIDs,
                                 const std::vector<int>& seriesIndexes, TColor& selected)
{
    TIniFile written;
    TDiagramSettingsIni::Write(written, kSection, chart, axisIDs, seriesIndexes, true, selected);
    TIniFile again;
    again.SetText(written.Text());
    TDiagramChart back = before;
    TColor selectedBack = TColors::clBlack;
    TDiagramSettingsIni::Read(again, kSection, back, axisIDs, seriesIndexes, selectedBack);
    if (selectedBack != selected)
        std::abort();
    return back;
}

// What a file keeps differently: limits to 15 digits, and one colour for an
// axis's title and line.
TDiagramChart WithUnkeptOf(TDiagramChart chart, const TDiagramChart& from)
{
    auto take = [](TDiagramAxis& a, const TDiagramAxis& f) {
        a.Minimum = f.Minimum;
        a.Maximum = f.Maximum;
        a.LinePenColor = f.LinePenColor;
    };
    take(chart.LeftAxis, from.LeftAxis);
    take(chart.RightAxis, from.RightAxis);
    for (size_t i = 0; i < chart.CustomAxes.size() && i < from.CustomAxes.size(); ++i)
        take(chart.CustomAxes[i], from.CustomAxes[i]);
    return chart;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIniFile ini;
    ini.SetText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The typed reads of every key present: numbers are finite or the fallback.
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section)) {
            const std::optional<double> f = TDiagramSettingsIni::Float(ini, section, key, 0.5);
            if (!f || !std::isfinite(*f))
                std::abort();
            TDiagramSettingsIni::Bool(ini, section, key, true);
            TDiagramSettingsIni::Integer(ini, section, key, 7);
            TDiagramSettingsIni::Color(ini, section, key, TColors::clRed);
        }

    const std::vector<int> axisIDs { kLeftAxisID, kRightAxisID, 0, 1 };
    const std::vector<int> seriesIndexes { 0, 1, 2, 3 };
    const TDiagramChart before = TrendChart();
    TDiagramChart chart = before;
    TColor selected = TColors::clRed;
    TDiagramSettingsIni::Read(ini, kSection, chart, axisIDs, seriesIndexes, selected);
    CheckLimits(chart, before);

    // The look read is the look the next start reads, but for what the file
    // keeps differently (limits, line colours), which moves once and then no more.
    const TDiagramChart back = WrittenAndReadBack(chart, before, axisIDs, seriesIndexes, selected);
    if (!(WithUnkeptOf(back, chart) == chart))
        std::abort();
    if (!(WrittenAndReadBack(back, before, axisIDs, seriesIndexes, selected) == back))
        std::abort();
    return 0;
}
