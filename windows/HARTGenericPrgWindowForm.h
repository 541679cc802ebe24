#pragma once
// THARTGenericPrgWForm: the programming window of one detected HART device
// and the base of every programming window. A page tree over a page stack;
// identity, sensor, output and calibration pages; the six change groups and
// one Send of all of them as a single batch; the wait dialog and the status
// bar. While shown it takes the network's one-device events and the
// transport's state and message events, and gives back exactly the handlers
// it found when it goes. Device work goes through the engine's builders and
// the network's runs only.
#include "hart/BaseHARTNetwork.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTNetworkTyp.h"
#include "hart/NetworkEventHook.h"
#include "windows/DevIdentityValues.h"
#include "windows/HARTGenericPrgRules.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QHBoxLayout;
class TComEngine;
class TDeviceHozzaferesForm;
class TIdentityDateEdit;
class TIdentityMark;
class TParameterHolder;
class THART_Generic;
class TPrgSendPlan;
struct TPrgSendInput;
struct TPrgSendQuestion;

enum TDownloadSettingFormShow : uint8_t { t_dwnl_status, t_dwnl_pr_settings, t_dwnl_exit_when_not_succesfull };

// Posted to itself when the automatic repeat stops.
inline constexpr int kPrgWinMsgRepeatStopped = 6026;

class THARTGenericPrgWForm : public QDialog, public IDevProgWindow, public INetworkEventSink {
    Q_OBJECT
public:
    THARTGenericPrgWForm(THART_Generic* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                         QWidget* parent = nullptr);
    ~THARTGenericPrgWForm() override;

    // IDevProgWindow
    int ShowDeviceProgWindow(int devIndex) override;
    void CloseWithResult(int modalResult) override;
    uint8_t UserSecurityLevel() const override { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t level) override;
    void UpdateDeviceStatusPanelFromHART_ErrANDStat() override;
    void UpdateMessageFields() override;
    void UpdateTagAndDateFields() override;
    void UpdateSensorInfoFields() override;
    void UpdateOutputAndPVFields() override;
    void UpdateCalibrationFields() override;

    virtual void UpdateAddressingFields();
    virtual void UpdateDeviceAllFields();
    virtual bool IsAnyDevSettingsChanged() const { return FChanges.IsAny(); }
    bool IsGroupChanged(TDevSettingsGroup group) const { return FChanges.IsMarked(group); }
    // The group's mark as the identity fields show it (the device's, changed, refused).
    TMyImageIndexType GroupLook(TDevSettingsGroup group) const { return FChanges.Look(group); }

    int DevIndex() const { return FDeviceSAddressIndex; }
    bool AblakTiltva() const { return FAblakTiltva; }
    void SetAblakTiltva(bool value);
    bool RootElemTabSheetOn() const { return FRootElemTabSheetOn; }
    void SetRootElemTabSheetOn(bool value) { FRootElemTabSheetOn = value; }
    QString DeviceStatusPanelStr() const { return FDeviceStatusPanelStr; }
    TParameterHolder* ParameterHolder() const { return FParameterHolder; }
    bool NetworkHooked() const { return FHARTNetworkConnected; }
    // The fixed loop current this window set and has not ended yet.
    bool FixedCurrentStartedHere() const { return FFixedCurrentStartedHere; }
    QString StatusPanelText(int panel) const;
    THART_Generic* Engine() const { return FEngine; }
    TBaseHARTNetwork* Network() const { return FNetwork.data(); }
    // The program's main window (not a parent: the node owns this window).
    // Minimising this window minimises it.
    void SetProgramWindow(QWidget* window) { FProgramWindow = window; }
    QWidget* ProgramWindow() const { return FProgramWindow.data(); }
    // Sets the caption of every label marked as a distance-unit label.
    void SetDimUnitLabelsCaption(const QString& text);

    // Pages and widgets, by the names of the form.
    QTreeWidget* DevicePrgTreeView = nullptr;
    QStackedWidget* DevicePrgPageControl = nullptr;
    QLabel* SelectedTreeViewItemTitleCaption_CaptionPanel = nullptr;
    QWidget* DeviceInfoTabSheet = nullptr;
    QGroupBox* DeviceInfoGroupBox = nullptr;
    QWidget* AdvancedModeDeviceIdentificationTabSheet = nullptr;
    QWidget* SensorInfoTabSheet = nullptr;
    QWidget* OutputPVTabSheet = nullptr;
    QWidget* CalibrationTabSheet = nullptr;
    QSpinBox* DeviceID = nullptr;
    QPushButton* WriteDeviceIDGomb = nullptr;
    QSpinBox* DeviceFinalAssemblyNumberSPE = nullptr;
    QPushButton* WriteDevFinalAssemblyNumberGomb = nullptr;
    QPushButton* ReadDevFinalAssemblyNumberGomb = nullptr;
    QSpinBox* PollingAddress = nullptr;
    QPushButton* WritePollingAddressGomb = nullptr;
    QLineEdit* TagEdit = nullptr;
    QLineEdit* DesctriptorEdit = nullptr;
    TIdentityDateEdit* DateTimePicker = nullptr;
    QPushButton* ReadTagAndDescriptorGomb = nullptr;
    QPushButton* WriteTagAndDescriptorGomb = nullptr;
    QLineEdit* MessageEdit = nullptr;
    QPushButton* ReadMessageGomb = nullptr;
    QPushButton* WriteMessageGomb = nullptr;
    QGroupBox* DeviceLongTagGroupBox = nullptr;
    QLineEdit* DeviceLongTagEdit = nullptr;
    QPushButton* ReadDevLongTagGomb = nullptr;
    QPushButton* WriteDevLongTagGomb = nullptr;
    // The marks of the identity fields, by group (none for the device ID).
    std::array<TIdentityMark*, kDevSettingsGroupCount> IdentityMarks {};
    TIdentityMark* LongTagMark = nullptr;
    QLineEdit* SensorSerialNum = nullptr;
    QLineEdit* SensorLimitSpanUnit = nullptr;
    QLineEdit* SensorUpperLimit = nullptr;
    QLineEdit* SensorLowerLimit = nullptr;
    QLineEdit* SensorMinimumSpan = nullptr;
    QPushButton* ReadSensorInfoGomb = nullptr;
    QDoubleSpinBox* OutputPVUpperRangeValue = nullptr;
    QDoubleSpinBox* OutputPVLowerRangeValue = nullptr;
    QLabel* UpperRangeDim_Label = nullptr;
    QLabel* LowerRangeDim_Label = nullptr;
    QPushButton* WriteRangeGomb = nullptr;
    QPushButton* PVRangeSetSpanGomb = nullptr;
    QPushButton* PVRangeSetZeroGomb = nullptr;
    QLineEdit* OutputPVAlarmSelectCode = nullptr;
    QLineEdit* OutputPVTransferFunctionCode = nullptr;
    QLineEdit* OutputPVPVRangeUnit = nullptr;
    QLineEdit* OutputPVWriteProtectCode = nullptr;
    QLineEdit* OutputPVPrivateLabelCode = nullptr;
    QPushButton* ReadOutputGomb = nullptr;
    QDoubleSpinBox* OutputPVDampingValue = nullptr;
    QPushButton* WriteDampingGomb = nullptr;
    QDoubleSpinBox* FixOutputCurrentValue = nullptr;
    QDoubleSpinBox* ZeroCurrent = nullptr;
    QDoubleSpinBox* Span = nullptr;
    QPushButton* SetFixCurrentGomb = nullptr;
    QPushButton* ClearFixCurrentGomb = nullptr;
    QPushButton* TrimDACWriteZeroGomb = nullptr;
    QPushButton* TrimDACWriteSpanGomb = nullptr;
    QPushButton* RestartGomb = nullptr;
    QPushButton* MentesGomb = nullptr;

public slots:
    void MentesGombClick();
    void done(int result) override;
    void reject() override;

protected:
    // A page of the stack with the caption the tree shows; Tag -1 keeps it out of the tree.
    struct TPrgPage {
        QWidget* Widget = nullptr;
        QString Caption;
        QString Hint;
        int Tag = 0;
    };
    int AddPage(QWidget* page, const QString& caption, int tag = 0, const QString& hint = QString());
    TPrgPage* PageOf(QWidget* page);
    std::vector<TPrgPage>& Pages() { return FPages; }
    void BuildPageTree(int activePageIndex);
    // Widens the page tree to its entries after they changed.
    void FitPageTreeWidth();
    // The row of buttons under the pages (Send and what descendants add).
    QHBoxLayout* BottomRow() const { return FBottomRow; }

    virtual void DownloadDeviceSettingsATFormShow();
    virtual void AddExtraBatchesATFormShow() {}
    virtual void UserSecurityLevelChanged(uint8_t level);
    virtual void DevSettingsChanged();
    virtual void SetSendButtonEnabled(bool on);
    void SetSendButtonVisible(bool on);
    // Send: the window collects what changed, asks what the plan asks and
    // gives the plan's batches to the engine; descendants add their part.
    virtual bool PrepareSendChangedSettings();
    // Reads the sensor's limits (command 14); `then` runs on the window once the
    // read is over. False when the read could not start.
    bool ReadSensorLimitsThen(std::function<void()> then);
    virtual void StartSendSettings();
    virtual void CollectSendInput(TPrgSendInput& input);
    // The device's password when the plan asks for it; false: cancelled.
    virtual bool AskSendPassword(uint16_t& password);
    virtual void ApplySendPlan(const TPrgSendPlan& plan);
    // The plan refused values before anything went: their marks show why.
    virtual void SendRefused(const TPrgSendPlan& /*plan*/) {}
    // The user's answer to one of the plan's questions (the password's aside).
    virtual void SendQuestionAnswered(const TPrgSendQuestion& /*question*/, TMsgButton /*answer*/) {}
    // What the device kept of a Send in which it refused a value.
    virtual QStringList SendKeptValues() const { return {}; }
    // The network's events while hooked.
    void DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoOneDeviceCMDStart(uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num, TSystemStatus SystemStatus) override;
    void DoOneDeviceCMDProgress(bool queryState, uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num,
                                uint8_t akt_bacth_index, uint8_t SendedRecivedCMD) override;
    void DoOneDeviceCMDCancel(bool& EnabledCancel) override;
    void DoOneDeviceCMDEnd(bool ProgressEnd_EndError) override;
    void DoOneDeviceCMDEndCancel() override;
    void DoOneDeviceCMDError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode) override;
    void DoRepeatTimerProgress(uint32_t RemainingTimer, int TimerStateIndex) override;
    // Posted message 6026: the automatic repeat stopped.
    virtual void RepeatStopped() {}
    // Shows the page the tree node stands for.
    virtual void ShowPageOfNode(QTreeWidgetItem* item);
    void SetTitleOfPage(const TPrgPage& page);
    void SetBuildingTree(bool on) { FBuildingTree = on; }

    // Asks through the message service with the network held still.
    TMsgButton AskHeld(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton,
                       const TMsgButtonCaptions& captions = {});
    void ShowHeld(TMsgKind kind, const QString& text);
    bool PollingAddressConflictRefused(int address);
    // The answer to the address question: No leaves the user in the address's
    // field to type another, Cancel puts the device's address back.
    void AddressQuestionAnswered(TMsgButton answer);
    // The address field of the page the user works on takes the focus.
    virtual void FocusAddressField();
    // The user entered the device's password for the run that goes next: a
    // write protection it answers is then blamed on the password.
    void NotePasswordEntered() { FPasswordEnteredForRun = true; }
    // Builds one command through the engine and sends it when it was built.
    bool SendOne(const std::function<bool()>& build);
    void ClearChangedDevSettings();
    void ClearChangedDevSettingsIfNoneLeft();
    // Send found that no mark stands for anything to send: every mark goes.
    virtual void NothingLeftToSend();
    // Another page's identity fields show the marks too (the basic identity page).
    virtual void IdentityMarksChanged() {}
    // The user typed a value of the group into an editor (already in FIdentity):
    // the other editors show it and the group's mark says whether it is a
    // change, and why it cannot go when the device cannot keep it.
    void IdentityTyped(TDevSettingsGroup group, QWidget* from);
    // How the answer to the command last received carries the group's value:
    // the answer to its write (writeCmd), the read (readCmd) the user asked
    // of the group's field with its own Read button, or any other read.
    TIdentityAnswer IdentityAnswerKind(uint16_t writeCmd, uint16_t readCmd, TDevSettingsGroup group) const;
    // A field's own Read: its answer is the value the user asked for, for
    // the groups of that field alone (a read of the date brings the tag and
    // the descriptor too, which stay as any read leaves them).
    bool SendAskedRead(uint16_t cmd, std::initializer_list<TDevSettingsGroup> groups, const std::function<bool()>& build);
    // The Refresh of one field of the tag, descriptor and date (the basic page's).
    void ReadTagDescDateField(TDevSettingsGroup group);
    // Every identity editor shows its pending value, the one being typed in
    // aside; nothing of it counts as typing.
    virtual void ShowIdentityValues(QWidget* typing);
    bool AskSendChangedSettingsAtClose();

    void HookNetworkEvents();
    void UnhookNetworkEvents();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    THART_Generic* FEngine;
    QPointer<TBaseHARTNetwork> FNetwork;
    QPointer<QWidget> FProgramWindow;
    TParameterHolder* FParameterHolder;
    TDevSettingsChanges FChanges;
    TDevIdentityValues FIdentity;
    bool FIsChangeWhicheverDevSettings = false;
    bool FPasswordEnteredForRun = false;
    bool FOffLineModeAktiv = false;
    uint8_t FUserSecurityLevel = 17;
    int FDeviceSAddressIndex = 0;

private:
    void CreatePages();
    QWidget* CreateIdentificationPage();
    QWidget* CreateSensorInfoPage();
    QWidget* CreateOutputPage();
    QWidget* CreateCalibrationPage();
    void CreateStatusBar(QVBoxLayout* root);
    void ConnectChangeHandlers();
    void MarkGroup(TDevSettingsGroup group);
    bool IdentityChanged(TDevSettingsGroup group) const;
    // Why what the group's holder waits to send cannot go; empty when it can.
    QString IdentityTypedRefusal(TDevSettingsGroup group) const;
    // The group is marked exactly while its holder waits with an edit, with
    // the edit's refusal.
    void SyncIdentityMark(TDevSettingsGroup group);
    // A Write button of a field: false (and the reason shown) while one of
    // the groups it writes holds what the device cannot keep.
    bool IdentityWriteAllowed(std::initializer_list<TDevSettingsGroup> groups);
    // A read brought the device's identity values: the editors show them
    // unless a typed value waits, and a group no longer changed loses its mark.
    void IdentityRead();
    // The answer to the command was good (no frame or device error).
    bool AnsweredWell() const;
    // Every identity field shows its group's mark, on each page that has it.
    void ShowIdentityMarks();
    void TreeSelectionChanged();
    void FirstActivation();
    void ShowWaitDialog();
    void ComEngineStateChanged(const QString& text) override;
    void ComEngineMessage(const QString& text) override;
    void SetStatusPanel(int panel, const QString& text);
    void AbortDeviceRequest();
    void FinishClose();
    bool ProgrammingRevision7() const;

    // Buttons of the pages.
    void WritePollingAddressClick();
    void WriteDeviceIDClick();
    void WriteTagAndDescriptorClick();
    void WriteDevLongTagClick();
    void ReadDevLongTagClick();
    void WriteRangeClick();
    void SetFixCurrentClick();
    void ClearFixCurrentClick();
    void TrimDACClick(bool zero);
    void RestartClick();
    bool ConfirmLoopCurrentChange(const QString& what);
    void QueueRangeWriteAfterOutputInfo();
    // A value's edit the user changed (not the window filling it): now known.
    void WatchTyping(QDoubleSpinBox* box, TPrgWriteValue value);
    // Each value Write is enabled only while all it writes is known.
    void RefreshValueWrites();

    std::vector<TPrgPage> FPages;
    QHBoxLayout* FBottomRow = nullptr;
    std::vector<QPointer<QWidget>> FRunHeldButtons; // bottom-row buttons disabled for a run
    QLabel* FStatusPanels[5] = {};
    TNetworkEventHook FHook;
    bool FHARTNetworkConnected = false;
    bool FAblakTiltva = false;
    bool FForwShowFirstStart = false;
    bool FDeviceHozzaferesFormKiKellTenniMajd = false;
    bool FRootElemTabSheetOn = false;
    bool FBuildingTree = false;
    bool FOutputInfoKnown = false;
    TPrgKnownValues FKnownValues;
    struct TAskedRead {
        uint16_t Cmd = 0;
        std::vector<TDevSettingsGroup> Groups; // the fields the user asked for
    };
    std::vector<TAskedRead> FAskedReads; // the reads of the run the user asked of a field
    bool FFillingValues = false; // the window itself is writing into the value edits
    bool FFixedCurrentStartedHere = false;
    bool FCloseAfterRun = false;
    // What waits for the sensor's limits (command 14) asked for: a Send or an
    // echo Apply, which then goes on once, with the limits or telling they
    // could not be read.
    std::function<void()> FAfterSensorRead;
    bool FSensorLimitsReadForSend = false;
    bool FShowHandled = false;
    bool FClosingApproved = false;
    int FPendingCloseResult = 0;
    QString FDeviceStatusPanelStr;
    TDeviceHozzaferesForm* FDeviceHozzaferesForm = nullptr;
};
