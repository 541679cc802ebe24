#pragma once
// The dialog in which the user chooses how a network reaches its devices:
// communication mode, port (kept up to date from the port list while the
// dialog is open), the transport's timing and the detection range. It edits a
// working copy of the network settings and marks the chosen port as used on
// OK; everything that talks to a modem is left to handlers its owner installs.
#include "app/NodeNetworkSettingsHolder.h"
#include "comm/CommPortListHolder.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TMyBaseComboBox;

enum TStartRefreshMode {
    tSRefM_Idle,
    tSRefM_ManualRefresh,
    tSRefM_ManualRefreshDevArrived,
    tSRefM_ManualRefreshDevRemoved,
    tSRefM_AutoRefreshDevArrived,
    tSRefM_AutoRefreshDevRemoved,
    tSRefM_FirstShow,
};

// "Further modem settings...": returns what to do with aSelectedPortName, a
// TMoreModemSettingsAnswer (a value not listed does nothing).
enum TMoreModemSettingsAnswer : int {
    mmsa_Cancel = -2,                // the dialog's Cancel
    mmsa_Nothing = -1,
    mmsa_SelectOrFreeModem = 0,      // select it or the first free modem
    mmsa_SelectOrFreeModemAndOk = 1, // the same and OK
    mmsa_Select = 2,
    mmsa_SelectAndOk = 3,
};
using TMoreModemSettingsEvent
    = std::function<int(QObject* Sender, QString& aSelectedPortName, TCommunicationMode aSelectedCommunicationMode)>;
using TMoreModemSettingsSendCmdEvent = std::function<bool(QObject* Sender, const QString& aSelectedPortName,
                                                          TCommunicationMode aSelectedCommunicationMode, bool aLPOnOffCmd,
                                                          bool aRSOnOffCmd)>;
using TMoreModemSettingsRefreshStatusEvent
    = std::function<bool(QObject* Sender, const QString& aSelectedPortName, TCommunicationMode aSelectedCommunicationMode,
                         bool& aLPOnOffSt, bool& aRSOnOffSt)>;

class TAddNetworkForm : public QDialog {
    Q_OBJECT

public:
    // Port-list group of the Modbus controllers (the list has none yet).
    static constexpr int32_t kGroupModbus = 5000;

    explicit TAddNetworkForm(QWidget* owner = nullptr);
    ~TAddNetworkForm() override;

    // The working settings; writing copies the given ones and reloads the controls.
    TNodeNetworkSettingsHolder* NetworkSettings() const { return FAktNetworkSettings.get(); }
    void SetNetworkSettings(const TNodeNetworkSettingsHolder* settings);
    // The owner's defaults (not owned; must outlive the dialog's use of them).
    TNodeNetworkSettingsHolder* DefaultNetworkSettings() const { return FDefaultNetworkSettings; }
    void SetDefaultNetworkSettings(TNodeNetworkSettingsHolder* settings) { FDefaultNetworkSettings = settings; }
    int NodeID() const { return FAktNodeID; }
    void SetNodeID(int id);
    TCommunicationPortList* CommunicationPortList() const { return FCommunationPortLista.data(); }
    void SetCommunicationPortList(TCommunicationPortList* list);
    bool SpecialDetectModeEnabledAndVisible() const { return FSpecialDetectModeEnabledAndVisible; }
    void SetSpecialDetectModeEnabledAndVisible(bool value);

    // The link kind being edited; a change refills the port box for it.
    TCommunicationMode WorkingMode() const { return FAktNetworkSettings->SelectedCommunicationMode(); }
    void SetWorkingMode(TCommunicationMode mode);
    QString SelectedComPort() const { return FAktNetworkSettings->SelectedComPort(); }
    void SetSelectedComPort(const QString& name);
    TCommunicationPortListItem* SelectedComPortListItem() const;
    // The port the edited network already uses; empty when adding.
    QString EntryComPort() const { return FBelepoComport; }

    void InitWorkingSettings();
    void RefreshNetworkSettings();
    void RefreshAllNetworkSettingsFromOut() { LoadFieldsFromSettings(); }
    void SaveWorkingSettingsAsDefault();
    void SetMoreMode(bool on);
    void UpadateRSLPButtonsStates(bool aLPOnOffState, bool aRSOnOffState);
    void StartPortListRefresh(TStartRefreshMode mode);

    bool SelfRefreshProgress() const { return FSelfRefreshProgress; }
    bool BfStateLP() const { return FBfStateLP; }
    bool BfStateRS() const { return FBfStateRS; }

    TMoreModemSettingsEvent OnClickMoreModemSettingsGomb;
    TMoreModemSettingsSendCmdEvent OnMoreModemSettingsSendCmd;
    TMoreModemSettingsRefreshStatusEvent OnMoreModemSettingsRefreshStatus;
    std::function<void(QObject* Sender, int result)> OnAfterClosedForm;
    TNotifyEvent OnAfterShowForm;
    // How long a refresh may stay silent after the port list stopped before
    // the dialog stops waiting for its end notice.
    int RefreshWatchdogMs = 500;

    // Buttons' bodies, callable directly.
    void OkClick();
    void CancelClick();
    void RefreshClick() { StartPortListRefresh(tSRefM_ManualRefresh); }
    void MoreLessClick() { SetMoreMode(!FAktNetworkSettings->MoreModeOn()); }
    void ClearDefaultSettingsClick();
    void MoreModemSettingsClick();
    void LPButtonClick();
    void RSButtonClick();

    // Controls, for the owner's tests.
    TMyBaseComboBox* ComModeComboBox() const { return FComModeCombo; }
    TMyBaseComboBox* PortComboBox() const { return FPortCombo; }
    QSpinBox* TimeoutSpinEdit() const { return FTimeoutSpin; }
    QSpinBox* CycleTimeSpinEdit() const { return FCycleTimeSpin; }
    QGroupBox* SpecialDetectGroup() const { return FSpecialDetectGroup; }
    QSpinBox* StartAddressSpinEdit() const { return FStartAddressSpin; }
    QSpinBox* EndAddressSpinEdit() const { return FEndAddressSpin; }
    QSpinBox* MaxRetrySpinEdit() const { return FMaxRetrySpin; }
    QCheckBox* OnlyFirstDetectCheckBox() const { return FOnlyFirstCheck; }
    QCheckBox* SaveAsDefaultCheckBox() const { return FSaveAsDefaultCheck; }
    QCheckBox* FullRangeCheckBox() const { return FFullRangeCheck; }
    QCheckBox* AutoUpdateCheckBox() const { return FAutoUpdateCheck; }
    QWidget* MoreSettingsPanel() const { return FMorePanel; }
    QPushButton* MoreModemSettingsButton() const { return FMoreModemButton; }
    QPushButton* LPButton() const { return FLPButton; }
    QPushButton* RSButton() const { return FRSButton; }
    QPushButton* MoreLessButton() const { return FMoreLessButton; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildUi();
    void WireControls();
    void LoadFieldsFromSettings();
    void LoadDetectFieldsFromSettings();
    void ShowMoreLessState();
    void FillPortComboBox();
    // A shown dialog grows to its port box's longest text (within the screen), never shrinks.
    void WidenToPortTexts();
    void UpdatePortItemButtons(TCommunicationPortListItem* item);
    bool RefreshLPRSStatus(const QString& port, TCommunicationMode mode, bool& lp, bool& rs);
    bool SendLPRSCmd(bool lp, bool rs);
    void SetLPRSButtons(bool lp, bool rs);
    void SelectEntryPort(const QString& port);
    void SelectPortOrFirstFreeModem(QString port);
    QString ComboPortName() const;
    TCommunicationPortListItem* FindPortItem(const QString& name) const;

    // Port list notices.
    void PortListRefreshStarted();
    void PortListRefreshEnded();
    void PortListDevicesArrived();
    void PortListDevicesRemoved();
    void RefreshEndedManual();
    void RefreshEndedDevArrived();
    void RefreshEndedDevRemoved();
    void FinishRefresh();
    void CheckRefreshWatchdog();

    std::unique_ptr<TNodeNetworkSettingsHolder> FAktNetworkSettings;
    TNodeNetworkSettingsHolder* FDefaultNetworkSettings = nullptr;
    int FAktNodeID = -1;
    QPointer<TCommunicationPortList> FCommunationPortLista;
    std::unique_ptr<TCommPortListEventLink> FCommPortListEventLink;
    QString FBelepoComport;
    bool FSpecialDetectModeEnabledAndVisible = false;
    bool FAutoMoreModeCloseOn = true;
    bool FSelfRefreshProgress = false;
    TStartRefreshMode FRefreshModeState = tSRefM_Idle;
    bool FMoreModemSettingsActive = false;
    bool FBfStateLP = false;
    bool FBfStateRS = false;
    bool FRSLPButtonsProgress = false;
    bool FLoadingFields = false;
    QTimer* FRefreshWatchdog = nullptr;

    TMyBaseComboBox* FComModeCombo = nullptr;
    TMyBaseComboBox* FPortCombo = nullptr;
    QToolButton* FRefreshButton = nullptr;
    QSpinBox* FTimeoutSpin = nullptr;
    QPushButton* FMoreModemButton = nullptr;
    QWidget* FMorePanel = nullptr;
    QSpinBox* FCycleTimeSpin = nullptr;
    QPushButton* FClearDefaultsButton = nullptr;
    QGroupBox* FSpecialDetectGroup = nullptr;
    QSpinBox* FStartAddressSpin = nullptr;
    QSpinBox* FEndAddressSpin = nullptr;
    QSpinBox* FMaxRetrySpin = nullptr;
    QCheckBox* FOnlyFirstCheck = nullptr;
    QCheckBox* FSaveAsDefaultCheck = nullptr;
    QCheckBox* FFullRangeCheck = nullptr;
    QCheckBox* FAutoUpdateCheck = nullptr;
    QCheckBox* FShowOnlyCompatibleCheck = nullptr;
    QPushButton* FLPButton = nullptr;
    QPushButton* FRSButton = nullptr;
    QPushButton* FMoreLessButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FOkButton = nullptr;
};
