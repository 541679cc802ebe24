/*
 * The series values live in the child controls; the fields only hold the event switch, the
 * visibility of the optional groups and the list of pattern widgets. Values can be loaded one by
 * one or together with SetLook. The kind passed to OnChanged names the property group that
 * changed, which is the same kind CopySeriesChange takes to carry just that group to another
 * series.
 */
#pragma once
// Edits one chart series: colour, width, marks, points and fill pattern. Values
// set from code raise no change event; the user's changes raise one with its kind.
#include "windows/DiagramSettings.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class TColorComboBoxView;

using TSeriesSettingsChangedEvent = std::function<void(QObject* Sender, TSeriesChangedType Kind)>;

class TDiagramSeriesSettingsFrame : public QFrame {
    Q_OBJECT
public:
    explicit TDiagramSeriesSettingsFrame(QWidget* parent = nullptr);

    // Resets the values only; which groups are shown stays as it is.
    void LoadDefault();

    TColor SeriesColor() const;
    void SetSeriesColor(TColor value);
    bool SeriesColorChangedEnabled() const;
    void SetSeriesColorChangedEnabled(bool value);
    int SeriesWidth() const;
    void SetSeriesWidth(int value);
    bool SeriesMarkOn() const;
    void SetSeriesMarkOn(bool value);
    // Tells whether the group of point controls is shown; whether the points are on is
    // SeriesPointsOn().
    bool SeriesPointsVisible() const { return FPointsVisible; }
    void SetSeriesPointsVisible(bool value);
    bool SeriesPointsOn() const;
    void SetSeriesPointsOn(bool value);
    int SeriesPointsSize() const;
    void SetSeriesPointsSize(int value);
    bool SeriesPatternTypeVisible() const { return FPatternTypeSettingsVisible; }
    void SetSeriesPatternTypeVisible(bool value);
    int SeriesPatternType() const;
    void SetSeriesPatternType(int value);
    TColor SeriesPatternColor() const;
    void SetSeriesPatternColor(TColor value);
    int SeriesPatternTransparancy() const;
    void SetSeriesPatternTransparancy(int value);

    // All values at once, for copying between frames.
    TSeriesLook Look() const;
    void SetLook(const TSeriesLook& look);

    TSeriesSettingsChangedEvent OnChanged;

    // Created in the constructor and owned through Qt's parent tree.
    QGroupBox* Format_GroupBox = nullptr;
    TColorComboBoxView* SeriesColor_ColorComboBox = nullptr;
    QSpinBox* SeriesWidth_SpinEdit = nullptr;
    QComboBox* SeriesPatternType_ComboBox = nullptr;
    TColorComboBoxView* SeriesPatternColor_ColorComboBox = nullptr;
    QSpinBox* SeriesPatternTransparancy_SpinEdit = nullptr;
    QCheckBox* MarksOn_CheckBox = nullptr;
    QGroupBox* Points_GroupBox = nullptr;
    QCheckBox* PointsVisible_CheckBox = nullptr;
    QSpinBox* PointSize_SpinEdit = nullptr;

private:
    void Changed(TSeriesChangedType kind);
    void ShowPatternSettings();

    // Raised by the setters for the length of their call; Changed() stays silent meanwhile.
    bool FEventDisabled = false;
    bool FPatternTypeSettingsVisible = false;
    bool FPointsVisible = true;
    // Pattern fields, each followed by its form label, which may be null. Filled once in the
    // constructor.
    QList<QWidget*> FPatternWidgets;
};
