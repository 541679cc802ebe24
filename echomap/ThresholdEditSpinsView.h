#pragma once
// The value edits that both threshold point editors have: spin edits set up
// from the editors' limits, filled from and read into edit values.
#include "echomap/ThresholdPointEdit.h"

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;

QSpinBox* NewThresholdIntSpin(const TSpinEditLimits& limits, QWidget* parent);
QDoubleSpinBox* NewThresholdRealSpin(const TSpinEditLimits& limits, QWidget* parent);

struct TThresholdPointEditControls {
    QCheckBox* Enabled = nullptr;
    QCheckBox* LockedOn = nullptr;
    QSpinBox* ADCValue = nullptr;
    QDoubleSpinBox* Distance = nullptr;
    QDoubleSpinBox* DistWidth = nullptr;
    QDoubleSpinBox* Amplitude = nullptr;
    QSpinBox* DistCoarse = nullptr;
    QSpinBox* WidthCoarse = nullptr;

    void Fill(const TThresholdPointEditValues& v) const;
    // The flags and values (the name is the dialog's own).
    TThresholdPointEditValues Read() const;
};
