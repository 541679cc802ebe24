/*
 * Builds the controls for one axis and keeps the automatic boxes and the limit edits consistent
 * with each other. A user's click or edit ends in Changed(), which refreshes the enabled states
 * and then calls OnChanged. The scale setters bypass that path: check boxes are wired to clicked,
 * which setChecked does not emit, and the limit edits are changed under a QSignalBlocker. While
 * FDisabledScaleSettingsChanged is set, the setters for the automatic flags and the limit values
 * return without effect, so a caller enables the scales before loading them.
 */
#include "windows/DiagramAxisSettingsFrame.h"

#include "controls/NumberBoxView.h"
#include "windows/ColorComboBoxView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QSignalBlocker>

namespace {

// Without an enforced bound the spin edit still needs a finite one.
constexpr double kUnbounded = 1e12;

} // namespace

TDiagramAxisSettingsFrame::TDiagramAxisSettingsFrame(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    auto* colours = new QGroupBox(tr("Colour"), this);
    auto* colourForm = new QFormLayout(colours);
    AxisColor_ColorComboBox = new TColorComboBoxView(colours);
    AxisLabelFontColor_ColorComboBox = new TColorComboBoxView(colours);
    colourForm->addRow(tr("Axis Colour:"), AxisColor_ColorComboBox);
    colourForm->addRow(tr("Label Font Colour:"), AxisLabelFontColor_ColorComboBox);
    layout->addWidget(colours);

    Scales_GroupBox = new QGroupBox(tr("Scales"), this);
    auto* scales = new QVBoxLayout(Scales_GroupBox);
    ScalesAutomatic_CheckBox = new QCheckBox(tr("Automatic"), Scales_GroupBox);
    scales->addWidget(ScalesAutomatic_CheckBox);
    auto* limits = new QHBoxLayout;
    // The pointer parameters are references, so each call fills the matching members. The order of
    // the calls decides the order of the groups in the row.
    auto makeLimit = [&](const QString& caption, QGroupBox*& group, QCheckBox*& autoBox, QDoubleSpinBox*& edit) {
        group = new QGroupBox(caption, Scales_GroupBox);
        auto* l = new QVBoxLayout(group);
        autoBox = new QCheckBox(tr("Auto"), group);
        edit = new TNumberSpinBox(group);
        // Values are rounded to three decimals: 1.23456 is held as 1.235.
        edit->setDecimals(3);
        edit->setRange(-kUnbounded, kUnbounded);
        l->addWidget(autoBox);
        l->addWidget(edit);
        limits->addWidget(group);
    };
    makeLimit(tr("Minimum"), ScalesMinimum_GroupBox, ScalesAutoMinimum_CheckBox, ScalesMinimum_SpinEdit);
    makeLimit(tr("Maximum"), ScalesMaximum_GroupBox, ScalesAutoMaximum_CheckBox, ScalesMaximum_SpinEdit);
    scales->addLayout(limits);
    ScalesInverted_CheckBox = new QCheckBox(tr("Inverted"), Scales_GroupBox);
    ScalesInverted_CheckBox->hide();
    scales->addWidget(ScalesInverted_CheckBox);
    layout->addWidget(Scales_GroupBox);
    layout->addStretch();

    AxisColor_ColorComboBox->OnChange = [this] { Changed(); };
    AxisLabelFontColor_ColorComboBox->OnChange = [this] { Changed(); };
    // Ticking Automatic ticks both limit boxes. Clearing it leaves them ticked, so both limits
    // stay automatic until the user clears one of them.
    connect(ScalesAutomatic_CheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) {
            ScalesAutoMinimum_CheckBox->setChecked(true);
            ScalesAutoMaximum_CheckBox->setChecked(true);
        }
        Changed();
    });
    connect(ScalesAutoMinimum_CheckBox, &QCheckBox::clicked, this, [this] { AutoClicked(); });
    connect(ScalesAutoMaximum_CheckBox, &QCheckBox::clicked, this, [this] { AutoClicked(); });
    connect(ScalesMinimum_SpinEdit, &QDoubleSpinBox::valueChanged, this, [this] { MinimumEdited(); });
    connect(ScalesMaximum_SpinEdit, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
    connect(ScalesInverted_CheckBox, &QCheckBox::clicked, this, [this] { Changed(); });
    // Comes last because it uses controls from the whole scales group, which must exist by then.
    UpdateEnabledStates();
}

void TDiagramAxisSettingsFrame::Changed()
{
    // The states are refreshed first so that the listener finds the controls already settled.
    UpdateEnabledStates();
    if (OnChanged)
        OnChanged(this);
}

void TDiagramAxisSettingsFrame::AutoClicked()
{
    // Only ticking has to be handled: while Automatic is on, the limit groups are disabled, so the
    // user cannot clear an Auto box without clearing Automatic first.
    if (ScalesAutoMinimum_CheckBox->isChecked() && ScalesAutoMaximum_CheckBox->isChecked())
        ScalesAutomatic_CheckBox->setChecked(true);
    Changed();
}

void TDiagramAxisSettingsFrame::MinimumEdited()
{
    // When the user edits the minimum its Auto box is clear, because the edit is disabled
    // otherwise, so this comes down to Changed().
    AutoClicked();
}

// Enabled states nest: a disabled group box disables its children whatever their own setting, so
// the inner calls show only where the outer groups allow it. With Automatic clear and only the
// minimum's Auto box ticked, the maximum can be typed and the minimum cannot.
void TDiagramAxisSettingsFrame::UpdateEnabledStates()
{
    const bool enabled = !FDisabledScaleSettingsChanged;
    ScalesAutomatic_CheckBox->setEnabled(enabled);
    Scales_GroupBox->setEnabled(enabled);
    const bool fixed = !ScalesAutomatic_CheckBox->isChecked();
    ScalesMinimum_GroupBox->setEnabled(fixed);
    ScalesMaximum_GroupBox->setEnabled(fixed);
    ScalesMinimum_SpinEdit->setEnabled(!ScalesAutoMinimum_CheckBox->isChecked());
    ScalesMaximum_SpinEdit->setEnabled(!ScalesAutoMaximum_CheckBox->isChecked());
}

void TDiagramAxisSettingsFrame::SetEnabledScalesSettings(bool value)
{
    FDisabledScaleSettingsChanged = !value;
    UpdateEnabledStates();
}

void TDiagramAxisSettingsFrame::SetVisibleScalesSettings(bool value)
{
    // Kept in a field because isVisible() would answer false while the frame itself is not shown.
    FScalesVisible = value;
    Scales_GroupBox->setVisible(value);
}

bool TDiagramAxisSettingsFrame::ScalesAutomatic() const
{
    if (ScalesAutoMinimum_CheckBox->isChecked() && ScalesAutoMaximum_CheckBox->isChecked())
        return true;
    return ScalesAutomatic_CheckBox->isChecked();
}

// True also ticks both Auto boxes. False leaves them alone, so ScalesAutomatic() goes on answering
// true while both are ticked; a fixed limit needs its own Auto flag cleared as well.
void TDiagramAxisSettingsFrame::SetScalesAutomatic(bool value)
{
    if (FDisabledScaleSettingsChanged)
        return;
    ScalesAutomatic_CheckBox->setChecked(value);
    if (ScalesAutomatic_CheckBox->isChecked()) {
        SetScalesMinimumAuto(value);
        SetScalesMaximumAuto(value);
    }
    UpdateEnabledStates();
}

bool TDiagramAxisSettingsFrame::EnabledScalesInvertedSettings() const
{
    // isEnabled() also follows the parents, so this is false while the scales group is disabled.
    return ScalesInverted_CheckBox->isEnabled();
}

bool TDiagramAxisSettingsFrame::ScalesInverted() const
{
    return ScalesInverted_CheckBox->isChecked();
}

void TDiagramAxisSettingsFrame::SetScalesInverted(bool value)
{
    // Unlike the automatic flags and the limit values, this one is set even while the scales are
    // disabled.
    ScalesInverted_CheckBox->setChecked(value);
}

int TDiagramAxisSettingsFrame::ScalesDecimalNum() const
{
    // makeLimit gives both limit edits the same number of decimals, so reading one is enough.
    return ScalesMinimum_SpinEdit->decimals();
}

bool TDiagramAxisSettingsFrame::ScalesMinimumAuto() const
{
    return ScalesAutoMinimum_CheckBox->isChecked();
}

void TDiagramAxisSettingsFrame::SetScalesMinimumAuto(bool value)
{
    if (FDisabledScaleSettingsChanged)
        return;
    ScalesAutoMinimum_CheckBox->setChecked(value);
    UpdateEnabledStates();
}

bool TDiagramAxisSettingsFrame::ScalesMaximumAuto() const
{
    return ScalesAutoMaximum_CheckBox->isChecked();
}

void TDiagramAxisSettingsFrame::SetScalesMaximumAuto(bool value)
{
    if (FDisabledScaleSettingsChanged)
        return;
    ScalesAutoMaximum_CheckBox->setChecked(value);
    UpdateEnabledStates();
}

double TDiagramAxisSettingsFrame::ScalesMinimumValue() const
{
    return ScalesMinimum_SpinEdit->value();
}

// The spin box clamps to the range last set by SetBound, so the bounds have to be in place before
// the value. With a range of 0 to 100, a value of 150 becomes 100.
void TDiagramAxisSettingsFrame::SetScalesMinimumValue(double value)
{
    if (FDisabledScaleSettingsChanged)
        return;
    // valueChanged is emitted for setValue too, and would otherwise reach OnChanged as if the user
    // had typed.
    const QSignalBlocker block(ScalesMinimum_SpinEdit);
    ScalesMinimum_SpinEdit->setValue(value);
}

double TDiagramAxisSettingsFrame::ScalesMaximumValue() const
{
    return ScalesMaximum_SpinEdit->value();
}

void TDiagramAxisSettingsFrame::SetScalesMaximumValue(double value)
{
    if (FDisabledScaleSettingsChanged)
        return;
    const QSignalBlocker block(ScalesMaximum_SpinEdit);
    ScalesMaximum_SpinEdit->setValue(value);
}

// Stores the bound even when it is not enforced, so the getters can return it, then rebuilds the
// range from both sides. An enforced lower bound of 0 with an unenforced upper bound of 100 gives
// 0 to 1e12.
void TDiagramAxisSettingsFrame::SetBound(QDoubleSpinBox* edit, TBounds& bounds, bool lower, bool checkOn, double value)
{
    (lower ? bounds.MinOn : bounds.MaxOn) = checkOn;
    (lower ? bounds.Min : bounds.Max) = value;
    // A narrower range can clamp the current value, and that must not look like the user's edit.
    const QSignalBlocker block(edit);
    edit->setRange(bounds.MinOn ? bounds.Min : -kUnbounded, bounds.MaxOn ? bounds.Max : kUnbounded);
}

void TDiagramAxisSettingsFrame::SetScalesMinimumMinCheckMode(bool checkOn, double minVal)
{
    SetBound(ScalesMinimum_SpinEdit, FMinimumBounds, true, checkOn, minVal);
}

void TDiagramAxisSettingsFrame::SetScalesMinimumMaxCheckMode(bool checkOn, double maxVal)
{
    SetBound(ScalesMinimum_SpinEdit, FMinimumBounds, false, checkOn, maxVal);
}

void TDiagramAxisSettingsFrame::SetScalesMaximumMinCheckMode(bool checkOn, double minVal)
{
    SetBound(ScalesMaximum_SpinEdit, FMaximumBounds, true, checkOn, minVal);
}

void TDiagramAxisSettingsFrame::SetScalesMaximumMaxCheckMode(bool checkOn, double maxVal)
{
    SetBound(ScalesMaximum_SpinEdit, FMaximumBounds, false, checkOn, maxVal);
}

TColor TDiagramAxisSettingsFrame::AxisColor() const
{
    return AxisColor_ColorComboBox->Color();
}

void TDiagramAxisSettingsFrame::SetAxisColor(TColor value)
{
    AxisColor_ColorComboBox->SetColor(value);
}

TColor TDiagramAxisSettingsFrame::LabelFontColor() const
{
    return AxisLabelFontColor_ColorComboBox->Color();
}

void TDiagramAxisSettingsFrame::SetLabelFontColor(TColor value)
{
    AxisLabelFontColor_ColorComboBox->SetColor(value);
}
