/*
 * Plots the KR610's measurements and shows the latest ones as text beside the trend. When a
 * polling pass has ended, AddNewMeasValues takes the values from the engine's measurement block,
 * updates the labels and units, and adds one sample to each of the four series under a common
 * time. Series are addressed by number, so the order in which CreateExtraAxesAndSeries adds them
 * has to match the numbers used when units and samples are set.
 */
#include "devices/HARTZorKR610TrendWindow.h"

#include "core/DelphiTypes.h"
#include "devices/ZorModelWinRules.h"
#include "hart/HARTZorGenMBlock.h"
#include "windows/TColorTable.h"

#include <QFormLayout>
#include <QLabel>

THARTZorKR610TrendWindow::THARTZorKR610TrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID,
                                                   QWidget* parent)
    : THARTZorGenTrendWindow(node, MyNodeID, MyDevID, parent)
{
    SetLeftManginInPixel(35);
    FPrimary = new QLabel(QStringLiteral("-"), this);
    FSecondary = new QLabel(QStringLiteral("-"), this);
    FCurrent = new QLabel(QStringLiteral("-"), this);
    FLevel = new QLabel(QStringLiteral("-"), this);
    LastValuesLayout()->addRow(tr("Primary value:"), FPrimary);
    LastValuesLayout()->addRow(tr("SV:"), FSecondary);
    LastValuesLayout()->addRow(tr("Current:"), FCurrent);
    LastValuesLayout()->addRow(tr("Level:"), FLevel);
}

THARTZorKR610TrendWindow::~THARTZorKR610TrendWindow()
{
    UncheckPolledParams();
}

void THARTZorKR610TrendWindow::CreateExtraAxesAndSeries()
{
    // The axis numbers returned here tie each series to its scale. The offsets -55 and -110 keep
    // the two extra axes apart.
    const int level = AddNewAxis(QStringLiteral("Level_Axis"), tr("LEV"), true, 0, 0, 0.0001, true, TColors::clBlue,
                                 -55, false);
    const int sv = AddNewAxis(QStringLiteral("SV_Axis"), tr("SV"), true, 0, 0, 0.001, true, TColors::clBlue, -110,
                              false);
    const QString format = QStringLiteral("#.###");
    // Level has to be added before SV: samples and units go to level as series 2 and to SV as
    // kSVSeries, which is 3.
    const int levelSeries = AddNewSeries(QStringLiteral("Series_Level"), tr("LEV"), TColors::clBlue, 1, false, level,
                                         format);
    // In level mode the PV is the level: the dashed level line lets the PV's show through.
    SetSeriesPenStyle(levelSeries, Qt::DashLine);
    AddNewSeries(QStringLiteral("Series_SV"), tr("SV"), TColors::clNavy, 1, false, sv, format);
}

void THARTZorKR610TrendWindow::RefreshSeriesUnits()
{
    // Each unit is set only after its value has been read at least once; until then the series
    // keeps the unit it has.
    const THART_ZorGenericMeasBlock* block = ZorMeasBlock();
    if (!block)
        return;
    // A unit is known once a reply brought it, with its value.
    if (block->EverRead(THART_GenericMeasBlock::mv_PV))
        SetSeriesMeasureUnit(block->PVUnit(), 0);
    if (block->EverRead(THART_GenericMeasBlock::mv_LEV))
        SetSeriesMeasureUnit(block->LEVunit(), 2);
    if (block->EverRead(THART_GenericMeasBlock::mv_SV))
        SetSeriesMeasureUnit(block->SVUnit(), kSVSeries);
}

bool THARTZorKR610TrendWindow::AddNewMeasValues()
{
    // False means that no sample was added: the pass is still running, there is no measurement
    // block, or the PV was read but is not valid.
    if (!PollingPassEnded())
        return false;
    const THART_ZorGenericMeasBlock* block = ZorMeasBlock();
    if (!block)
        return false;
    const TDateTime t = SetLastUpdateTime(NowDateTime());
    // Set before the validity check, so the current is still shown for a pass whose PV is not
    // valid.
    FCurrent->setText(zorwin::CurrentText(block->Current()));
    RefreshSeriesUnits();
    const bool pvRead = block->ReadInPass(THART_GenericMeasBlock::mv_PV);
    // Only a PV that was read and found invalid ends the pass here. A PV that was not read goes
    // on, and becomes a gap in series 0 while the other series may still get their values.
    if (pvRead && !block->PV_Valid()) {
        FPrimary->setText(zorwin::NotValidText());
        FSecondary->setText(zorwin::NotValidText());
        FLevel->setText(QStringLiteral("-"));
        return false; // nothing to archive for this pass
    }
    FPrimary->setText(zorwin::TrendPrimaryText(block->PV(), block->PVUnit(), block->ShortModeStateInStr()));
    FSecondary->setText(block->SV_Valid() ? zorwin::ValueWithUnit(block->SV(), block->SVUnit())
                                          : zorwin::NotValidText());
    FLevel->setText(zorwin::ValueWithUnit(block->LEV(), block->LEVunit(), 4));
    // Only what this polling pass read (the SV comes with command 141 alone):
    // a lost reply is a gap of this sample, "null" in the archive.
    AddSeriesValue(0, t, pvRead, block->PV());
    AddSeriesValue(1, t, block->ReadInPass(THART_GenericMeasBlock::mv_Current), block->Current());
    AddSeriesValue(2, t, block->ReadInPass(THART_GenericMeasBlock::mv_LEV), block->LEV());
    // SV needs both conditions: read in this pass and valid. Otherwise its sample is a gap, even
    // though the label may still show an earlier value.
    AddSeriesValue(kSVSeries, t, block->ReadInPass(THART_GenericMeasBlock::mv_SV) && block->SV_Valid(), block->SV());
    return true;
}
