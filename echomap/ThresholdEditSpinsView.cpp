/*
 * Makes the spin boxes of the threshold editors from limit records and carries values between
 * those boxes and a plain value record. One kind of box can look empty: a flag makes its text
 * blank while the number underneath stays, and typing or stepping clears that flag.
 */
#include "echomap/ThresholdEditSpinsView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

QSpinBox* NewThresholdIntSpin(const TSpinEditLimits& limits, QWidget* parent)
{
    auto* spin = new TIntegerSpinBox(parent);
    spin->setRange(int(limits.Min), int(limits.Max));
    spin->setSingleStep(int(limits.Step));
    // With tracking off, valueChanged comes when editing ends, by Enter or loss of focus, and not
    // after each digit.
    spin->setKeyboardTracking(false);
    return spin;
}

namespace {

void SetUpRealSpin(QDoubleSpinBox* spin, const TSpinEditLimits& limits)
{
    // QDoubleSpinBox rounds its limits to its decimals: with 3 the maximum 99999.999 stays exact,
    // with the default 2 it would become 100000.00.
    spin->setDecimals(limits.Decimals);
    spin->setRange(limits.Min, limits.Max);
    spin->setSingleStep(limits.Step);
    spin->setKeyboardTracking(false);
}

} // namespace

QDoubleSpinBox* NewThresholdRealSpin(const TSpinEditLimits& limits, QWidget* parent)
{
    auto* spin = new TNumberSpinBox(parent);
    SetUpRealSpin(spin, limits);
    return spin;
}

TUnreadRealSpin::TUnreadRealSpin(QWidget* parent)
    : TNumberSpinBox(parent)
{
    // What the user types is a value, read or not.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FUnread = false; });
}

void TUnreadRealSpin::SetUnread(bool unread)
{
    if (unread == FUnread)
        return;
    // Set before setPrefix, which rebuilds the text through textFromValue and must already find
    // the new flag.
    FUnread = unread;
    // The shown text follows at once, the value being the same.
    setPrefix(prefix());
}

QString TUnreadRealSpin::textFromValue(double value) const
{
    return FUnread && !FMeasuring ? QString() : TNumberSpinBox::textFromValue(value);
}

QSize TUnreadRealSpin::sizeHint() const
{
    // Qt's size hint measures the range ends through textFromValue, which would give empty texts
    // for an unread box; the old flag returns on leaving.
    const QScopedValueRollback<bool> measuring(FMeasuring, true);
    return TNumberSpinBox::sizeHint();
}

QSize TUnreadRealSpin::minimumSizeHint() const
{
    const QScopedValueRollback<bool> measuring(FMeasuring, true);
    return TNumberSpinBox::minimumSizeHint();
}

void TUnreadRealSpin::stepBy(int steps)
{
    SetUnread(false);
    TNumberSpinBox::stepBy(steps);
}

TUnreadRealSpin* NewUnreadRealSpin(const TSpinEditLimits& limits, QWidget* parent)
{
    auto* spin = new TUnreadRealSpin(parent);
    SetUpRealSpin(spin, limits);
    return spin;
}

void TThresholdPointEditControls::Fill(const TThresholdPointEditValues& v) const
{
    Enabled->setChecked(v.Enabled);
    LockedOn->setChecked(v.Locked);
    // setValue clamps to the box's range, so a value beyond it is read back as the nearest limit.
    DistCoarse->setValue(int(v.DistCoarse));
    ADCValue->setValue(int(v.ADCValue));
    WidthCoarse->setValue(int(v.WidthCoarse));
    Distance->setValue(v.DistValue);
    Amplitude->setValue(v.AmplValue);
    DistWidth->setValue(v.DistWidthValue);
}

TThresholdPointEditValues TThresholdPointEditControls::Read() const
{
    // The caption name and the unit strings have no control here and stay empty.
    TThresholdPointEditValues v;
    v.Enabled = Enabled->isChecked();
    v.Locked = LockedOn->isChecked();
    v.DistCoarse = DistCoarse->value();
    v.ADCValue = ADCValue->value();
    v.WidthCoarse = WidthCoarse->value();
    v.DistValue = Distance->value();
    v.AmplValue = Amplitude->value();
    v.DistWidthValue = DistWidth->value();
    return v;
}
