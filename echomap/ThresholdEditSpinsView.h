#pragma once
// The value edits that both threshold point editors have: spin edits set up
// from the editors' limits, filled from and read into edit values.
#include "echomap/ThresholdPointEdit.h"

#include "controls/NumberBoxView.h"

class QCheckBox;
class QSpinBox;
class QWidget;

QSpinBox* NewThresholdIntSpin(const TSpinEditLimits& limits, QWidget* parent);
QDoubleSpinBox* NewThresholdRealSpin(const TSpinEditLimits& limits, QWidget* parent);

// A value edit for a device value that may not have been read: unread, it
// shows nothing (never a number the device does not hold) until a value is
// read or the user types or steps one.
class TUnreadRealSpin : public TNumberSpinBox {
public:
    explicit TUnreadRealSpin(QWidget* parent = nullptr);
    bool Unread() const { return FUnread; }
    void SetUnread(bool unread);

    // As wide as the box is with a value in it: an unread box keeps room for what is typed or read.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QString textFromValue(double value) const override;
    void stepBy(int steps) override;

private:
    // Set while the size hints are measured: the texts of a read box.
    mutable bool FMeasuring = false;
    bool FUnread = false;
};
TUnreadRealSpin* NewUnreadRealSpin(const TSpinEditLimits& limits, QWidget* parent);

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
