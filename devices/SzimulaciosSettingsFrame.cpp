/*
 * Builds the simulation panel and gives its host plain getters and setters over the widgets, which
 * are themselves the only store of the values. The selected mode drives the rest: RefreshEnabled
 * turns the four parameter edits on or off from it, and runs after construction, after a user's
 * choice and after SetSimMode. Values can be set while the edits are disabled, because the setters
 * write to the widgets directly.
 */
#include "devices/SzimulaciosSettingsFrame.h"

#include "controls/CaptionValueComboBoxView.h"
#include "controls/NumberBoxView.h"
#include "devices/ZorModelFrameRules.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>


TSzimulaciosSettingsFrame::TSzimulaciosSettingsFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    ModeGroup = new QGroupBox(tr("Simulation mode (P84)"), this);
    auto* modeLayout = new QVBoxLayout(ModeGroup);
    SimulationModeComboBox = new TMyBaseComboBox(ModeGroup);
    SimulationModeComboBox->SetCaptionValueMode(true);
    SimulationModeComboBox->SetItems(zorframes::SimulationModeItems());
    modeLayout->addWidget(SimulationModeComboBox);
    layout->addWidget(ModeGroup);

    ParamsGroup = new QGroupBox(tr("Simulation parameters"), this);
    auto* grid = new QGridLayout(ParamsGroup);
    int row = 0;
    // Adds one caption, edit and optional unit line to the grid. It captures row by reference, so
    // each call moves on to the next line, and it returns the caption label for callers that must
    // hide it later.
    const auto addRow = [&](const QString& caption, QWidget* edit, QLabel* unit) {
        auto* label = new QLabel(caption, ParamsGroup);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
        return label;
    };
    SimCycleTimeValueSPE = new TIntegerSpinBox(ParamsGroup);
    SimCycleTimeValueSPE->setRange(0, 999);
    // Without this the box would start at 0, which the range also allows.
    SimCycleTimeValueSPE->setValue(60);
    addRow(tr("Simulation cycle time (P85):"), SimCycleTimeValueSPE, new QLabel(tr("sec"), ParamsGroup));
    const double big = 1e9;
    SimLowerValueSPE = new TNumberSpinBox(ParamsGroup);
    // Values are rounded to three decimals when stored, so a limit set as 1.23456 reads back as
    // 1.235.
    SimLowerValueSPE->setDecimals(3);
    SimLowerValueSPE->setRange(-big, big);
    SimLowerValueUnitLabel = new QLabel(ParamsGroup);
    addRow(tr("Simulation lower value (P86):"), SimLowerValueSPE, SimLowerValueUnitLabel);
    SimUpperValueSPE = new TNumberSpinBox(ParamsGroup);
    SimUpperValueSPE->setDecimals(3);
    SimUpperValueSPE->setRange(-big, big);
    SimUpperValueUnitLabel = new QLabel(ParamsGroup);
    addRow(tr("Simulation upper value (P87):"), SimUpperValueSPE, SimUpperValueUnitLabel);
    SimOverAllTimeValueSPE = new TIntegerSpinBox(ParamsGroup);
    // The minimum of 1 lifts the spin box's initial 0, so the overall time reads 1 until it is
    // set.
    SimOverAllTimeValueSPE->setRange(1, 9999);
    FOverAllTimeUnit = new QLabel(tr("min"), ParamsGroup);
    // The caption and unit label are kept because SetOverAllTimeEditVisible has to hide them along
    // with the edit.
    FOverAllTimeCaption = addRow(tr("Simulation overall time (P88):"), SimOverAllTimeValueSPE, FOverAllTimeUnit);
    grid->setColumnStretch(1, 1);
    layout->addWidget(ParamsGroup);
    layout->addStretch();

    // The activated signal comes only from a user's choice, not from a change made in code; that
    // is why SetSimMode calls RefreshEnabled itself.
    connect(SimulationModeComboBox, &QComboBox::activated, this, [this] { RefreshEnabled(); });
    RefreshEnabled();
}

int TSzimulaciosSettingsFrame::SimMode() const
{
    return SimulationModeComboBox->currentIndex() < 0 ? -1 : SimulationModeComboBox->CaptionValueInInteger();
}

void TSzimulaciosSettingsFrame::SetSimMode(int value)
{
    // Selecting by value may find no entry. For a mode 9 that is not in the list, the first
    // attempt leaves SimMode() different from 9, so an entry for 9 is added and selected. Asking
    // for the mode already selected skips this, so no duplicate entry is added.
    if (value != SimMode()) {
        SimulationModeComboBox->SetCaptionValueInInteger(value);
        // A mode the list has no text for gets an entry showing its number.
        if (value >= 0 && SimMode() != value) {
            SimulationModeComboBox->AddItem(zorframes::SimulationModeItemFor(value));
            SimulationModeComboBox->SetCaptionValueInInteger(value);
        }
        // A negative value means no selection, matching the -1 that SimMode() returns for it.
        if (value < 0)
            SimulationModeComboBox->setCurrentIndex(-1);
    }
    RefreshEnabled();
}

bool TSzimulaciosSettingsFrame::IsSimModeOn() const
{
    return zorframes::IsSimModeOn(SimMode());
}

void TSzimulaciosSettingsFrame::RefreshEnabled()
{
    const bool on = IsSimModeOn();
    // The casts give the list one element type; the edits have different spin box classes, and the
    // loop's type could not be deduced otherwise.
    for (QWidget* w : { static_cast<QWidget*>(SimCycleTimeValueSPE), static_cast<QWidget*>(SimLowerValueSPE),
                        static_cast<QWidget*>(SimUpperValueSPE), static_cast<QWidget*>(SimOverAllTimeValueSPE) })
        w->setEnabled(on);
}

int TSzimulaciosSettingsFrame::SimCycleTime() const
{
    return SimCycleTimeValueSPE->value();
}

void TSzimulaciosSettingsFrame::SetSimCycleTime(int value)
{
    SimCycleTimeValueSPE->setValue(value);
}

double TSzimulaciosSettingsFrame::SimLowerValue() const
{
    return SimLowerValueSPE->value();
}

void TSzimulaciosSettingsFrame::SetSimLowerValue(double value)
{
    // A value outside the range set in the constructor is clamped by the spin box, so reading it
    // back can give a different number.
    SimLowerValueSPE->setValue(value);
}

double TSzimulaciosSettingsFrame::SimUpperValue() const
{
    return SimUpperValueSPE->value();
}

void TSzimulaciosSettingsFrame::SetSimUpperValue(double value)
{
    SimUpperValueSPE->setValue(value);
}

int TSzimulaciosSettingsFrame::SimOverAllTime() const
{
    return SimOverAllTimeValueSPE->value();
}

void TSzimulaciosSettingsFrame::SetSimOverAllTime(int value)
{
    SimOverAllTimeValueSPE->setValue(value);
}

QString TSzimulaciosSettingsFrame::SimParamsUnitsStr() const
{
    // Reading the lower label is enough, since the setter writes the same text to both.
    return SimLowerValueUnitLabel->text();
}

void TSzimulaciosSettingsFrame::SetSimParamsUnitsStr(const QString& unit)
{
    SimLowerValueUnitLabel->setText(unit);
    SimUpperValueUnitLabel->setText(unit);
}

bool TSzimulaciosSettingsFrame::OverAllTimeEditVisible() const
{
    // Uses isHidden() rather than isVisible(), which would also be false while the host window
    // itself is not yet shown.
    return !SimOverAllTimeValueSPE->isHidden();
}

void TSzimulaciosSettingsFrame::SetOverAllTimeEditVisible(bool visible)
{
    for (QWidget* w : { static_cast<QWidget*>(SimOverAllTimeValueSPE), static_cast<QWidget*>(FOverAllTimeCaption),
                        static_cast<QWidget*>(FOverAllTimeUnit) })
        w->setVisible(visible);
}
