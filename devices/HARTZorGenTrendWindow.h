#pragma once
// THARTZorGenTrendWindow: the trend of a maker's device that has no model
// trend window: PV and loop current, sampled while the network polls.
#include "devices/ZorModelWinRules.h"
#include "windows/GenTrendWindow.h"

class THART_ZorGenericMeasBlock;
class TPollingParamItems;

class THARTZorGenTrendWindow : public TGenTrendWindow {
    Q_OBJECT

public:
    THARTZorGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent = nullptr);

protected:
    bool AddNewMeasValues() override;
    void CreateExtraAxesAndSeries() override {}
    void RefreshSeriesUnits() override;
    // True once per polling pass over the device, at its end (states 12 and 13).
    bool PollingPassEnded();
    const THART_ZorGenericMeasBlock* ZorMeasBlock() const;
    // The engine's polling parameter table (none for other engines).
    TPollingParamItems* PolledParams() const;
    // One bracket: nothing stays marked for polling once a model trend goes.
    void UncheckPolledParams();

private:
    zorwin::TTrendPassGate FPassGate;
};
