#pragma once
// The modal editor of one threshold setting point, opened from the threshold
// settings list views. On Ok the point takes the edited values (each value
// its own limits refuse stays as it was) and is marked modified.
#include "echomap/ThresholdEditSpinsView.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TThresholdSettingsItemEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TThresholdSettingsItemEditForm(QWidget* owner = nullptr);
    ~TThresholdSettingsItemEditForm() override;

    // Not owned; must outlive the dialog or be set to null first.
    TThresholdSettingsItem* ThresholdSettingsItem() const { return FThresholdSettingsItem; }
    void SetThresholdSettingsItem(TThresholdSettingsItem* item);
    bool EditAllFieldsEnabled() const { return FEditAllFieldsEnabled; }
    void SetEditAllFieldsEnabled(bool on);
    // The descriptor whose gain and offset carry the levels to the device
    // (not owned): the editor then shows the level the device will hold.
    void SetThresholdCurveDescriptor(const TBaseThresholdCurveDescriptorSettings* descriptor);

    QLineEdit* NameValueEdit = nullptr;
    QCheckBox* EnabledCheckBox = nullptr;
    QCheckBox* LockedOnCheckBox = nullptr;
    QWidget* TopPanel2 = nullptr;
    QWidget* TopPanel3 = nullptr;
    QSpinBox* ADCValueSPE = nullptr;
    // The level the device will hold for the typed ADC value, or why it cannot.
    QLabel* DeviceADCValueLabel = nullptr;
    QDoubleSpinBox* DistanceSPE = nullptr;
    QLabel* DistanceUnitLabel = nullptr;
    QDoubleSpinBox* DistWidthSPE = nullptr;
    QLabel* DistWidthUnitLabel = nullptr;
    QLabel* DistWidthCaption = nullptr;
    QDoubleSpinBox* AmplitudeSPE = nullptr;
    QLabel* AmplitudeUnitLabel = nullptr;
    QSpinBox* DistCoarseValueSPE = nullptr;
    QSpinBox* WithCoarseValueSPE = nullptr;
    QLabel* WithCoarseCaption = nullptr;
    QPushButton* ApplyGomb = nullptr;
    QPushButton* CancelGomb = nullptr;

    // What the controls hold now.
    TThresholdPointEditValues EditValues() const;

private:
    void FillControls();
    TThresholdPointEditControls Controls() const;
    void ApplyGombClick();
    TThresholdLevelCheck CheckADCValue() const;
    void RefreshDeviceADCValue();

    TThresholdSettingsItem* FThresholdSettingsItem = nullptr;
    const TBaseThresholdCurveDescriptorSettings* FDescriptor = nullptr;
    bool FEditAllFieldsEnabled = false;
};
