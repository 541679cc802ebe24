/*
 * Decides texts, looks and timing for the measurement and trend windows without touching a widget.
 * The text functions format what they are given and keep nothing. The blink and the trend gate
 * hold state between calls: the blink follows its timer, and the gate remembers the answer count
 * of the last sample it let through.
 */
#include "devices/ZorModelWinRules.h"

#include "core/TextFormat.h"
#include "hart/HARTGenericMeasBlock.h"

#include <QCoreApplication>

namespace zorwin {

namespace {

QString TrZorModelWinRules(const char* text)
{
    return QCoreApplication::translate("ZorModelWindows", text);
}

} // namespace

QString ValueWithUnit(double value, const QString& unit, int decimals, QChar separator)
{
    // Any decimals value other than 4 is written with 3 places.
    return BoxNumberText(value, decimals == 4 ? 4 : 3, separator) + QLatin1Char(' ') + unit;
}

QString CurrentText(double milliAmpere, QChar separator)
{
    return BoxNumberText(milliAmpere, 2, separator) + QStringLiteral(" mA");
}

QString TotalisersText(double tot1, double tot2, const QString& unit, QChar separator)
{
    return QStringLiteral("TOT1: ") + BoxNumberText(tot1, 3, separator) + QStringLiteral("; TOT2: ")
        + BoxNumberText(tot2, 3, separator) + QLatin1Char(' ') + unit;
}

QString TrendPrimaryText(double pv, const QString& unit, const QString& shortMode, QChar separator)
{
    QString text = ValueWithUnit(pv, unit, 3, separator);
    if (!shortMode.isEmpty())
        text += QStringLiteral(" (") + shortMode + QLatin1Char(')');
    return text;
}

QString SimulationHint()
{
    return TrZorModelWinRules("Simulation mode active!\r\nThe displayed value is the value given by the simulation (not a real "
              "measured value)!");
}

QString NotValidHint()
{
    return TrZorModelWinRules("Value not valid!");
}

QString SimulationLabelText()
{
    return TrZorModelWinRules("Simulation mode active!");
}

QString NoAnswerText()
{
    return TrZorModelWinRules("No Answer!");
}

QString NotValidText()
{
    return TrZorModelWinRules("Not valid");
}

TFieldLook PrimaryLook(bool simulation, bool valid)
{
    // While simulating, the validity is not looked at, so an invalid value still gets the
    // simulation hint.
    if (simulation)
        return { SimulationHint(), true };
    return ValidityLook(valid);
}

TFieldLook ValidityLook(bool valid)
{
    if (valid)
        return {};
    return { NotValidHint(), true };
}

void TSimulationBlink::Start()
{
    // A repeated Start must not disturb the blink phase: a label just hidden by a tick stays
    // hidden.
    if (FTimerOn)
        return;
    FTimerOn = true;
    FLabelVisible = true;
}

void TSimulationBlink::Stop()
{
    FTimerOn = false;
    FLabelVisible = false;
}

void TSimulationBlink::Tick(bool timerStillEnabled)
{
    // A tick that arrives after Stop must not bring the label back.
    if (!timerStillEnabled || !FTimerOn) {
        Stop();
        return;
    }
    FLabelVisible = !FLabelVisible;
}

bool TTrendPassGate::Open(int networkPollingState, int64_t answersReceived)
{
    if (networkPollingState != kPassAllAnswered && networkPollingState != kPassSomeAnswered)
        return false;
    // Every pass that ends in 12 or 13 took at least one answer.
    if (FTaken && answersReceived == FAnswersAtLast)
        return false;
    // FTaken lets the first sample through even at a count of 0. After a sample at 40 answers, a
    // second ask at 40 is refused and one at 41 opens again.
    FTaken = true;
    FAnswersAtLast = answersReceived;
    return true;
}

bool MeasValuesReadTogether(const THART_GenericMeasBlock& block, bool withSecondary)
{
    using B = THART_GenericMeasBlock;
    // Pass number 0 means no pass has begun, so having been read at any time is enough.
    const auto read = [&block](B::TMeasValue v) { return block.ReadPass() == 0 ? block.EverRead(v) : block.ReadInPass(v); };
    return read(B::mv_PV) && read(B::mv_Current) && read(B::mv_LEV) && (!withSecondary || read(B::mv_SV));
}

} // namespace zorwin
