/*
 * Looks up and adjusts the axes and series of a TDiagramChart and moves its settings to and from a
 * settings file. Write puts a chart into sections whose names start with a given base section, and
 * Read takes them back, mostly leaving alone what the file does not hold. WriteChanges merges the
 * difference between two such stored states into a file that may hold other values by then.
 * UpdateFile and ReadFile do the opening, the load test and, for updates, the saving around a
 * callback, so the callback only sees a loaded TIniFile.
 */
#include "windows/DiagramSettings.h"

#include "core/IniFile.h"
#include "core/TextFormat.h"

#include <QFileInfo>

#include <algorithm>

using namespace TColors;

// Stores fixed limits in an order that keeps Minimum below Maximum, provided they start that way.
// From 0..10 to 20..30, the 20 does not fit under 10, so the maximum becomes 30 first and the
// minimum 20 after it. From 20..30 to 0..10 the minimum goes in first. A pair that is no range is
// taken only in part: 5..5 on 0..10 gives 5..10. An automatic limit keeps its old number.
void SetAxisLimitsGuarded(TDiagramAxis& axis, bool autoMinimum, double minimum, bool autoMaximum, double maximum)
{
    const bool minimumFits = !autoMinimum && minimum < axis.Maximum;
    if (minimumFits)
        axis.Minimum = minimum;
    if (!autoMaximum && maximum > axis.Minimum)
        axis.Maximum = maximum;
    // A new range wholly above the old maximum fits only once its maximum is in.
    if (!autoMinimum && !minimumFits && minimum < axis.Maximum)
        axis.Minimum = minimum;
    // The flags are taken even when a limit was refused, so that end is then marked as not
    // automatic with its old number.
    axis.AutomaticMinimum = autoMinimum;
    axis.AutomaticMaximum = autoMaximum;
}

// Replaces only those ends of a given range that the axis fixes: with a fixed minimum of 5 and a
// maximum that is not fixed, 0..80 becomes 5..80.
void TDiagramAxis::ApplyFixedEnds(double& lower, double& upper) const
{
    if (FixedMinimum())
        lower = Minimum;
    if (FixedMaximum())
        upper = Maximum;
}

// The counterpart of ApplyFixedEnds: the range goes only into the ends that are not fixed, so a
// fixed limit is not overwritten.
void TDiagramAxis::TakeAutomaticRange(double lower, double upper)
{
    if (!FixedMinimum())
        Minimum = lower;
    if (!FixedMaximum())
        Maximum = upper;
}

// Carries over the scale settings, not the look. An end that is not fixed in the source leaves the
// target's number as it is. Custom axes are paired by position up to the shorter list: with three
// in the target and two in the source, the third stays unchanged. The bottom axis is not touched.
void KeepAxisScales(TDiagramChart& to, const TDiagramChart& from)
{
    const auto keep = [](TDiagramAxis& a, const TDiagramAxis& b) {
        a.Automatic = b.Automatic;
        a.AutomaticMinimum = b.AutomaticMinimum;
        a.AutomaticMaximum = b.AutomaticMaximum;
        if (b.FixedMinimum())
            a.Minimum = b.Minimum;
        if (b.FixedMaximum())
            a.Maximum = b.Maximum;
    };
    keep(to.LeftAxis, from.LeftAxis);
    keep(to.RightAxis, from.RightAxis);
    for (size_t i = 0; i < to.CustomAxes.size() && i < from.CustomAxes.size(); ++i)
        keep(to.CustomAxes[i], from.CustomAxes[i]);
}

Qt::BrushStyle PatternToBrushStyle(int pattern)
{
    switch (pattern) {
    case dp_Clear: return Qt::NoBrush;
    case dp_Horizontal: return Qt::HorPattern;
    case dp_Vertical: return Qt::VerPattern;
    case dp_FDiagonal: return Qt::FDiagPattern;
    case dp_BDiagonal: return Qt::BDiagPattern;
    case dp_Cross: return Qt::CrossPattern;
    case dp_DiagCross: return Qt::DiagCrossPattern;
    // dp_Solid ends up here, together with numbers that are no known pattern.
    default: return Qt::SolidPattern;
    }
}

TDiagramAxis* TDiagramChart::AxisByID(int id)
{
    // Reuses the const lookup so that the ID rules stand in one place. Casting const away is legal
    // because this object is not const here.
    return const_cast<TDiagramAxis*>(std::as_const(*this).AxisByID(id));
}

const TDiagramAxis* TDiagramChart::AxisByID(int id) const
{
    // The left and right axes have IDs of their own and are tested first; another ID from 0 up is
    // an index into CustomAxes. An ID that matches nothing gives null, which Read and Write skip.
    if (id == kLeftAxisID)
        return &LeftAxis;
    if (id == kRightAxisID)
        return &RightAxis;
    if (id >= 0 && id < static_cast<int>(CustomAxes.size()))
        return &CustomAxes[id];
    return nullptr;
}

TDiagramSeries* TDiagramChart::SeriesAt(int index)
{
    return const_cast<TDiagramSeries*>(std::as_const(*this).SeriesAt(index));
}

const TDiagramSeries* TDiagramChart::SeriesAt(int index) const
{
    // Negative and too large indexes give null, so callers test the pointer and not the index.
    return index >= 0 && index < static_cast<int>(Series.size()) ? &Series[index] : nullptr;
}

TDiagramSeries* TDiagramChart::SeriesByTag(int tag)
{
    // With duplicate tags the first series in list order is returned.
    const auto it = std::find_if(Series.begin(), Series.end(), [tag](const TDiagramSeries& s) { return s.Tag == tag; });
    return it == Series.end() ? nullptr : &*it;
}

std::vector<int> TDiagramChart::EditableAxisIDs() const
{
    std::vector<int> ids;
    if (LeftAxis.Visible)
        ids.push_back(kLeftAxisID);
    if (RightAxis.Visible)
        ids.push_back(kRightAxisID);
    // Custom axes are judged by their title and not by Visible. One titled kNoVisibleAxesTitle is
    // left out but still counts as a position, so the IDs of the axes after it do not shift.
    for (int i = 0; i < static_cast<int>(CustomAxes.size()); ++i)
        if (CustomAxes[i].Title != QLatin1String(kNoVisibleAxesTitle))
            ids.push_back(i);
    return ids;
}

std::vector<int> TDiagramChart::EditableSeriesIndexes() const
{
    std::vector<int> indexes;
    // Collects positions in Series, not tags. A negative tag keeps a series out, as does a cleared
    // ShowInEditor.
    for (int i = 0; i < static_cast<int>(Series.size()); ++i)
        if (Series[i].Tag >= 0 && Series[i].ShowInEditor)
            indexes.push_back(i);
    return indexes;
}

QString AxisCaption(const QString& title)
{
    const qsizetype bracket = title.indexOf(QLatin1Char('['));
    // Cuts the title before the bracket together with the one character in front of it, taken to
    // be a blank: "Speed [km/h]" has the bracket at 6 and gives "Speed". For "[V]" the length
    // would be -1, for which left() returns the whole string, so it is raised to 0 and the caption
    // is empty.
    return bracket < 0 ? title : title.left(std::max<qsizetype>(0, bracket - 1));
}

// Copies only the property group the user changed, so that the other differences between the two
// series survive.
void CopySeriesChange(const TSeriesLook& from, TSeriesLook& to, TSeriesChangedType kind, bool targetPointsShown)
{
    switch (kind) {
    case cSColor: to.Color = from.Color; break;
    case cSWidth: to.Width = from.Width; break;
    case cSMarks: to.MarksOn = from.MarksOn; break;
    case cSPoints:
        // A target that does not show points keeps its own point values.
        if (targetPointsShown) {
            to.PointsOn = from.PointsOn;
            to.PointsSize = from.PointsSize;
        }
        break;
    // A pattern change is not passed on to the other series.
    case cSPattern: break;
    }
}

// ---- settings file ----

namespace {

// Write and Read share these names, so a key is spelled alike both ways. They are the file format:
// after a rename, the values in existing files would count as missing.
const QString kTitleName = QStringLiteral("Title_Name");
const QString kTitleVisible = QStringLiteral("Title_Visible");
const QString kTitleColor = QStringLiteral("Title_Color");
const QString kBackgroundColor = QStringLiteral("Background_Color");
const QString kBackgroundGradientOn = QStringLiteral("Background_GradientOn");
const QString kBackgroundStart = QStringLiteral("Background_Start_Color");
const QString kBackgroundEnd = QStringLiteral("Background_End_Color");
const QString kBackgroundMiddle = QStringLiteral("Background_Middle_Color");
// The spelling of this key and of Legends_Transparant belongs to the format as well and has to
// stay.
const QString kBackgroundSubVisible = QStringLiteral("Background_Sub_Visble");
const QString kBackgroundSubColor = QStringLiteral("Background_Sub_Color");
const QString kLegendsVisible = QStringLiteral("Legends_Visible");
const QString kLegendsTransparent = QStringLiteral("Legends_Transparant");
const QString kLegendsStart = QStringLiteral("Legends_Start_Color");
const QString kLegendsEnd = QStringLiteral("Legends_End_Color");
const QString kLegendsMiddle = QStringLiteral("Legends_Middle_Color");
const QString kAxisColor = QStringLiteral("Axis_Color");
const QString kAxisLabelFontColor = QStringLiteral("Axis_LabelFontColor");
const QString kAxisAutomatic = QStringLiteral("Axis_Automatic");
const QString kAxisAutoMinimum = QStringLiteral("Axis_AutomaticMinimum");
const QString kAxisMinimum = QStringLiteral("Axis_Minimum");
const QString kAxisAutoMaximum = QStringLiteral("Axis_AutomaticMaximum");
const QString kAxisMaximum = QStringLiteral("Axis_Maximum");
const QString kAxisInverted = QStringLiteral("Axis_ScalesInverted");
const QString kSeriesMarks = QStringLiteral("Series_Marks_Visible");
const QString kSeriesColor = QStringLiteral("Series_Color");
const QString kSeriesWidth = QStringLiteral("Series_Width");
const QString kSeriesPatternColor = QStringLiteral("Series_Pattern_Color");
const QString kSeriesPatternType = QStringLiteral("Series_Pattern_Type");
const QString kSeriesPatternTransparency = QStringLiteral("Series_Pattern_Transparency");
const QString kSeriesPointVisible = QStringLiteral("Series_Point_Visible");
const QString kSeriesPointSize = QStringLiteral("Series_Point_Size");
const QString kSelectedItemColor = QStringLiteral("Selected_Item_Color");

// An empty optional leaves the target alone; this is how a key missing from the file keeps the
// chart's current setting.
template <class T>
void Take(const std::optional<T>& value, T& target)
{
    if (value)
        target = *value;
}

// Values the editor's controls could not hold come back to their range.
void TakeClamped(const std::optional<int>& value, int& target, int low, int high)
{
    if (value)
        target = std::clamp(*value, low, high);
}

} // namespace

// Custom axis numbers are padded to two digits: section "Chart" with ID 3 gives "Chart.Axis_03".
QString TDiagramSettingsIni::AxisSection(const QString& section, int axisID)
{
    if (axisID == kLeftAxisID)
        return section + QStringLiteral(".Left_Axis");
    if (axisID == kRightAxisID)
        return section + QStringLiteral(".Right_Axis");
    return section + QStringLiteral(".Axis_%1").arg(axisID, 2, 10, QLatin1Char('0'));
}

QString TDiagramSettingsIni::SeriesSection(const QString& section, int seriesIndex)
{
    // Built from the position in the chart, not from the tag, so reordering the series would match
    // stored settings to other series. Index 12 gives ".Series_12".
    return section + QStringLiteral(".Series_%1").arg(seriesIndex, 2, 10, QLatin1Char('0'));
}

QString TDiagramSettingsIni::BottomAxisSection(const QString& section)
{
    return section + QStringLiteral(".Bottom_Axis");
}

QString TDiagramSettingsIni::SelectedItemSection(const QString& section)
{
    return section + QStringLiteral(".SelectedItemProperties");
}

// Keeps a missing key apart from a stored value. A missing one gives nullopt, so Take changes
// nothing; the fallback is used only in reading a key that is there.
std::optional<bool> TDiagramSettingsIni::Bool(const TIniFile& ini, const QString& section, const QString& key, bool fallback)
{
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    return ini.ReadBool(section, key, fallback);
}

std::optional<int> TDiagramSettingsIni::Integer(const TIniFile& ini, const QString& section, const QString& key, int fallback)
{
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    return ini.ReadInteger(section, key, fallback);
}

std::optional<TColor> TDiagramSettingsIni::Color(const TIniFile& ini, const QString& section, const QString& key,
                                                 TColor fallback)
{
    // Colours are stored as integers, so the fallback is converted to that form too before
    // FromIniValue turns the result back.
    const std::optional<int> v = Integer(ini, section, key, TColorTable::ToIniValue(fallback));
    if (!v)
        return std::nullopt;
    return TColorTable::FromIniValue(*v);
}

// A missing key gives nullopt, but a key whose text is not a number gives the fallback.
std::optional<double> TDiagramSettingsIni::Float(const TIniFile& ini, const QString& section, const QString& key,
                                                 double fallback)
{
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    // ',' as the second separator: files written under a comma locale still read.
    double v = 0;
    return TryTextToFloat(ini.ReadString(section, key, QString()), v, QLatin1Char(',')) ? v : fallback;
}

void TDiagramSettingsIni::WriteColor(TIniFile& ini, const QString& section, const QString& key, TColor color)
{
    ini.WriteInteger(section, key, TColorTable::ToIniValue(color));
}

bool TDiagramSettingsIni::HasSelectedItemColor(const TIniFile& ini, const QString& section)
{
    return ini.ValueExists(SelectedItemSection(section), kSelectedItemColor);
}

// Stores only the axes and series the caller lists; an ID or index the chart does not have is
// skipped. Sections of axes and series that are not listed stay in the file as they are.
void TDiagramSettingsIni::Write(TIniFile& ini, const QString& s, const TDiagramChart& chart,
                                const std::vector<int>& axisIDs, const std::vector<int>& seriesIndexes,
                                bool selectedItemOn, TColor selectedItemColor)
{
    ini.WriteString(s, kTitleName, chart.TitleText);
    ini.WriteBool(s, kTitleVisible, chart.TitleVisible);
    WriteColor(ini, s, kTitleColor, chart.TitleFontColor);
    WriteColor(ini, s, kBackgroundColor, chart.Color);
    ini.WriteBool(s, kBackgroundGradientOn, chart.GradientVisible);
    WriteColor(ini, s, kBackgroundStart, chart.GradientStartColor);
    WriteColor(ini, s, kBackgroundEnd, chart.GradientEndColor);
    WriteColor(ini, s, kBackgroundMiddle, chart.GradientMidColor);
    ini.WriteBool(s, kBackgroundSubVisible, chart.SubGradientVisible);
    WriteColor(ini, s, kBackgroundSubColor, chart.SubGradientStartColor);
    ini.WriteBool(s, kLegendsVisible, chart.LegendVisible);
    ini.WriteBool(s, kLegendsTransparent, chart.LegendTransparent);
    WriteColor(ini, s, kLegendsStart, chart.LegendStartColor);
    WriteColor(ini, s, kLegendsEnd, chart.LegendEndColor);
    WriteColor(ini, s, kLegendsMiddle, chart.LegendMidColor);
    WriteColor(ini, BottomAxisSection(s), kAxisColor, chart.BottomAxis.TitleFontColor);

    for (const int id : axisIDs) {
        const TDiagramAxis* axis = chart.AxisByID(id);
        if (!axis)
            continue;
        const QString a = AxisSection(s, id);
        WriteColor(ini, a, kAxisColor, axis->TitleFontColor);
        WriteColor(ini, a, kAxisLabelFontColor, axis->LabelFontColor);
        ini.WriteBool(a, kAxisAutomatic, axis->Automatic);
        ini.WriteBool(a, kAxisAutoMinimum, axis->AutomaticMinimum);
        // The number of an automatic limit is removed, so that a fixed value from an earlier write
        // does not linger beside the flag.
        if (axis->AutomaticMinimum)
            ini.DeleteKey(a, kAxisMinimum);
        else
            ini.WriteFloat(a, kAxisMinimum, axis->Minimum);
        ini.WriteBool(a, kAxisAutoMaximum, axis->AutomaticMaximum);
        if (axis->AutomaticMaximum)
            ini.DeleteKey(a, kAxisMaximum);
        else
            ini.WriteFloat(a, kAxisMaximum, axis->Maximum);
    }

    for (const int index : seriesIndexes) {
        const TDiagramSeries* series = chart.SeriesAt(index);
        if (!series)
            continue;
        const QString r = SeriesSection(s, index);
        ini.WriteBool(r, kSeriesMarks, series->MarksVisible);
        WriteColor(ini, r, kSeriesColor, series->Color);
        ini.WriteInteger(r, kSeriesWidth, series->Width);
        // Pattern keys are written only for shapes and point keys only for lines; Read makes the
        // same split.
        if (series->Kind == dsk_Shape) {
            WriteColor(ini, r, kSeriesPatternColor, series->BrushColor);
            ini.WriteInteger(r, kSeriesPatternType, series->BrushStyle);
            ini.WriteInteger(r, kSeriesPatternTransparency, series->Transparency);
        }
        if (series->Kind == dsk_Line) {
            ini.WriteBool(r, kSeriesPointVisible, series->PointerVisible);
            ini.WriteInteger(r, kSeriesPointSize, series->PointerSize);
        }
    }

    // When this is off, a colour already in the file is left there, not deleted.
    if (selectedItemOn)
        WriteColor(ini, SelectedItemSection(s), kSelectedItemColor, selectedItemColor);
}

// Changes the chart in place. The constants passed below are fallbacks for keys that exist; a
// missing key mostly leaves the present value through Take.
void TDiagramSettingsIni::Read(const TIniFile& ini, const QString& s, TDiagramChart& chart,
                               const std::vector<int>& axisIDs, const std::vector<int>& seriesIndexes,
                               TColor& selectedItemColor)
{
    // A stored empty title counts as a value and clears the present one.
    if (ini.ValueExists(s, kTitleName))
        chart.TitleText = ini.ReadString(s, kTitleName, QString());
    Take(Bool(ini, s, kTitleVisible, true), chart.TitleVisible);
    Take(Color(ini, s, kTitleColor, clBtnText), chart.TitleFontColor);
    Take(Color(ini, s, kBackgroundColor, clWhite), chart.Color);
    Take(Bool(ini, s, kBackgroundGradientOn, true), chart.GradientVisible);
    Take(Color(ini, s, kBackgroundStart, clWindow), chart.GradientStartColor);
    Take(Color(ini, s, kBackgroundEnd, clWindow), chart.GradientEndColor);
    Take(Color(ini, s, kBackgroundMiddle, clWindow), chart.GradientMidColor);
    Take(Bool(ini, s, kBackgroundSubVisible, true), chart.SubGradientVisible);
    Take(Color(ini, s, kBackgroundSubColor, clWindow), chart.SubGradientStartColor);
    Take(Bool(ini, s, kLegendsVisible, true), chart.LegendVisible);
    Take(Bool(ini, s, kLegendsTransparent, true), chart.LegendTransparent);
    Take(Color(ini, s, kLegendsStart, clWindow), chart.LegendStartColor);
    Take(Color(ini, s, kLegendsEnd, clWindow), chart.LegendEndColor);
    Take(Color(ini, s, kLegendsMiddle, clWindow), chart.LegendMidColor);
    Take(Color(ini, BottomAxisSection(s), kAxisColor, clBtnText), chart.BottomAxis.TitleFontColor);

    for (const int id : axisIDs) {
        TDiagramAxis* axis = chart.AxisByID(id);
        const QString a = AxisSection(s, id);
        // An axis the file does not know keeps its look.
        if (!axis || !ini.SectionExists(a))
            continue;
        Take(Color(ini, a, kAxisLabelFontColor, clWindowText), axis->LabelFontColor);
        // The editor gives the axis line the title's colour when the user picks
        // one; the file keeps one for both.
        if (const auto color = Color(ini, a, kAxisColor, clBtnText); color && *color != axis->TitleFontColor)
            axis->TitleFontColor = axis->LinePenColor = *color;
        Take(Bool(ini, a, kAxisAutomatic, true), axis->Automatic);
        // Inside a section that exists, a missing flag counts as not automatic and a missing limit
        // as 0; both then go through the guard. On an axis at 0..10 with none of these keys, the
        // minimum becomes 0 and the maximum stays 10, because 0 is not above 0.
        const bool autoMinimum = Bool(ini, a, kAxisAutoMinimum, true).value_or(false);
        const bool autoMaximum = Bool(ini, a, kAxisAutoMaximum, true).value_or(false);
        const double minimum = Float(ini, a, kAxisMinimum, 0).value_or(0);
        const double maximum = Float(ini, a, kAxisMaximum, 0).value_or(0);
        SetAxisLimitsGuarded(*axis, autoMinimum, minimum, autoMaximum, maximum);
        // Has to follow SetAxisLimitsGuarded, which sets both flags from their own keys: an
        // automatic axis makes both ends automatic whatever those keys say.
        if (axis->Automatic) {
            axis->AutomaticMinimum = true;
            axis->AutomaticMaximum = true;
        }
        Take(Bool(ini, a, kAxisInverted, false), axis->Inverted);
    }

    for (const int index : seriesIndexes) {
        TDiagramSeries* series = chart.SeriesAt(index);
        if (!series)
            continue;
        const QString r = SeriesSection(s, index);
        Take(Bool(ini, r, kSeriesMarks, true), series->MarksVisible);
        Take(Color(ini, r, kSeriesColor, clRed), series->Color);
        // The same range as the editor's width control: a stored 40 comes in as 15.
        TakeClamped(Integer(ini, r, kSeriesWidth, 1), series->Width, 1, 15);
        if (series->Kind == dsk_Shape) {
            Take(Color(ini, r, kSeriesPatternColor, clBlue), series->BrushColor);
            // A missing key keeps the series' own pattern. A number that is no known pattern
            // becomes solid and is not clamped, since the nearest number would just be some other
            // pattern.
            const int pattern = Integer(ini, r, kSeriesPatternType, dp_Solid).value_or(series->BrushStyle);
            series->BrushStyle = pattern >= 0 && pattern < kDiagramPatternCount ? pattern : dp_Solid;
            TakeClamped(Integer(ini, r, kSeriesPatternTransparency, 100), series->Transparency, 0, 100);
        }
        if (series->Kind == dsk_Line) {
            Take(Bool(ini, r, kSeriesPointVisible, false), series->PointerVisible);
            TakeClamped(Integer(ini, r, kSeriesPointSize, 4), series->PointerSize, 4, 25);
        }
    }

    Take(Color(ini, SelectedItemSection(s), kSelectedItemColor, clRed), selectedItemColor);
}

// Merges by comparing two states: only what differs between before and after is written, so a
// value changed in the file by someone else survives. If the width is 1 in both and 3 in the file,
// the 3 stays; if after has 2, the file gets 2. The scale keys of an axis are decided together.
// Sections that after does not hold are not visited.
void TDiagramSettingsIni::WriteChanges(TIniFile& ini, const TIniFile& before, const TIniFile& after)
{
    const QStringList scaleKeys { kAxisAutomatic, kAxisAutoMinimum, kAxisMinimum, kAxisAutoMaximum, kAxisMaximum };
    const auto differs = [&](const QString& section, const QString& key) {
        // Presence is compared first, because a missing key reads as an empty string and would
        // otherwise equal a stored empty value.
        return before.ValueExists(section, key) != after.ValueExists(section, key)
            || before.ReadString(section, key, QString()) != after.ReadString(section, key, QString());
    };
    // Absence is carried over too: a key that after lacks is deleted from the file.
    const auto put = [&](const QString& section, const QString& key) {
        if (after.ValueExists(section, key))
            ini.WriteString(section, key, after.ReadString(section, key, QString()));
        else
            ini.DeleteKey(section, key);
    };
    for (const QString& section : after.ReadSections()) {
        const QStringList keys = after.ReadSection(section);
        // Sections with an Axis_Automatic key count as scaled. The bottom axis, for which Write
        // stores just a colour, is merged key by key.
        const bool scaled = keys.contains(kAxisAutomatic, Qt::CaseInsensitive);
        bool scaleChanged = false;
        for (const QString& key : keys) {
            if (scaled && scaleKeys.contains(key, Qt::CaseInsensitive)) {
                // Only noted here; the scale keys are written after the loop, once it is known
                // whether one of them changed.
                scaleChanged = scaleChanged || differs(section, key);
                continue;
            }
            // A key the file lacks gets this window's value: nobody's choice is lost by it.
            if (differs(section, key) || !ini.ValueExists(section, key))
                put(section, key);
        }
        // The five scale keys describe one range and are written as a set. If only a changed
        // minimum of 20 went into a file where the maximum had meanwhile become 10, the two would
        // not form a range. Keys absent from after, such as the number of an automatic limit, are
        // deleted in the same step.
        if (scaled && (scaleChanged || !ini.ValueExists(section, kAxisAutomatic)))
            for (const QString& key : scaleKeys)
                put(section, key);
    }
}

// Loads the file, lets the callback change it and saves it if something was modified. True means
// that the callback returned true and that a needed save succeeded. An empty file name returns
// false without setting why, so callers cannot rely on a text for every failure.
bool TDiagramSettingsIni::UpdateFile(const QString& fileName, const std::function<bool(TIniFile&)>& write, QString* why)
{
    if (fileName.isEmpty())
        return false;
    TIniFile ini(fileName);
    // A settings file we could not read is never overwritten with a part of it.
    if (!ini.LoadOk()) {
        if (why)
            *why = ini.ErrorString();
        return false;
    }
    // The callback's answer is only passed on; changes it made are saved even if it returns false,
    // and why is then not set.
    const bool ok = write(ini);
    // Unchanged values leave the file untouched.
    if (ini.Modified() && !ini.UpdateFile()) {
        if (why)
            *why = ini.ErrorString();
        return false;
    }
    return ok;
}

// Returns false without calling the callback when the name is empty, the file does not exist or it
// cannot be loaded; otherwise the callback decides the result.
bool TDiagramSettingsIni::ReadFile(const QString& fileName, const std::function<bool(const TIniFile&)>& read)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    const TIniFile ini(fileName);
    return ini.LoadOk() && read(ini);
}
