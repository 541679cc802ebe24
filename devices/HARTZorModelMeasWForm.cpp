/*
 * Shows the latest measurements of a device as text fields, with a blinking label while simulation
 * is active. UpdateMeasValueInWindow lets the base class update go ahead only when the values on
 * show were read together, and MeasValueUpdate then fills the fields from the engine's measurement
 * block. It also starts or stops the blinking, whose state is kept in FBlink; ApplyBlink carries
 * that state over to the timer and the label. The fields passed to the constructor decide which
 * rows appear and stay fixed for the window's life.
 */
#include "devices/HARTZorModelMeasWForm.h"

#include "hart/HARTZorGenMBlock.h"
#include "hart/HARTZorGeneric.h"
#include "windows/MeasValueFieldView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kYellow(Qt::yellow);

} // namespace

THARTZorModelMeasWForm::THARTZorModelMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop,
                                               int mwWidth, int mwHeight, TFields fields)
    : TGenericMeasWFormGenGraphic(engine, MyNodeID, MyDevID, mwLeft, mwTop, mwWidth, mwHeight)
    , FFields(fields)
{
    auto* form = new QFormLayout;
    MeasurementsLayout()->addLayout(form);
    // A row that is not wanted is still created and then hidden, so its pointer is valid. The
    // totalisers differ: their field is not created at all, and TotalisersValue stays null.
    const auto add = [&](const QString& caption, bool shown) {
        auto* value = new TMeasValueField(QStringLiteral("-"), MeasurementsGroup);
        form->addRow(caption, value);
        form->setRowVisible(value, shown);
        return value;
    };
    PrimaryValue = add(tr("Primary value:"), true);
    QFont big = PrimaryValue->font();
    // Scales the default font instead of fixing a size, so a 10 point font becomes 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    PrimaryValue->setFont(big);
    SecondaryValue = add(tr("Secondary value:"), FFields.Secondary);
    CurrentValue = add(tr("Current:"), true);
    LevelValue = add(tr("Level:"), true);
    if (FFields.Totalisers) {
        TotalisersValue = new TMeasValueField(QString(), MeasurementsGroup);
        form->addRow(TotalisersValue);
    }
    MeasModeValue = add(tr("Measurement mode:"), true);
    StatusValue = add(tr("Status:"), true);
    SimulationLabel = new QLabel(zorwin::SimulationLabelText(), MeasurementsGroup);
    SimulationLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    SimulationLabel->setVisible(false);
    MeasurementsLayout()->addWidget(SimulationLabel);

    BlinkingTimer = new QTimer(this);
    BlinkingTimer->setInterval(zorwin::kBlinkIntervalMs);
    connect(BlinkingTimer, &QTimer::timeout, this, [this] { BlinkTick(); });
    resize(460, 280);
    // Fills the window at once if a full set of values is already there; otherwise the dashes stay
    // until an update brings one.
    if (ShownValuesReadTogether())
        MeasValueUpdate();
}

bool THARTZorModelMeasWForm::ShownValuesReadTogether() const
{
    // An engine of another type or one without a measurement block gives false, so no values are
    // taken. Whether SV must have been read depends on whether this window shows it.
    const auto* engine = dynamic_cast<const THART_ZorGeneric*>(Engine());
    const THART_GenericMeasBlock* block = engine ? engine->ZorMeasBlock() : nullptr;
    return block && zorwin::MeasValuesReadTogether(*block, FFields.Secondary);
}

void THARTZorModelMeasWForm::UpdateMeasValueInWindow()
{
    if (ShownValuesReadTogether())
        TGenericMeasWFormGenGraphic::UpdateMeasValueInWindow();
}

bool THARTZorModelMeasWForm::IsYellow(const QWidget* field)
{
    return field->palette().color(QPalette::Window) == kYellow;
}

void THARTZorModelMeasWForm::SetLook(QWidget* field, const zorwin::TFieldLook& look)
{
    // Each poll sets the look again: only a change may cost a repaint.
    if (field->toolTip() != look.Hint)
        field->setToolTip(look.Hint);
    // A field that is not yellow takes its parent's background, which removes an earlier yellow
    // without assuming a fixed colour.
    const QColor background = look.Yellow ? kYellow : field->parentWidget()->palette().color(QPalette::Window);
    if (field->palette().color(QPalette::Window) == background)
        return;
    QPalette p = field->palette();
    p.setColor(QPalette::Window, background);
    field->setPalette(p);
}

void THARTZorModelMeasWForm::MeasValueUpdate()
{
    auto* engine = dynamic_cast<THART_ZorGeneric*>(Engine());
    const THART_ZorGenericMeasBlock* block = engine ? engine->ZorMeasBlock() : nullptr;
    if (!block)
        return;
    // Whatever a lambda formats from the block is also handed to Of as value and unit, so a text
    // that comes to depend on something else needs that passed too. LevelDecimals is left out
    // because it does not change during the window's life.
    PrimaryValue->setText(FPrimaryText.Of(block->PV(), 0, block->PVUnit(), [&] { return zorwin::ValueWithUnit(block->PV(), block->PVUnit()); }));
    // Simulation comes from the engine, not from the block, and affects both the blinking label
    // and the look of the primary value.
    const bool simulation = engine->SimulationIsActive();
    if (simulation)
        StartBlinking();
    else
        StopBlinking();
    SetLook(PrimaryValue, zorwin::PrimaryLook(simulation, block->PV_Valid()));
    if (FFields.Secondary) {
        SecondaryValue->setText(
            FSecondaryText.Of(block->SV(), 0, block->SVUnit(), [&] { return zorwin::ValueWithUnit(block->SV(), block->SVUnit()); }));
        SetLook(SecondaryValue, zorwin::ValidityLook(block->SV_Valid()));
    }
    CurrentValue->setText(FCurrentText.Of(block->Current(), 0, QString(), [&] { return zorwin::CurrentText(block->Current()); }));
    LevelValue->setText(FLevelText.Of(block->LEV(), 0, block->LEVunit(), [&] {
        return zorwin::ValueWithUnit(block->LEV(), block->LEVunit(), FFields.LevelDecimals);
    }));
    // Null when the window was made without totalisers, so the pointer is tested here rather than
    // the field option.
    if (TotalisersValue)
        TotalisersValue->setText(FTotalisersText.Of(block->TOT1(), block->TOT2(), block->TOTunit(), [&] {
            return zorwin::TotalisersText(block->TOT1(), block->TOT2(), block->TOTunit());
        }));
    const QString status = block->StatusStateInStr();
    StatusValue->setText(status);
    // The tooltip repeats the whole status text and is touched only when that text has changed.
    if (StatusValue->toolTip() != status)
        StatusValue->setToolTip(status);
    MeasModeValue->setText(block->ModeStateInStr());
    if (block->RelayPresent() != RelayBoxOn())
        SetRelayBoxOn(block->RelayPresent());
    RelayStateLabel->setText(block->RelayStateInStr());
}

void THARTZorModelMeasWForm::RefreshPollingState(int p_state)
{
    // The base class handles the state first. In states 5 and 6 with the device error mode on, the
    // no-answer text then replaces the status, until the next MeasValueUpdate writes the device's
    // own status again.
    TGenericMeasWFormGenGraphic::RefreshPollingState(p_state);
    if ((p_state == 5 || p_state == 6) && DeviceErrorModeOn())
        StatusValue->setText(zorwin::NoAnswerText());
}

void THARTZorModelMeasWForm::StartBlinking()
{
    // Each update during simulation calls this, so a blink already running must be left alone or
    // it would start over every time.
    if (FBlink.TimerOn())
        return;
    FBlink.Start();
    ApplyBlink();
}

void THARTZorModelMeasWForm::StopBlinking()
{
    // Needs no such guard, since ApplyBlink compares before it touches the timer or the tooltip.
    FBlink.Stop();
    ApplyBlink();
}

void THARTZorModelMeasWForm::BlinkTick()
{
    // FBlink is told whether the timer is really running and works out the next state; only
    // ApplyBlink acts on it.
    FBlink.Tick(BlinkingTimer->isActive());
    ApplyBlink();
}

void THARTZorModelMeasWForm::ApplyBlink()
{
    // The one place where the timer is started or stopped. It acts only on a difference, because
    // starting a running QTimer again would restart its interval and delay the next tick.
    if (FBlink.TimerOn() != BlinkingTimer->isActive()) {
        if (FBlink.TimerOn())
            BlinkingTimer->start();
        else
            BlinkingTimer->stop();
    }
    SimulationLabel->setVisible(FBlink.LabelVisible());
    // Each poll comes here: a hint set again would cost the label an event.
    if (SimulationLabel->toolTip() != FBlink.LabelHint())
        SimulationLabel->setToolTip(FBlink.LabelHint());
}
