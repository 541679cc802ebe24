#pragma once
// What the model measurement and trend windows decide without pixels: the
// field texts and their looks, the simulation blink, and the gate that lets
// one trend sample through per polling pass.
#include "core/TextFormat.h"

#include <QString>

#include <cstdint>

class THART_GenericMeasBlock;

namespace zorwin {

constexpr int kBlinkIntervalMs = 800;
// The network's polling-progress states that end a pass over a device.
constexpr int kPassAllAnswered = 12;
constexpr int kPassSomeAnswered = 13;

// The numbers are written with the decimal separator of the user's locale,
// as the charts' axes, the lists and the archives write theirs.
// "%0.3f %s" (decimals 3) or "%0.4f %s" (decimals 4).
QString ValueWithUnit(double value, const QString& unit, int decimals = 3, QChar separator = SystemDecimalSeparator());
// "%0.2f mA".
QString CurrentText(double milliAmpere, QChar separator = SystemDecimalSeparator());
// "TOT1: %0.3f; TOT2: %0.3f %s".
QString TotalisersText(double tot1, double tot2, const QString& unit, QChar separator = SystemDecimalSeparator());
// The trend's PV field: the value, then " (short mode)" when there is one.
QString TrendPrimaryText(double pv, const QString& unit, const QString& shortMode,
                         QChar separator = SystemDecimalSeparator());

QString SimulationHint();
QString NotValidHint();
QString SimulationLabelText();
QString NoAnswerText();
QString NotValidText(); // the trend's fields while a value is not valid

// How a value field looks: its hint and whether it is yellow.
struct TFieldLook {
    QString Hint;
    bool Yellow = false;
    bool operator==(const TFieldLook&) const = default;
};
// The PV field: simulation wins over validity.
TFieldLook PrimaryLook(bool simulation, bool valid);
TFieldLook ValidityLook(bool valid);

// The "Simulation mode active!" label's blinking (timer enabled, label shown).
class TSimulationBlink {
public:
    // Only a stopped blink starts; the label shows at once.
    void Start();
    void Stop();
    // One timer tick: toggles the label, or stops when the timer was disabled meanwhile.
    void Tick(bool timerStillEnabled);
    bool TimerOn() const { return FTimerOn; }
    bool LabelVisible() const { return FLabelVisible; }
    QString LabelHint() const { return FTimerOn ? SimulationHint() : QString(); }

private:
    bool FTimerOn = false;
    bool FLabelVisible = false;
};

// Values shown side by side come from one read pass: the measurement window
// takes the block's values only when the latest pass has read every one it
// shows (the KR610's PV of 128 and 129 comes before the SV of 141), and
// until then keeps those it shows. Before any pass: once each was read.
bool MeasValuesReadTogether(const THART_GenericMeasBlock& block, bool withSecondary);

// The trend takes one sample at the end of each polling pass over its device.
// Both the node window (every progress event) and the node (after replies,
// with automatic updates) ask; the answer count tells a new pass from a
// second ask in the same one.
class TTrendPassGate {
public:
    bool Open(int networkPollingState, int64_t answersReceived);

private:
    bool FTaken = false;
    int64_t FAnswersAtLast = 0;
};

// The text of a value field for the values it was made from: values that
// come back unchanged are not formatted again.
class TShownValueText {
public:
    template <class F>
    const QString& Of(double a, double b, const QString& unit, F format)
    {
        if (!FValid || !Same(a, FA) || !Same(b, FB) || unit != FUnit) {
            FText = format();
            FA = a;
            FB = b;
            FUnit = unit;
            FValid = true;
        }
        return FText;
    }

private:
    static bool Same(double x, double y) { return x == y || (x != x && y != y); }
    bool FValid = false;
    double FA = 0;
    double FB = 0;
    QString FUnit;
    QString FText;
};

} // namespace zorwin
