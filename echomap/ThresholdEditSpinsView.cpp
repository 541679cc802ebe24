#include "echomap/ThresholdEditSpinsView.h"

#include "controls/NumberBoxView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

QSpinBox* NewThresholdIntSpin(const TSpinEditLimits& limits, QWidget* parent)
{
    auto* spin = new TIntegerSpinBox(parent);
    spin->setRange(int(limits.Min), int(limits.Max));
    spin->setSingleStep(int(limits.Step));
    spin->setKeyboardTracking(false);
    return spin;
}

QDoubleSpinBox* NewThresholdRealSpin(const TSpinEditLimits& limits, QWidget* parent)
{
    auto* spin = new TNumberSpinBox(parent);
    spin->setDecimals(limits.Decimals);
    spin->setRange(limits.Min, limits.Max);
    spin->setSingleStep(limits.Step);
    spin->setKeyboardTracking(false);
    return spin;
}

void TThresholdPointEditControls::Fill(const TThresholdPointEditValues& v) const
{
    Enabled->setChecked(v.Enabled);
    LockedOn->setChecked(v.Locked);
    DistCoarse->setValue(int(v.DistCoarse));
    ADCValue->setValue(int(v.ADCValue));
    WidthCoarse->setValue(int(v.WidthCoarse));
    Distance->setValue(v.DistValue);
    Amplitude->setValue(v.AmplValue);
    DistWidth->setValue(v.DistWidthValue);
}

TThresholdPointEditValues TThresholdPointEditControls::Read() const
{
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
