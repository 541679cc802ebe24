#pragma once
// "Modem additional settings...": looks at and changes the TQM719 modem behind
// a network's port (or a port of its own): loop power and HART resistor, the
// Bluetooth module, its name and PIN, and the switches between USB-serial,
// Bluetooth-serial and sleep mode. Everything goes through the modem port's
// commands and step lists; the dialog waits for their events, never on a loop
// of its own. The main form also uses it unseen to read and set the loop power
// and resistor state (RefreshStatusSettingsFromModem, SetAndSendLPRSStateFromOut).
#include "comm/ComLog.h"
#include "comm/TQM719ComPort.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;
class TCommunicationPortList;
class TCommunicationPortListItem;

enum TLogMsgOnType { TLogMsg_Off, TLogMsg_OnOriginal, TLogMsg_OnInnerLog };

// What the modem reported on a loop-power/resistor read or write made from
// outside the dialog. The two flags are the modem's own state after the
// operation (a refused write leaves them at what the modem kept).
struct TModemLPRSResult {
    bool Success = false;
    bool LoopPowerOn = false;
    bool ResistorOn = false;
    TCommandSendError Error = csErr_NoErrorCmdSuccessfull;
};
using TModemLPRSResultEvent = std::function<void(const TModemLPRSResult& result)>;

class TTQM719AdditionalModemSettingsForm : public QDialog, public TObject {
public:
    explicit TTQM719AdditionalModemSettingsForm(QWidget* parent = nullptr);
    ~TTQM719AdditionalModemSettingsForm() override;

    // The network's modem port (not owned); nullptr detaches.
    TTQM719ComPort* ComPortTQM719() const { return FTQM719ComPort; }
    void SetComPortTQM719(TTQM719ComPort* port);
    // Without a port a name makes the dialog's own port. After the dialog
    // closed (and let go of its port) it still gives the port's name.
    QString ComPortName() const;
    void SetComPortName(const QString& name);
    // 0 serial, 1 Bluetooth LE (puts the port on the forced Bluetooth LE path).
    int CommunicationMode() const;
    void SetCommunicationMode(int mode);
    TCommunicationPortList* CommunicationPortList() const { return FCommunicationPortList; }
    void SetCommunicationPortList(TCommunicationPortList* list);
    bool EnabledAutoCheckAndSetDevSubTypeID() const { return FEnabledAutoCheckAndSetDevSubTypeID; }
    void SetEnabledAutoCheckAndSetDevSubTypeID(bool on);
    TLogMsgOnType LogMsgOnMode() const { return FLogMsgOn; }
    void SetLogMsgOnMode(TLogMsgOnType mode);
    bool RefreshingProgress() const { return FRefreshingProgress; }
    bool AnySettingsChanged() const { return FAnySettingsChanged; }
    // Closes with Cancel, forgetting changes and asking nothing.
    void CloseFormCancelNotDoAnything();
    // The USB port found after the modem went back to USB-serial mode.
    QString GetSwitchedToUsbSerialPortName() const { return FSwitchToUsbSerialPortName; }
    // How the modem was reached when the dialog closed (the port itself is let go then).
    struct TLinkAtClose {
        bool Known = false;
        bool BLEModule = false;
        TTQM719CommunicationMode Mode = tqmCommMode_USBSerialPort;
        QString BLEIdentifier;
    };
    const TLinkAtClose& LinkAtClose() const { return FLinkAtClose; }
    // The loop-power/resistor state of the modem's last report (also after the
    // dialog closed); false when nothing is known.
    bool CurrentLPRSState(bool& loopPowerOn, bool& resistorOn) const;

    // Asks the modem for its status. False when it cannot start (no port, a
    // refresh or another command running); otherwise onDone follows once the
    // modem answered or failed (a failure also shows its message).
    bool RefreshStatusSettingsFromModem(TModemLPRSResultEvent onDone);
    // Reads the modem's configuration, changes only loop power/resistor in it
    // and sends it. False when it cannot start; otherwise onDone follows with
    // the state the modem answered (after a refusal: the state it kept).
    bool SetAndSendLPRSStateFromOut(bool aLPOnOffSt, bool aRSOnOffSt, TModemLPRSResultEvent onDone);

    TOnLogMsgEvent OnLogMsgEvent;
    TNotifyEvent OnSettingsStatusChangedEvent;
    // The port the dialog makes for itself when it has only a name, before
    // first use: its owner may set its answer times.
    std::function<void(TTQM719ComPort* port)> OnOwnPortCreated;
    // ---- controls
    QPushButton* OkGomb;
    QPushButton* CancelGomb;
    QPushButton* ApplyGomb;
    QGroupBox* InfoGroupBox;
    QLabel* FWVersionCaptionLabel;
    QLabel* FWVersionValueLabel;
    QLabel* SerialCommModeCaptionLabel;
    QLabel* SerialCommModeValueLabel;
    QLabel* BTModulePStateValueLabel;
    QStatusBar* ModemStatusBar;
    std::array<QLabel*, 4> ModemStatusPanels;
    QTabWidget* ModemSettingsPageControll;
    QWidget* ModemSettingsTabSheet;
    QLabel* LPRSSettingsCaptionLabel;
    QComboBox* LPRSSettingsCBox;
    QPushButton* SendReadVersionAndStatusGomb;
    QPushButton* SendResetCmdGomb;
    QWidget* ModemBTModulSettingsTabSheet;
    QLabel* BluetoothModulOnOffStateCaptionLabel;
    QComboBox* BluetoothModulOnOffStateCBox;
    QLabel* BluetoothModulANameCaptionLabel;
    QLineEdit* BluetoothModulANameValueEdit;
    QPushButton* SetBluetoothModulANameGomb;
    QLabel* SetBluetoothModulPINCodeCaptionLabel;
    QPushButton* SetBluetoothModulPINCodeGomb;
    QWidget* ModemSpecialCommandsTabSheet;
    QPushButton* SwitchBTSerialModeGomb;
    QPushButton* SwitchUSBSerialModeGomb;
    QPushButton* SendSwitchModemToSleepModeGomb;
    QCheckBox* AutoSendCmdImmediatelyCheckBox;
    QCheckBox* SaveOrigSettingsEnabledCheckBox;

    void done(int r) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class TListKind { None, Read, Write };
    enum class TOutOp { None, Read, SetRead, SetSend, SetVerify };

    struct TSavedPortHandlers {
        TNotifyEvent OnBeforeOpen;
        TOnCommandSendErrorEvent OnCommandEngineError;
        TOnCommandEngineStateChangedEvent OnCommandEngineStateChanged;
        TOnCommandSuccessfullEvent OnCommandSuccessfull;
        TOnLogMsgEvent OnLogMsg;
        std::function<void(TObject*, bool)> OnOpenedSuccesfull;
        TOnCommandListStartProcessEvent OnCommandListStartProcess;
        TOnCommandListProcessingEvent OnCommandListProcessing;
        TOnCommandListProcessEndEvent OnCommandListProcessEnd;
        TCommandSendSettings SendSettings;
    };

    void BuildControls();
    void ConnectControls();
    void AttachPort(TTQM719ComPort* port);
    void DetachPort();
    void MakeOwnPort();
    void ApplySelectedCommMode();
    void ApplyLogRouting();
    void SubTypeLookUp(const QString& name);
    void RefreshDisplays();
    void RefreshNameFromModem();
    int ModuleNameMaxLength() const;
    bool CheckName(const QString& name);
    TCommunicationPortListItem* ListItem(const QString& portName) const;
    QString FindUsbPortAfterSwitch() const;

    // port events
    void PortBeforeOpen();
    void PortOpened();
    void PortStateChanged(TCommandEngineState s);
    void PortCommandError(TCommandSendError e);
    void PortCommandSuccess(uint16_t cmd);
    void PortListEnd(bool ok);

    // user actions
    void StartRefresh();
    void ComboChanged(QComboBox* box, const std::function<void(TTQM719CmdEConfigSettings*, int)>& store);
    void SetNameClick();
    void ChangePINClick();
    void SleepClick();
    void SwitchToBTSerialMode();
    void SendImmediatelyToggled(bool on);
    bool Apply();
    void OkClick();
    void CancelAction(bool fromButton);
    // Changes the port's editable configuration without sending it on the way.
    void EditConfigQuietly(const std::function<void(TTQM719CmdEConfigSettings*)>& edit);

    void ShowWait(const QString& message);
    void CloseWait();
    bool WaitAllowed() const { return isVisible() || FForcedShowPrForm; }
    void ShowError(const QString& text, int closeResult = -1);
    // Closing from inside a port event would replace the handler that runs.
    void CloseLater(int result);

    // out-of-dialog operations
    bool StartOut(TOutOp op, TModemLPRSResultEvent onDone);
    void SendOutLPRS();
    void FinishOut(bool ok, TCommandSendError e);

    QPointer<TTQM719ComPort> FTQM719ComPort;
    std::unique_ptr<TTQM719ComPort> FOwnPort;
    bool FDisableEvent = false;
    TSavedPortHandlers FSaved;
    bool FCommPortConnected = false;
    bool FTQM719ComPortIsConnectedWhenIConnect = false;
    QString FSwitchToUsbSerialPortName;
    QString FSwitchingToBTPortName; // the Bluetooth port of a switch under way
    TLinkAtClose FLinkAtClose;
    QString FLastPortName;
    std::optional<TTQM719LPRSMode> FLastLPRS;
    QPointer<TCommunicationPortList> FCommunicationPortList;
    QDialog* FWaitConnectDHF;
    QLabel* FWaitLabel;
    bool FForcedShowPrForm = false;
    bool FRefreshingProgress = false;
    bool FApplySettingsAndExit = false;
    bool FCancelSettingsAndExit = false;
    bool FAnySettingsChanged = false;
    bool FEnabledAutoCheckAndSetDevSubTypeID = true;
    TLogMsgOnType FLogMsgOn = TLogMsg_Off;
    std::unique_ptr<TTQM719CmdEConfigSettings> FOrigAdditionalConfigSettings;
    bool FOrigACSActive = false;
    bool FSaveOrigEnabled = false;
    bool FFirstReadSettings = false;
    bool FNameRefreshDue = false;
    int FSelectedCommMode = 0;
    TListKind FRunningList = TListKind::None;
    bool FErrorShownInList = false;
    bool FCloseAsked = false;
    TOutOp FOutOp = TOutOp::None;
    bool FOutLP = false;
    bool FOutRS = false;
    bool FOutRefused = false;
    TCommandSendError FOutError = csErr_NoErrorCmdSuccessfull;
    TModemLPRSResultEvent FOutDone;
};
