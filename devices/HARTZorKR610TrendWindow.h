#pragma once
// THARTZorKR610TrendWindow: the KR610's trend: PV, loop current, level and
// the secondary value, each on its own axis.
#include "devices/HARTZorGenTrendWindow.h"

class QLabel;

class THARTZorKR610TrendWindow : public THARTZorGenTrendWindow {
    Q_OBJECT

public:
    static constexpr int kSVSeries = 3;

    THARTZorKR610TrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent = nullptr);
    ~THARTZorKR610TrendWindow() override;

protected:
    bool AddNewMeasValues() override;
    void CreateExtraAxesAndSeries() override;
    void RefreshSeriesUnits() override;

private:
    QLabel* FPrimary = nullptr;
    QLabel* FSecondary = nullptr;
    QLabel* FCurrent = nullptr;
    QLabel* FLevel = nullptr;
};
