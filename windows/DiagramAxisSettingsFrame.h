/*
 * Most values live in the child controls, and the getters and setters read and write them there.
 * Fields hold what the controls cannot give back: the bounds, since an unenforced one is replaced
 * by a very wide range, and the enabled and visible flags. A caller enables the scales, sets the
 * bounds and then loads the values, because values are refused while the scales are disabled and
 * clamped to the range in force.
 */
#pragma once
// Edits one chart axis: its two colours and its scales (automatic, or fixed
// limits with an automatic switch each).
#include "windows/TColorTable.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class TColorComboBoxView;

class TDiagramAxisSettingsFrame : public QFrame {
    Q_OBJECT
public:
    explicit TDiagramAxisSettingsFrame(QWidget* parent = nullptr);

    bool EnabledScalesSettings() const { return !FDisabledScaleSettingsChanged; }
    // False also makes the setters of the automatic flags and of the limit values do nothing.
    void SetEnabledScalesSettings(bool value);
    bool VisibleScalesSettings() const { return FScalesVisible; }
    void SetVisibleScalesSettings(bool value);

    // True when both limits are automatic, else the "Automatic" box.
    bool ScalesAutomatic() const;
    void SetScalesAutomatic(bool value);

    bool EnabledScalesInvertedSettings() const;
    bool VisibleScalesInvertedSettings() const { return FInvertedVisible; }
    bool ScalesInverted() const;
    void SetScalesInverted(bool value);

    int ScalesDecimalNum() const;

    bool ScalesMinimumAuto() const;
    void SetScalesMinimumAuto(bool value);
    bool ScalesMaximumAuto() const;
    void SetScalesMaximumAuto(bool value);
    double ScalesMinimumValue() const;
    void SetScalesMinimumValue(double value);
    double ScalesMaximumValue() const;
    void SetScalesMaximumValue(double value);

    // These limit what each edit accepts, not the axis itself: ScalesMinimumMax is the highest
    // value the Minimum edit takes. The number is returned even when its check is off.
    double ScalesMinimumMin() const { return FMinimumBounds.Min; }
    double ScalesMinimumMax() const { return FMinimumBounds.Max; }
    double ScalesMaximumMin() const { return FMaximumBounds.Min; }
    double ScalesMaximumMax() const { return FMaximumBounds.Max; }
    bool ScalesMinimumMinCheckOn() const { return FMinimumBounds.MinOn; }
    bool ScalesMinimumMaxCheckOn() const { return FMinimumBounds.MaxOn; }
    bool ScalesMaximumMinCheckOn() const { return FMaximumBounds.MinOn; }
    bool ScalesMaximumMaxCheckOn() const { return FMaximumBounds.MaxOn; }
    void SetScalesMinimumMinCheckMode(bool checkOn, double minVal);
    void SetScalesMinimumMaxCheckMode(bool checkOn, double maxVal);
    void SetScalesMaximumMinCheckMode(bool checkOn, double minVal);
    void SetScalesMaximumMaxCheckMode(bool checkOn, double maxVal);

    TColor AxisColor() const;
    void SetAxisColor(TColor value);
    TColor LabelFontColor() const;
    void SetLabelFontColor(TColor value);

    // Every change the user makes, after the boxes have followed each other;
    // values set from code raise none.
    std::function<void(QObject* Sender)> OnChanged;

    // The controls are created in the constructor and owned through Qt's parent tree, so nobody
    // deletes them by hand.
    TColorComboBoxView* AxisColor_ColorComboBox = nullptr;
    TColorComboBoxView* AxisLabelFontColor_ColorComboBox = nullptr;
    QGroupBox* Scales_GroupBox = nullptr;
    QCheckBox* ScalesAutomatic_CheckBox = nullptr;
    QGroupBox* ScalesMinimum_GroupBox = nullptr;
    QCheckBox* ScalesAutoMinimum_CheckBox = nullptr;
    QDoubleSpinBox* ScalesMinimum_SpinEdit = nullptr;
    QGroupBox* ScalesMaximum_GroupBox = nullptr;
    QCheckBox* ScalesAutoMaximum_CheckBox = nullptr;
    QDoubleSpinBox* ScalesMaximum_SpinEdit = nullptr;
    QCheckBox* ScalesInverted_CheckBox = nullptr;

private:
    // With both checks off, as at the start, Min and Max are only remembered and the edit keeps
    // its wide range.
    struct TBounds {
        double Min = 0;
        double Max = 0;
        bool MinOn = false;
        bool MaxOn = false;
    };
    // One bound of one spin edit, and whether it is enforced.
    static void SetBound(QDoubleSpinBox* edit, TBounds& bounds, bool lower, bool checkOn, double value);
    void UpdateEnabledStates();
    void Changed();
    void AutoClicked();
    void MinimumEdited();

    TBounds FMinimumBounds;
    TBounds FMaximumBounds;
    // Holds a state, not an event: true means the scales are locked.
    bool FDisabledScaleSettingsChanged = false;
    bool FScalesVisible = true;
    // Matches the Inverted box, which the constructor hides.
    bool FInvertedVisible = false;
};
