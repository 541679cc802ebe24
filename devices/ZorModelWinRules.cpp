#include "devices/ZorModelWinRules.h"

#include "core/TextFormat.h"

#include <QCoreApplication>

namespace zorwin {

namespace {

QString TrZorModelWinRules(const char* text)
{
    return QCoreApplication::translate("ZorModelWindows", text);
}

} // namespace

QString ValueWithUnit(double value, const QString& unit, int decimals)
{
    return Format(decimals == 4 ? QStringLiteral("%0.4f %s") : QStringLiteral("%0.3f %s"), { value, unit });
}

QString CurrentText(double milliAmpere)
{
    return Format(QStringLiteral("%f mA"), { milliAmpere });
}

QString TotalisersText(double tot1, double tot2, const QString& unit)
{
    return Format(QStringLiteral("TOT1: %0.3f; TOT2: %0.3f %s"), { tot1, tot2, unit });
}

QString TrendPrimaryText(double pv, const QString& unit, const QString& shortMode)
{
    QString text = ValueWithUnit(pv, unit);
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
    FTaken = true;
    FAnswersAtLast = answersReceived;
    return true;
}

} // namespace zorwin
