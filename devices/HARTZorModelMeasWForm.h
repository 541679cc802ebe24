#pragma once
// THARTZorModelMeasWForm: what the P350-family and KR610 measurement windows
// share: PV, SV, current, level, totalisers, mode and status fields, the
// relay box, and the blinking "Simulation mode active!" label. The model
// windows choose which fields show.
#include "devices/ZorModelWinRules.h"
#include "windows/GenericMeasWGenGraphicForm.h"

class QLabel;
class TMeasValueField;
class QTimer;

class THARTZorModelMeasWForm : public TGenericMeasWFormGenGraphic {
    Q_OBJECT

public:
    struct TFields {
        bool Secondary = false;
        bool Totalisers = false;
        int LevelDecimals = 3;
    };

    THARTZorModelMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth,
                           int mwHeight, TFields fields);

    void DeviceErrorModeRefresh(bool) override {} // the error mode does not colour the group
    void RefreshPollingState(int p_state) override;
    // Takes the values only once the pass under way has read all it shows
    // (zorwin::MeasValuesReadTogether): "Last update:" is when they were read.
    void UpdateMeasValueInWindow() override;

    TMeasValueField* PrimaryValue = nullptr;
    TMeasValueField* SecondaryValue = nullptr;
    TMeasValueField* CurrentValue = nullptr;
    TMeasValueField* LevelValue = nullptr;
    TMeasValueField* TotalisersValue = nullptr;
    TMeasValueField* MeasModeValue = nullptr;
    TMeasValueField* StatusValue = nullptr;
    QLabel* SimulationLabel = nullptr;
    QTimer* BlinkingTimer = nullptr;

    // Yellow background of a value field.
    static bool IsYellow(const QWidget* field);

protected:
    void MeasValueUpdate() override;

private:
    bool ShownValuesReadTogether() const;
    static void SetLook(QWidget* field, const zorwin::TFieldLook& look);
    void StartBlinking();
    void StopBlinking();
    void BlinkTick();
    void ApplyBlink();

    TFields FFields;
    zorwin::TSimulationBlink FBlink;
    // Each poll brings the values again; most of the time formatting them is the window's largest cost.
    zorwin::TShownValueText FPrimaryText, FSecondaryText, FCurrentText, FLevelText, FTotalisersText;
};
