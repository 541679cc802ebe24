#pragma once
// THARTZorP350TrendWindow: the P350 family's trend: PV, loop current and
// level, and, when the engine's polling table has them, the totaliser TOT1
// (parameter 77) and the echo amplitude (parameter 72). Ticking those two
// series in the legend, or their columns for the archive, marks their
// parameters for polling.
#include "devices/HARTZorGenTrendWindow.h"

class QLabel;
class TPollingParamItem;

class THARTZorP350TrendWindow : public THARTZorGenTrendWindow {
    Q_OBJECT

public:
    static constexpr int kTOT1ParamNumber = 77;
    static constexpr int kAmplParamNumber = 72;

    THARTZorP350TrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent = nullptr);
    ~THARTZorP350TrendWindow() override;

    // -1 when the series was not added.
    int TOT1SeriesIndex() const { return FTOT1Series; }
    int AmplSeriesIndex() const { return FAmplSeries; }
    QString PrimaryText() const;
    QString CurrentText() const;
    QString LevelText() const;
    // Marks TOT1 and the echo amplitude for polling while their series show
    // (after a legend click, the Series menu, Show All or Hide All) or their
    // columns are ticked for the archive.
    void LegendClicked();

protected:
    void SeriesWantedChanged(int index) override;
    bool AddNewMeasValues() override;
    void CreateExtraAxesAndSeries() override;
    void RefreshSeriesUnits() override;
    bool SeriesSampled(int index) const override;

private:
    TPollingParamItem* PolledParam(int number) const;
    // The parameter is both read while polling and ticked.
    TPollingParamItem* SampledParam(int number) const;

    int FTOT1Series = -1;
    int FAmplSeries = -1;
    QLabel* FPrimary = nullptr;
    QLabel* FCurrent = nullptr;
    QLabel* FLevel = nullptr;
};
