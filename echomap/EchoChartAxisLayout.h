#pragma once
// The custom axes of an echo chart and where its extra vertical axes go.
// Custom axes are numbered as the chart numbers them: the window's own
// horizontal axes first, then the vertical axes added at run time (at most
// five in all). Each added axis keeps its requested pixel position (relative
// to the plot area, negative outside it) at its index; the arrangement sizes
// the side margins for the axes in use and places each such axis.
#include <QString>

#include <array>
#include <optional>
#include <vector>

inline constexpr int kMaxCustomAxes = 5;
inline constexpr int kExtraAxisWidthInPixel = 55;
// Left axes move in by this much when no active series uses the chart's left axis.
inline constexpr int kLeftAxisFreeOffset = 50;
inline constexpr int kOtherSideAxisOffset = 45;
inline constexpr int kDefaultSideMarginInPixel = 10;

struct TAxisPozVektType {
    int Position = 0;
    QString AxisName;
    bool operator==(const TAxisPozVektType&) const = default;
};

// What the arrangement needs of one series, in chart order.
struct TArrangeSeriesInfo {
    bool Active = false;
    int CustomAxis = -1;     // custom axis index the series is drawn on, -1 none
    bool OnLeftAxis = false; // drawn on the chart's own left axis
};

struct TAxisArrangement {
    int LeftMargin = 0;
    int RightMargin = 0;
    // By custom axis index: the new position of each placed axis.
    std::array<std::optional<int>, kMaxCustomAxes> Positions {};
    bool VerticalAxesVisible = false;
};

class TEchoChartAxisLayout {
public:
    // The window's own horizontal custom axes (0 or 2); resets the list.
    void SetFormAxes(int count);
    int ExtraAxisNum() const { return static_cast<int>(FAxes.size()); }
    bool CanAddAxis() const { return ExtraAxisNum() < kMaxCustomAxes; }
    // Records a vertical axis; its index, or -1 when five axes exist.
    int AddAxis(const QString& name, int position, bool otherSide);
    // Index of the first vertical axis with this name, or -1.
    int FindAxis(const QString& name) const;
    // Forgets the first vertical axis with this name and its position entry;
    // the axes after it move down one index, as the chart renumbers them.
    // The removed index, or -1 when no axis matched.
    int DeleteAxis(const QString& name);

    bool IsVertical(int index) const { return Valid(index) && FAxes[index].Vertical; }
    bool IsOtherSide(int index) const { return Valid(index) && FAxes[index].OtherSide; }
    // The five position entries by axis index (the window's own axes: 0 and empty).
    std::array<TAxisPozVektType, kMaxCustomAxes> ExtraAxisPozVekt() const;

    int LeftManginInPixel() const { return FLeftMargin; }
    int RightManginInPixel() const { return FRightMargin; }
    // True when the value changed (the caller then arranges with force).
    bool SetLeftManginInPixel(int value);
    bool SetRightManginInPixel(int value);

    // The arrangement for these series, or none when nothing needs redoing:
    // fewer than 3 series, or the same number of active series as last time
    // while the axes stayed the same (force skips that check).
    std::optional<TAxisArrangement> Arrange(const std::vector<TArrangeSeriesInfo>& series, bool force = false);
    int ExtraSeriesAktNum() const { return FExtraSeriesAktNum; }

private:
    struct TAxisEntry {
        bool Vertical = false;
        bool OtherSide = false;
        TAxisPozVektType Poz;
    };
    bool Valid(int index) const { return index >= 0 && index < ExtraAxisNum(); }
    // The position entry of the n-th vertical axis of a side, else of `own`.
    int SidePosition(bool otherSide, int n, int own) const;

    std::vector<TAxisEntry> FAxes;
    int FExtraSeriesAktNum = 0;
    bool FAxesChanged = false;
    int FLeftMargin = kDefaultSideMarginInPixel;
    int FRightMargin = kDefaultSideMarginInPixel;
};
