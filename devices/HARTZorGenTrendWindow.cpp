/*
 * Feeds a trend chart with two series, PV as series 0 and loop current as series 1.
 * AddNewMeasValues first asks PollingPassEnded, whose gate goes by the network's progress state
 * and the engine's receive count. Both values of a pass share one timestamp, and one the pass did
 * not read is passed on as not valid.
 */
#include "devices/HARTZorGenTrendWindow.h"

#include "core/DelphiTypes.h"
#include "core/PollingParameterHolder.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/HARTGenericMeasBlock.h"
#include "hart/HARTZorGenMBlock.h"
#include "hart/HARTZorGeneric.h"

THARTZorGenTrendWindow::THARTZorGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent)
    : TGenTrendWindow(node, MyNodeID, MyDevID, parent)
{
}

bool THARTZorGenTrendWindow::AddNewMeasValues()
{
    // Asked first and once per update: the gate opens once per pass, so a second call could find
    // it closed.
    if (!PollingPassEnded())
        return false;
    const THART_Generic* engine = Engine();
    const THART_GenericMeasBlock* block = engine ? engine->MeasBlock() : nullptr;
    if (!block)
        return false;
    RefreshSeriesUnits();
    const auto* zor = dynamic_cast<const THART_ZorGenericMeasBlock*>(block);
    const bool pvRead = block->ReadInPass(THART_GenericMeasBlock::mv_PV);
    const bool valid = zor ? zor->PV_Valid() : block->Valid();
    // A PV that was read but is not valid drops the whole pass, current included. A PV that was
    // not read goes on, so the current is still recorded beside the gap.
    if (pvRead && !valid)
        return false; // nothing to archive for this pass
    const TDateTime t = SetLastUpdateTime(NowDateTime());
    // Only what this polling pass read: a lost reply is a gap, "null" in the archive.
    AddSeriesValue(0, t, pvRead, block->PV());
    AddSeriesValue(1, t, block->ReadInPass(THART_GenericMeasBlock::mv_Current), block->Current());
    return true;
}

bool THARTZorGenTrendWindow::PollingPassEnded()
{
    // Only the polling passes' replies are samples; a single read is not.
    const TDev_HartGeneric* node = Node();
    const TBaseHARTNetwork* network = node ? node->Network() : nullptr;
    const THART_Generic* engine = Engine();
    if (!network || !engine)
        return false;
    return FPassGate.Open(network->PollingProgressState(), engine->RxCount());
}

void THARTZorGenTrendWindow::RefreshSeriesUnits()
{
    const THART_Generic* engine = Engine();
    const THART_GenericMeasBlock* block = engine ? engine->MeasBlock() : nullptr;
    // Until a first PV reply the block has no unit from the device, so the series keeps the one it
    // has.
    if (block && block->EverRead(THART_GenericMeasBlock::mv_PV))
        SetSeriesMeasureUnit(block->PVUnit(), 0);
}

const THART_ZorGenericMeasBlock* THARTZorGenTrendWindow::ZorMeasBlock() const
{
    const THART_Generic* engine = Engine();
    return engine ? dynamic_cast<const THART_ZorGenericMeasBlock*>(engine->MeasBlock()) : nullptr;
}

TPollingParamItems* THARTZorGenTrendWindow::PolledParams() const
{
    auto* zor = dynamic_cast<THART_ZorGeneric*>(Engine());
    return zor && zor->PollingParameterHolder() ? zor->PollingParameterHolder()->PollingParameterTable() : nullptr;
}

void THARTZorGenTrendWindow::UncheckPolledParams()
{
    if (TPollingParamItems* table = PolledParams()) {
        table->BeginUpdate();
        table->UnCheckedAll();
        table->EndUpdate();
    }
}
