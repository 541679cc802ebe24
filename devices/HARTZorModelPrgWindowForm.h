#pragma once
// THARTZorModelPrgWForm: what the programming windows of the P350 family and
// the KR610 share. On top of the maker's window it carries the model's newer
// parameter model, to which the basic pages are bound, keeps it equal to the
// flat list that travels to the device, and adds the model's pages: the
// application, measurement, outputs, tank and table pages of the basic face,
// and the threshold settings, echo map, error masks, simulation, totaliser
// and factory reset of the advanced one.
#include "devices/HARTZorGenericPrgWindowForm.h"
#include "devices/ZorModelPrgRules.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>

class QComboBox;
class QLabel;
class TDevP350FlowMeasFrame;
class TDevTankSiloFrame;
class THARTUnitCodeTableComp;
class THART_ZorModelEngine;
class TModelOutputsFrame;
class TMyBaseComboBox;
class TMyImageList;
class TMyPHComboBoxForDTM;
class TMyPHSpinEditCustom;
class TMyPHSpinEditForDTM;
class TP350EchoListMapFrame;
class TParameterHolderV3;
class TSzimulaciosSettingsFrame;
class TThresholdSettingsListView;
class TVMT_OnOffWitRPanelListWTP_FrameV3;
class TZorHARTValueConverter;
class TZorModelParamMirror;
class TZx710ProDevErrorMasksHolder;
class TMyErrorMasksCheckBox;

class THARTZorModelPrgWForm : public THARTZorGenericPrgWForm {
    Q_OBJECT
public:
    THARTZorModelPrgWForm(const TZorDeviceModel& row, bool tessamount, THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                          TParameterHolder* aParameterHolder, QWidget* parent = nullptr);
    ~THARTZorModelPrgWForm() override;

    const TZorDeviceModel& Model() const { return FRow; }
    const TZorPrgModelTraits& Traits() const { return FTraits; }
    THART_ZorModelEngine* ModelEngine() const;
    TParameterHolderV3* ParameterHolderV3() const { return FParameterHolderV3.get(); }
    TZorHARTValueConverter* NHValueConverter() const { return FValueConverter.get(); }
    bool EnabledAutoValueConvertByUnitCodeVMT() const { return FEnabledAutoValueConvertByUnitCodeVMT; }
    // Ctrl+Shift+Alt+V.
    void ToggleAutoValueConvertByUnitCodeVMT();
    // Ctrl+Shift+Alt+F.
    void ToggleFastPageMode();
    // The program's "Fast page read/write mode", taken when the window is made.
    void SetFastPageRWModeEnabled(bool enabled);
    void ApplyDistanceUnits();
    // The distance unit of the simulation frame and the unit labels.
    QString DistanceUnitText() const { return FDistanceUnit; }
    // The state pictures of the pages' lines.
    const TMyImageList* PHV3ImageList() const { return FPHV3ImageList.get(); }

    // Basic pages.
    QWidget* ApplicationTabSheet = nullptr;
    QWidget* MeasurementConfigurationTabSheet = nullptr;
    QWidget* MeasurementConfiguration2TabSheet = nullptr; // P350 family
    QWidget* OutputsTabSheet = nullptr;
    QWidget* Outputs2TabSheet = nullptr; // KR610
    QWidget* MeasurementoptimalizationTabSheet = nullptr;
    QWidget* TankSiloParamtersTabSheet = nullptr;
    QWidget* LinearizaciosVMTTabSheet = nullptr;
    QWidget* AramloMennyisegTabSheet = nullptr; // P350 family
    TModelOutputsFrame* OutputsFrm = nullptr;
    TDevTankSiloFrame* TankSiloFrm = nullptr;
    TMyPHSpinEditForDTM* TotalTankVolumeSPE = nullptr;
    TVMT_OnOffWitRPanelListWTP_FrameV3* VMT_OnOffWitRPanelListWTP_Frm = nullptr;
    TDevP350FlowMeasFrame* FlowMeasFrm = nullptr;
    TMyPHComboBoxForDTM* CalculationSystemComboBox = nullptr;

    // Advanced pages.
    QWidget* ThresholdSettingsTabSheet = nullptr;
    QWidget* EchoMapTabSheet = nullptr;
    QWidget* ErrorMaskSettingsTabSheet = nullptr;
    TThresholdSettingsListView* MaskThresholdSettingsLV = nullptr;
    TThresholdSettingsListView* MainThresholdSettingsLV = nullptr;
    QPushButton* RefreshThresholdSettingsGomb = nullptr;
    QPushButton* SendThresholdSettingsGomb = nullptr;
    QPushButton* ResetThresholdSettingsGomb = nullptr;
    QPushButton* LoadThresholdSettingsFromFileGomb = nullptr;
    QPushButton* SaveThresholdSettingsToFileGomb = nullptr;
    TP350EchoListMapFrame* EchoListMapFrm = nullptr;
    TZx710ProDevErrorMasksHolder* DevErMH_P39 = nullptr;
    TZx710ProDevErrorMasksHolder* DevErMH_P38 = nullptr;
    QGroupBox* ErrorMaskP39GroupBox = nullptr;
    QGroupBox* ErrorMaskP38GroupBox = nullptr;
    TMyPHSpinEditForDTM* ErrorMaskValueSPE_ = nullptr;
    TMyPHSpinEditForDTM* ErrorMaskP38ValueSPE = nullptr;

    // Special page.
    QGroupBox* Totalizer_GroupBox = nullptr;
    QPushButton* ClearTOT1Gomb = nullptr;
    QGroupBox* SimulationSettingsGroupBox = nullptr;
    TSzimulaciosSettingsFrame* SzimulaciosSettingsFrm = nullptr;
    QPushButton* SimulationModeOnGomb = nullptr;
    QPushButton* SimulationModeOffGomb = nullptr;
    QPushButton* SimModeRefreshParamValuesFromDevGomb = nullptr;
    QGroupBox* FactoryResetSettingsGroupBox = nullptr;
    TMyBaseComboBox* FactoryResetModeValasztoComboBox = nullptr;
    QPushButton* SendFactoryResetGomb = nullptr;

    // Buttons.
    void SimModeRefreshParamValuesClick();
    void SimulationModeOnClick();
    void SimulationModeOffClick();
    void RefreshThresholdSettingsClick();
    void SendThresholdSettingsClick();
    void ResetThresholdSettingsClick();
    void SendFactoryResetClick();
    void ClearTOT1Click();
    void LoadThresholdSettingsFromFileClick();
    void SaveThresholdSettingsToFileClick();
    // The echo page's request codes (0 stop, 1/2 lists and maps, 101/102 list only).
    void EchoRequest(int code);
    // A curve-wide value typed on the echo page: it goes into the window's one
    // store, through the model as a basic page's edit does.
    void StoreEchoValue(int number, double value);
    // The echo page's Apply: the window's Send of every change.
    void ApplyFromEchoPage();

protected:
    void CollectSendInput(TPrgSendInput& input) override;
    bool SendSwitchesToTable(const TPrgSendInput& input) const override;
    void ApplySendPlan(const TPrgSendPlan& plan) override;
    TVMTList_FrameV3* TableCheckFrame() const override;
    void UpdateParameterItem(int index) override;
    void UpdateParameterItemsATError(int index, const QString& text) override;
    void ParameterItemUpdated(int number, const THART_ZorGenericParamItem& record) override;
    void HwCodeParameterChanged(TParameterItem* item) override;
    void ParamsAccepted(int what, int clear) override;
    bool PageHoldsRefusedValue() const override;
    void RefreshBasicModeFields() override;
    void RefreshAdvancedModeFields() override;
    void UserSecurityLevelChanged(uint8_t level) override;
    void UpdateDeviceStatusPanelFromHART_ErrANDStat() override;
    void AddExtraBatchesATFormShow() override;
    void AddExtraBatchesATReadAllParameters() override;
    void DoBeginLoadFileUpdate() override;
    void DoEndLoadFileUpdate() override;
    void LoadSettingsFromFile() override;
    void DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoOneDeviceCMDStart(uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num, TSystemStatus SystemStatus) override;
    void DoOneDeviceCMDEnd(bool ProgressEnd_EndError) override;
    void DoOneDeviceCMDEndCancel() override;
    void RepeatStopped() override;
    void ShowPageOfNode(QTreeWidgetItem* item) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* CreateApplicationPage();
    QWidget* CreateMeasurementConfigurationPage();
    QWidget* CreateMeasurementConfiguration2Page();
    QWidget* CreateOutputsPage();
    QWidget* CreateOutputs2Page();
    QWidget* CreateMeasurementOptimizationPage();
    QWidget* CreateTankSiloPage();
    QWidget* CreateOCTablePage();
    QWidget* CreateFlowPage();
    QWidget* CreateThresholdSettingsPage();
    QWidget* CreateEchoMapPage();
    QWidget* CreateErrorMaskPage();
    void AddSpecialGroups();
    QGroupBox* CreateErrorMaskGroup(const QString& caption, int parameter, TZx710ProDevErrorMasksHolder* holder,
                                    TMyPHSpinEditForDTM*& value);
    void RefreshErrorMaskGroups();
    void SimulationFieldsFromEngine();
    void SimulationFieldsFromOldModel();
    void RefreshFactoryResetModes();
    void SetSimulationGroupVisible(bool visible);
    bool StartModelBatch(TSystemStatus status);
    void SetVMTDimConverted(bool input, const QString& unit, uint8_t code);
    void EchoValuesFromList();
    void BoxTyped(TMyPHSpinEditCustom* box);

    // The model's row; it outlives the window (the table's rows are static).
    const TZorDeviceModel& FRow;
    const TZorPrgModelTraits FTraits;
    std::unique_ptr<TParameterHolderV3> FParameterHolderV3;
    std::unique_ptr<TMyImageList> FPHV3ImageList;
    std::unique_ptr<TZorHARTValueConverter> FValueConverter;
    std::unique_ptr<TZorModelParamMirror> FMirror;
    std::vector<TMyErrorMasksCheckBox*> FErrorMaskBoxes;
    // Lines whose own caption does not name their value ("Value:" under an
    // error-mask group): the name the window's messages give them.
    std::map<const QWidget*, QString> FLineNames;
    bool FEnabledAutoValueConvertByUnitCodeVMT = false;
    bool FSimParamsReadOnce = false;
    QString FDistanceUnit;
};

// The programming windows of one member of a family, by its row's type code:
// the plain one and the Tessamount-labelled one. Each family's window file
// holds the table of its members (TZorDeviceWindows makes a row's window from it).
using TZorMakeProgWindow = std::unique_ptr<THARTZorModelPrgWForm> (*)(THART_ZorModelEngine* engine,
                                                                     TBaseHARTNetwork* network,
                                                                     TParameterHolder* parameterHolder);
struct TZorProgWindowMakers {
    uint8_t DevTypeID;
    TZorMakeProgWindow Plain;
    TZorMakeProgWindow Tessamount;
};

template <class TWindow>
std::unique_ptr<THARTZorModelPrgWForm> ZorMakeProgWindow(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                                         TParameterHolder* parameterHolder)
{
    return std::make_unique<TWindow>(engine, network, parameterHolder);
}
