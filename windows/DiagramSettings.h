#pragma once
// The look of one chart as its window keeps it: title, background, legend, the
// axes and the series. The diagram settings editor edits this record, the chart
// window draws from it, and the settings file keeps it in one section with
// sub-sections per axis and series.
#include "windows/TColorTable.h"

#include <Qt>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TIniFile;

// Axis identifiers of the editor: the two side axes by number, custom axes by index.
constexpr int kLeftAxisID = 101;
constexpr int kRightAxisID = 102;
// Custom axes with this title are never edited.
inline constexpr const char* kNoVisibleAxesTitle = "NO_VISIBLE_AXES";
// The echo windows' selected-echo series carries this tag.
constexpr int kSelectedEchoSeriesTag = -100;

struct TDiagramChart;

struct TDiagramAxis {
    QString Title;
    bool Visible = true;
    TColor TitleFontColor = TColors::clBtnText;
    TColor LabelFontColor = TColors::clWindowText;
    TColor LinePenColor = TColors::clBlack;
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    bool Inverted = false;
    double Minimum = 0;
    double Maximum = 0;
    bool OtherSide = false; // custom axes: drawn on the right

    bool operator==(const TDiagramAxis&) const = default;

    // An end is fixed while neither "Automatic" nor its own "Auto" is on; it
    // then stays at its limit whatever the data do.
    bool FixedMinimum() const { return !Automatic && !AutomaticMinimum; }
    bool FixedMaximum() const { return !Automatic && !AutomaticMaximum; }
    // The range the axis shows for the data's range `lower`..`upper`.
    void ApplyFixedEnds(double& lower, double& upper) const;
    // Keeps the range the axis shows now in the limits of its automatic ends,
    // so the settings dialog offers it when the user turns "Automatic" off.
    void TakeAutomaticRange(double lower, double upper);
};

// Carries the scale settings (the automatic flags and the fixed limits) of
// every axis both records have from `from` into `to`: a record rebuilt from
// the chart keeps what the user set.
void KeepAxisScales(TDiagramChart& to, const TDiagramChart& from);

// Sets fixed limits only where they keep minimum below maximum: a minimum is
// taken when it is below the axis's current maximum, then a maximum when it is
// above the (possibly new) minimum; the two automatic flags follow as given.
void SetAxisLimitsGuarded(TDiagramAxis& axis, bool autoMinimum, double minimum, bool autoMaximum, double maximum);

enum TDiagramSeriesKind { dsk_Line, dsk_Bar, dsk_Point, dsk_Shape };

// Fill patterns of the editor, in its list order.
enum TDiagramPattern { dp_Solid, dp_Clear, dp_Horizontal, dp_Vertical, dp_FDiagonal, dp_BDiagonal, dp_Cross, dp_DiagCross };
constexpr int kDiagramPatternCount = 8;
Qt::BrushStyle PatternToBrushStyle(int pattern); // out of range: solid

struct TDiagramSeries {
    QString Title;
    int Tag = 0;
    bool ShowInEditor = true;
    TDiagramSeriesKind Kind = dsk_Line;
    TColor Color = TColors::clRed;
    int Width = 1;
    bool MarksVisible = false;
    bool PointerVisible = false; // line series
    int PointerSize = 4;
    TColor BrushColor = TColors::clBlue; // shape series
    int BrushStyle = dp_Solid;
    int Transparency = 0; // percent, 100 = invisible

    bool operator==(const TDiagramSeries&) const = default;
};

struct TDiagramChart {
    QString TitleText;
    bool TitleVisible = true;
    TColor TitleFontColor = TColors::clBtnText;
    TColor Color = TColors::clWhite;
    bool GradientVisible = false;
    TColor GradientStartColor = TColors::clWindow;
    TColor GradientMidColor = TColors::clNone;
    TColor GradientEndColor = TColors::clWindow;
    bool SubGradientVisible = false;
    TColor SubGradientStartColor = TColors::clWindow;
    bool LegendVisible = true;
    bool LegendTransparent = false;
    TColor LegendStartColor = TColors::clWindow;
    TColor LegendMidColor = TColors::clNone;
    TColor LegendEndColor = TColors::clWindow;
    TDiagramAxis BottomAxis;
    TDiagramAxis LeftAxis;
    TDiagramAxis RightAxis;
    std::vector<TDiagramAxis> CustomAxes;
    std::vector<TDiagramSeries> Series;

    bool operator==(const TDiagramChart&) const = default;

    // kLeftAxisID, kRightAxisID or a custom axis index; null for any other.
    TDiagramAxis* AxisByID(int id);
    const TDiagramAxis* AxisByID(int id) const;
    TDiagramSeries* SeriesAt(int index);
    const TDiagramSeries* SeriesAt(int index) const;
    // First series with this tag, or null.
    TDiagramSeries* SeriesByTag(int tag);

    // What the editor lists: the visible side axes, then the custom axes not
    // titled NO_VISIBLE_AXES; the series with a tag not below 0 shown in the editor.
    std::vector<int> EditableAxisIDs() const;
    std::vector<int> EditableSeriesIndexes() const;
};

// An axis entry's caption: the title cut before the character that precedes
// its first '[' ("Level [m]" gives "Level"), the whole title without one.
QString AxisCaption(const QString& title);

// Changes to a chart since its settings dialog last read it (bits).
enum TTrendDiagramChangedStatesType : uint8_t { tsC_ChangedAxisNum = 1, tsC_ChangedSeriesNum = 2 };

// What a change in the editor's "All Series" frame carries over to each series.
enum TSeriesChangedType { cSColor, cSWidth, cSMarks, cSPoints, cSPattern };

struct TSeriesLook {
    TColor Color = TColors::clRed;
    int Width = 1;
    bool MarksOn = false;
    bool PointsOn = true;
    int PointsSize = 4;
    int PatternType = dp_Solid;
    TColor PatternColor = TColors::clSilver;
    int Transparency = 0;
    bool operator==(const TSeriesLook&) const = default;
};
// Copies the part of `from` named by the change kind; points only where they are
// shown; pattern changes stay with the series they were made on.
void CopySeriesChange(const TSeriesLook& from, TSeriesLook& to, TSeriesChangedType kind, bool targetPointsShown);

// The chart-look section of the settings file. Numbers are written with '.' and
// read with '.' or ',', whatever the desktop's locale, so a file moves between machines.
class TDiagramSettingsIni {
public:
    static QString AxisSection(const QString& section, int axisID);
    static QString SeriesSection(const QString& section, int seriesIndex);
    static QString BottomAxisSection(const QString& section);
    static QString SelectedItemSection(const QString& section);

    // Writes the standard keys of the listed axes and series.
    static void Write(TIniFile& ini, const QString& section, const TDiagramChart& chart, const std::vector<int>& axisIDs,
                      const std::vector<int>& seriesIndexes, bool selectedItemOn, TColor selectedItemColor);
    // Applies every key present to the chart; absent keys leave it as it is.
    // The selected-item colour is set when its key is present.
    static void Read(const TIniFile& ini, const QString& section, TDiagramChart& chart, const std::vector<int>& axisIDs,
                     const std::vector<int>& seriesIndexes, TColor& selectedItemColor);

    // Typed reads of a present key: nullopt when absent, the fallback when unreadable.
    static std::optional<bool> Bool(const TIniFile& ini, const QString& section, const QString& key, bool fallback);
    static std::optional<int> Integer(const TIniFile& ini, const QString& section, const QString& key, int fallback);
    static std::optional<TColor> Color(const TIniFile& ini, const QString& section, const QString& key, TColor fallback);
    static std::optional<double> Float(const TIniFile& ini, const QString& section, const QString& key, double fallback);
    static void WriteColor(TIniFile& ini, const QString& section, const QString& key, TColor color);
    static bool HasSelectedItemColor(const TIniFile& ini, const QString& section);

    // Brings into `ini` what changed from the look `before` to the look `after`
    // (both as Write gives them, with any additional keys): keys whose value
    // differs, or that the file lacks, are written, keys `after` dropped are
    // deleted, the rest of the file stays. Windows sharing one section so keep what the
    // others' users set. An axis's scale keys go together (the reader takes a
    // missing one as fixed at 0), so a section written holds them whole.
    static void WriteChanges(TIniFile& ini, const TIniFile& before, const TIniFile& after);

    // Opens the file, lets `write` fill it and saves only when a value changed.
    // False without a name, when the file exists but cannot be read (it is then
    // left alone), when the save fails or when `write` says so.
    // why: a failed write's file and reason.
    static bool UpdateFile(const QString& fileName, const std::function<bool(TIniFile&)>& write, QString* why = nullptr);
    // False without a name or file, or when it cannot be read; else `read`'s result.
    static bool ReadFile(const QString& fileName, const std::function<bool(const TIniFile&)>& read);
};
