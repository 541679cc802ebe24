#include "devices/HARTZorP350TrendWindow.h"

#include "core/DelphiTypes.h"
#include "core/PollingParameterHolder.h"
#include "devices/ZorModelWinRules.h"
#include "hart/HARTZorGenMBlock.h"
#include "windows/TColorTable.h"

#include <QFormLayout>
#include <QLabel>

THARTZorP350TrendWindow::THARTZorP350TrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent)
    : THARTZorGenTrendWindow(node, MyNodeID, MyDevID, parent)
{
    SetLeftManginInPixel(35);
    FPrimary = new QLabel(QStringLiteral("-"), this);
    FCurrent = new QLabel(QStringLiteral("-"), this);
    FLevel = new QLabel(QStringLiteral("-"), this);
    LastValuesLayout()->addRow(tr("Primary value:"), FPrimary);
    LastValuesLayout()->addRow(tr("Current:"), FCurrent);
    LastValuesLayout()->addRow(tr("Level:"), FLevel);
}

THARTZorP350TrendWindow::~THARTZorP350TrendWindow()
{
    UncheckPolledParams();
}

TPollingParamItem* THARTZorP350TrendWindow::PolledParam(int number) const
{
    TPollingParamItems* table = PolledParams();
    return table ? table->FoundItem(number) : nullptr;
}

TPollingParamItem* THARTZorP350TrendWindow::SampledParam(int number) const
{
    TPollingParamItem* item = PolledParam(number);
    return item && item->UplDwnl() && item->Checked() ? item : nullptr;
}

void THARTZorP350TrendWindow::CreateExtraAxesAndSeries()
{
    const int level = AddNewAxis(QStringLiteral("Level_Axis"), tr("LEV"), true, 0, 0, 0.0001, true, TColors::clBlue,
                                 -55, false);
    const int tot = AddNewAxis(QStringLiteral("TOT_Axis"), tr("TOT1"), true, 0, 0, 0.1, true, TColors::clBlue, -110,
                               false);
    const int ampl = AddNewAxis(QStringLiteral("Ampl_Axis"), tr("Echo-Amplitude"), true, 0, 0, 0.1, true,
                                TColors::clBlue, -55, true);
    const QString format = QStringLiteral("#.###");
    const int levelSeries = AddNewSeries(QStringLiteral("Series_Level"), tr("LEV"), TColors::clBlue, 1, false, level,
                                         format);
    // In level mode the PV is the level: the dashed level line lets the PV's show through.
    SetSeriesPenStyle(levelSeries, Qt::DashLine);
    if (TPollingParamItem* p = PolledParam(kTOT1ParamNumber))
        FTOT1Series = AddNewSeries(QStringLiteral("Series_TOT1"), tr("TOT1"), TColors::clNavy, 1, p->Checked(), tot,
                                   format);
    if (TPollingParamItem* p = PolledParam(kAmplParamNumber))
        FAmplSeries = AddNewSeries(QStringLiteral("Series_Ampl"), tr("Echo-Amplitude"), TColors::clBlack, 1,
                                   p->Checked(), ampl, format);
}

void THARTZorP350TrendWindow::LegendClicked()
{
    if (TPollingParamItem* p = PolledParam(kTOT1ParamNumber); p && FTOT1Series >= 0)
        p->SetChecked(SeriesWanted(FTOT1Series));
    if (TPollingParamItem* p = PolledParam(kAmplParamNumber); p && FAmplSeries >= 0)
        p->SetChecked(SeriesWanted(FAmplSeries));
}

// What the window shows or archives, it reads: however a series came to show
// or its column to be ticked (a column of values never read would be "null"
// in every row, with no unit in the header).
void THARTZorP350TrendWindow::SeriesWantedChanged(int index)
{
    if (index >= 0 && (index == FTOT1Series || index == FAmplSeries))
        LegendClicked();
}

void THARTZorP350TrendWindow::RefreshSeriesUnits()
{
    const THART_ZorGenericMeasBlock* block = ZorMeasBlock();
    if (!block)
        return;
    // A unit is known once a reply brought it, with its value.
    if (block->EverRead(THART_GenericMeasBlock::mv_PV))
        SetSeriesMeasureUnit(block->PVUnit(), 0);
    if (block->EverRead(THART_GenericMeasBlock::mv_LEV))
        SetSeriesMeasureUnit(block->LEVunit(), 2);
    if (const TPollingParamItem* p = SampledParam(kTOT1ParamNumber); p && p->ValidValue())
        SetSeriesMeasureUnit(p->ValueUnitStr(), FTOT1Series);
    if (const TPollingParamItem* p = SampledParam(kAmplParamNumber); p && p->ValidValue())
        SetSeriesMeasureUnit(p->ValueUnitStr(), FAmplSeries);
}

bool THARTZorP350TrendWindow::SeriesSampled(int index) const
{
    if (index == FTOT1Series)
        return SampledParam(kTOT1ParamNumber) != nullptr;
    if (index == FAmplSeries)
        return SampledParam(kAmplParamNumber) != nullptr;
    return index >= 0 && index < SeriesCount();
}

bool THARTZorP350TrendWindow::AddNewMeasValues()
{
    if (!PollingPassEnded())
        return false;
    const THART_ZorGenericMeasBlock* block = ZorMeasBlock();
    if (!block)
        return false;
    const TDateTime t = SetLastUpdateTime(NowDateTime());
    FCurrent->setText(zorwin::CurrentText(block->Current()));
    const bool pvRead = block->ReadInPass(THART_GenericMeasBlock::mv_PV);
    if (pvRead && !block->PV_Valid()) {
        FPrimary->setText(zorwin::NotValidText());
        FLevel->setText(QStringLiteral("-"));
        RefreshSeriesUnits();
        return false; // nothing to archive for this pass
    }
    FPrimary->setText(zorwin::TrendPrimaryText(block->PV(), block->PVUnit(), block->ShortModeStateInStr()));
    FLevel->setText(zorwin::ValueWithUnit(block->LEV(), block->LEVunit()));
    // Only what this polling pass read: a lost reply, or a value from before
    // (another window's read, a series ticked after the pass chose its reads),
    // is a gap of this sample, "null" in the archive.
    AddSeriesValue(0, t, pvRead, block->PV());
    AddSeriesValue(1, t, block->ReadInPass(THART_GenericMeasBlock::mv_Current), block->Current());
    AddSeriesValue(2, t, block->ReadInPass(THART_GenericMeasBlock::mv_LEV), block->LEV());
    if (const TPollingParamItem* p = SampledParam(kTOT1ParamNumber); p && FTOT1Series >= 0)
        AddSeriesValue(FTOT1Series, t, p->ValidValue(), p->Value());
    if (const TPollingParamItem* p = SampledParam(kAmplParamNumber); p && FAmplSeries >= 0)
        AddSeriesValue(FAmplSeries, t, p->ValidValue(), p->Value());
    RefreshSeriesUnits();
    return true;
}

QString THARTZorP350TrendWindow::PrimaryText() const
{
    return FPrimary->text();
}

QString THARTZorP350TrendWindow::CurrentText() const
{
    return FCurrent->text();
}

QString THARTZorP350TrendWindow::LevelText() const
{
    return FLevel->text();
}
