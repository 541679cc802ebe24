#pragma once
// THARTZorGenTrendWindow: the trend of a maker's device that has no model
// trend window: PV and loop current, sampled while the network polls.
#include "windows/GenTrendWindow.h"

class THARTZorGenTrendWindow : public TGenTrendWindow {
    Q_OBJECT

public:
    THARTZorGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent = nullptr);

protected:
    bool AddNewMeasValues() override;
    void CreateExtraAxesAndSeries() override {}
    void RefreshSeriesUnits() override;
};
