#pragma once
// TGenericMeasWFormGenGraphic: the controls every measurement window shares
// (identity box, relay box, "Measurements:" group with the polling LED and
// the two "Show ..." check boxes) and the refreshers that drive them. The
// model windows put their values into MeasurementsLayout().
#include "windows/GenericMeasWForm.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TPollingLedView;

class TGenericMeasWFormGenGraphic : public TGenericMeasWForm {
    Q_OBJECT

public:
    TGenericMeasWFormGenGraphic(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth,
                                int mwHeight);

    bool RelayBoxOn() const;
    void SetRelayBoxOn(bool on);

    void DeviceStatusWinStateChanged(bool on) override;
    void DeviceInfoPanelRefresh(bool state_on) override;
    void DeviceErrorStatPanelRefresh(bool) override {}
    void DeviceStatusStatPanelRefresh(bool) override {}
    void DeviceErrorModeRefresh(bool error_on) override;
    void RefreshPollingState(int p_state) override;
    void RefreshMeasWindowCaption() override;
    void UpdateMeasValueInWindow() override;

    // The LED as last set (tests read it without pixels).
    TPollingLed PollingLed() const { return FLed; }

    QGroupBox* DeviceGroup = nullptr;
    QGroupBox* RelayGroup = nullptr;
    QLabel* RelayStateLabel = nullptr;
    QGroupBox* MeasurementsGroup = nullptr;
    TPollingLedView* PollingLedView = nullptr;
    QCheckBox* ShowDeviceInfoCheckBox = nullptr;
    QCheckBox* ShowDeviceStatusCheckBox = nullptr;
    QLabel* DeviceIDValue = nullptr;
    QLabel* FactoryIDValue = nullptr;
    QLabel* DeviceTypeValue = nullptr;
    QLabel* TagValue = nullptr;
    QLabel* DescriptorValue = nullptr;
    QLabel* LastUpdateValue = nullptr;

protected:
    QVBoxLayout* MeasurementsLayout() const { return FMeasurementsLayout; }
    virtual void BeforeMeasValueUpdate() {}
    // The values themselves; empty here.
    virtual void MeasValueUpdate() {}
    virtual void AfterMeasValueUpdate() {}
    virtual void RelayBoxChanged(bool) {}
    void showEvent(QShowEvent* event) override;

private:
    void RefreshIdentityFields();
    void ShowLastUpdate();

    QVBoxLayout* FMeasurementsLayout = nullptr;
    TPollingLed FLed;
    qint64 FLastUpdate = 0; // ms since the epoch; 0: never updated
    bool FEventDisabled = false;
};
