#include "devices/HARTZorGenTrendWindow.h"

#include "core/DelphiTypes.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/HARTGenericMeasBlock.h"
#include "hart/HARTZorGenMBlock.h"

THARTZorGenTrendWindow::THARTZorGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent)
    : TGenTrendWindow(node, MyNodeID, MyDevID, parent)
{
}

bool THARTZorGenTrendWindow::AddNewMeasValues()
{
    // Only the polling passes' replies are samples; a single read is not.
    const TDev_HartGeneric* node = Node();
    const TBaseHARTNetwork* network = node ? node->Network() : nullptr;
    const int state = network ? network->PollingProgressState() : -1;
    if (state != 12 && state != 13)
        return false;
    const THART_Generic* engine = Engine();
    const THART_GenericMeasBlock* block = engine ? engine->MeasBlock() : nullptr;
    if (!block)
        return false;
    RefreshSeriesUnits();
    const auto* zor = dynamic_cast<const THART_ZorGenericMeasBlock*>(block);
    const bool valid = zor ? zor->PV_Valid() : block->Valid();
    if (!valid)
        return false; // nothing to archive for this pass
    const TDateTime t = SetLastUpdateTime(NowDateTime());
    AddSeriesXY(0, {}, t, block->PV());
    AddSeriesXY(1, {}, t, block->Current());
    return true;
}

void THARTZorGenTrendWindow::RefreshSeriesUnits()
{
    const THART_Generic* engine = Engine();
    if (const THART_GenericMeasBlock* block = engine ? engine->MeasBlock() : nullptr)
        SetSeriesMeasureUnit(block->PVUnit(), 0);
}
