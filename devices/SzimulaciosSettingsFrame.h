#pragma once
// TSzimulaciosSettingsFrame: the simulation settings of the model programming
// windows: mode (P84), cycle time (P85), lower and upper value (P86, P87) and
// overall time (P88). The host window reads and writes the values itself; the
// four parameter edits are enabled only while a mode is on.
#include <QFrame>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class TMyBaseComboBox;

class TSzimulaciosSettingsFrame : public QFrame {
    Q_OBJECT

public:
    explicit TSzimulaciosSettingsFrame(QWidget* parent = nullptr);

    // The selected mode item's value; -1 with none.
    int SimMode() const;
    void SetSimMode(int value);
    int SimCycleTime() const;
    void SetSimCycleTime(int value);
    double SimLowerValue() const;
    void SetSimLowerValue(double value);
    double SimUpperValue() const;
    void SetSimUpperValue(double value);
    int SimOverAllTime() const;
    void SetSimOverAllTime(int value);
    QString SimParamsUnitsStr() const;
    void SetSimParamsUnitsStr(const QString& unit);
    bool OverAllTimeEditVisible() const;
    void SetOverAllTimeEditVisible(bool visible);
    bool IsSimModeOn() const;

    QGroupBox* ModeGroup = nullptr;
    QGroupBox* ParamsGroup = nullptr;
    TMyBaseComboBox* SimulationModeComboBox = nullptr;
    QSpinBox* SimCycleTimeValueSPE = nullptr;
    QDoubleSpinBox* SimLowerValueSPE = nullptr;
    QLabel* SimLowerValueUnitLabel = nullptr;
    QDoubleSpinBox* SimUpperValueSPE = nullptr;
    QLabel* SimUpperValueUnitLabel = nullptr;
    QSpinBox* SimOverAllTimeValueSPE = nullptr;

private:
    void RefreshEnabled();

    QLabel* FOverAllTimeCaption = nullptr;
    QLabel* FOverAllTimeUnit = nullptr;
};
