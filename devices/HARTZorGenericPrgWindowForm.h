#pragma once
// THARTZorGenericPrgWForm: the programming window of the maker's devices. On
// top of the profile window it reads the device's status when it opens, shows
// the device's linearisation table, sends the identity, the table and the
// marked parameters in one batch, and offers the Special page (password,
// restart, defaults) and the basic identity page. Every question and dialog
// goes through the message service; the window owns its password dialogs.
#include "windows/HARTGenericProfilePrgWindowForm.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QGroupBox;
class QVBoxLayout;
class TParameterItem;
class TParameterItems;
class TZorParamValueWatch;
class TDevIDAndInfo_Frame;
class TDeviceInfoBox;
class THART_ZorGeneric;
struct THART_ZorGenericParamItem;
class TParameters_Frame;
class TVMT_Frame;
class TVMT_FrameV3;
class TVMTList_FrameV3;

// Posted to itself for the model windows: what to accept (2 the values just
// transferred, 1 all values, 0 nothing) and 3 to clear their marks too.
inline constexpr int kPrgWinMsgParamsAccepted = 6027;

class THARTZorGenericPrgWForm : public THARTGenericProfilePrgWForm {
    Q_OBJECT
public:
    THARTZorGenericPrgWForm(THART_ZorGeneric* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                            QWidget* parent = nullptr);
    ~THARTZorGenericPrgWForm() override;

    THART_ZorGeneric* ZorEngine() const;
    TParameterItems* Items() const;

    const std::set<TDownloadSettingFormShow>& DownloadSettingATFormShow() const { return FDownloadSettingATFormShow; }
    void SetDownloadSettingATFormShow(const std::set<TDownloadSettingFormShow>& value) { FDownloadSettingATFormShow = value; }
    bool ParameterItemChanged() const { return FParameterItemChanged; }
    bool VMTItemSettingsChanged() const { return FVMT_ItemSettingsChanged; }
    // The question Get asks while the table holds points the device does not hold.
    static QString VMTGetReplacesPointsText(int points);
    void SetEnabledDevIDEdit(bool on);
    // The last (accept, clear) pair posted for the model windows.
    std::pair<int, int> LastParamsAcceptedMessage() const { return FLastParamsAccepted; }

    bool IsAnyDevSettingsChanged() const override;
    void UpdateAddressingFields() override;
    void UpdateTagAndDateFields() override;
    void UpdateDeviceStatusPanelFromHART_ErrANDStat() override;

    virtual void ReadAllDeviceParameters();
    virtual void ReadCheckedDeviceParameters();
    virtual bool CheckVMTTableAndShowError();
    // Selects the point a failed table check blamed (none for an empty table).
    void SelectBlamedTablePoint(TVMTList_FrameV3* v3, int code, int place);
    virtual void SetDevIDEditEnabled(bool flag);
    virtual void UpdateParameterItem(int index);
    virtual void UpdateParameterItemsATError(int index, const QString& text);
    // The device undid a Send: the values it had answered stay changed.
    void KeepSentValuesChanged(const std::vector<int>& sent);
    // The device refused the value written to the parameter (reason), or took it (empty).
    void MarkValueRefused(int number, const QString& reason);
    QStringList SendKeptValues() const override;
    // A model window's digit edit of a parameter.
    void SetParameterValueATDigit(int number, int digit, float value);
    void SetVMTInputDim(const QString& unit, uint8_t code);
    void SetVMTOutputDim(const QString& unit, uint8_t code);
    // The unit a table column takes from a parameter: its own, or the
    // device's table unit when the parameter names none (code 0).
    void VMTColumnUnitOrDevicesOwn(bool input, QString& unit, uint8_t& code) const;
    // The status panel's text as the device reported it last.
    const QString& ZorStatusPanelText() const { return FStatusPanelText; }
    // Marks the table changed, as the table frames do on an edit (from: the frame).
    void VMTItemChanged(TObject* from = nullptr);
    // The parameter list was changed in the window.
    void ParametersChanged();
    // A parameter's box holds typed text not taken yet: the typed value when
    // the text is one, else none. Send is offered while anything differs from
    // the device's, this text counted instead of the parameter's own value.
    // Returns whether the typed value differs from the device's (none while
    // the text is no value).
    std::optional<bool> ParameterBoxTyped(int number, std::optional<double> typed);

    TDeviceInfoBox* fDeviceInfoBox = nullptr;
    QWidget* ParamtetersTabSheet = nullptr;
    TParameters_Frame* Parameters_Frm = nullptr;
    QWidget* VMTTabSheet = nullptr;
    TVMT_FrameV3* VMT_FrmV3 = nullptr;
    TVMT_Frame* VMT_Frm = nullptr;
    QWidget* SpecialTabSheet = nullptr;
    QPushButton* SpecialSecurityChangePasswordGomb = nullptr;
    QPushButton* SpecialSecurityClearPasswordGomb = nullptr;
    QGroupBox* DeviceReset_GroupBox = nullptr;
    QPushButton* DeviceRestartGomb = nullptr;
    QGroupBox* LoginGroupBox = nullptr;
    QPushButton* LoginGomb = nullptr;
    QPushButton* LoadDeviceDefaultParametersSettingsGomb = nullptr;
    QWidget* DeviceIdentificationTabSheet = nullptr;
    TDevIDAndInfo_Frame* DevIDAndInfo_Frm = nullptr;

    // Buttons and frame events.
    void ChangePasswordClick();
    void ClearPasswordClick();
    void DeviceRestartClick();
    void LoadDefaultParametersClick();
    void WriteDeviceIDClick();
    void VMTGetClick();
    // Points of the table the device does not hold (typed, loaded, refused).
    int TablePointsNotHeld() const;
    void VMTSendClick(TObject* from = nullptr);
    void VMTDelAllClick(bool& DelEnabled);
    void ParametersGetClick();
    void ParametersSendClick();
    // A Send or Apply of any page: every change waiting on any page goes.
    void SendEveryChange();

protected:
    virtual void AddExtraBatchesATReadAllParameters() {}
    virtual void BeforeReadCheckedDeviceParameters() {}
    virtual void ParameterItemUpdated(int number, const THART_ZorGenericParamItem& record);
    virtual void HwCodeParameterChanged(TParameterItem*) {}
    // A page holds a value its parameter refuses (it never reached the list).
    virtual bool PageHoldsRefusedValue() const { return false; }
    // Message 6027: used by the model windows.
    virtual void ParamsAccepted(int /*what*/, int /*clear*/) {}
    // The Send writes the calculation mode that puts the device on its
    // linearisation table (the model windows' OC-Table page).
    virtual bool SendSwitchesToTable(const TPrgSendInput& /*input*/) const { return false; }

    void DownloadDeviceSettingsATFormShow() override;
    void DevSettingsChanged() override;
    void CollectSendInput(TPrgSendInput& input) override;
    bool AskSendPassword(uint16_t& password) override;
    void ApplySendPlan(const TPrgSendPlan& plan) override;
    void SendRefused(const TPrgSendPlan& plan) override;
    void SendQuestionAnswered(const TPrgSendQuestion& question, TMsgButton answer) override;
    void NothingLeftToSend() override;
    void IdentityMarksChanged() override;
    void ShowIdentityValues(QWidget* typing) override;
    void FocusAddressField() override;
    void SetSendButtonEnabled(bool on) override;
    void DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) override;
    void DoOneDeviceCMDEnd(bool ProgressEnd_EndError) override;
    void DoOneDeviceCMDEndCancel() override;
    void DoOneDeviceCMDError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode) override;
    void UserSecurityLevelChanged(uint8_t level) override;
    // The parameters list takes the holder's values.
    void RefreshAdvancedModeFields() override;
    void SaveSettingsToFile() override;
    void LoadSettingsFromFile() override;
    void ShowPageOfNode(QTreeWidgetItem* item) override;
    void showEvent(QShowEvent* event) override;

    bool PasswordCheck();
    // The second-generation table frame whose check decides a Send of the
    // table; null when the window shows the first generation's.
    virtual TVMTList_FrameV3* TableCheckFrame() const;
    // The second-generation frame the table was last edited or sent from.
    TVMTList_FrameV3* TableEditFrame() const;
    // Runs a batch the engine prepared, with the identity's reads after it
    // (withIdentity, or a parameter read the window's Refresh asked for);
    // false when it did not start.
    bool StartBatch(TSystemStatus status, bool withIdentity = false);
    // The window's Refresh: the parameters and the identity from the device.
    void RefreshClick();
    void AddIdentityReads();
    // The Special page's column of groups (it ends with a stretch).
    QVBoxLayout* SpecialLayout() const { return FSpecialLayout; }

    // Set while the window itself relabels (and converts) a table column by
    // the device's parameters: no change of the user's.
    bool FSettingVMTDim = false;

private:
    // A Send that switches the device to its table and sends no table of the
    // list: the table the device then runs on must pass the check (the
    // list's points, the device's own while not changed, or the count the
    // device answered).
    void CheckTableTheModeRunsOn(TPrgSendInput& input);
    QWidget* CreateParametersPage();
    void WireParametersFrame(THART_ZorGeneric* engine, TParameterHolder* holder);
    QWidget* CreateVMTPage();
    QWidget* CreateSpecialPage();
    QWidget* CreateIdentityPage();
    void WireIdentityFrame();
    bool AskDevicePassword(uint16_t& password);
    void NewPasswordStep();
    void SendPasswordBatch();
    void FinishParameterTransfer();
    void AcceptKeptSendValues();
    void MarkTableNotKept();
    void MarkTablePointRefused(int point, const QString& answer);
    void PostParamsAccepted(int what, int clear);
    void CloseAfterManualMenu();
    void ApplyRemoteModesForLevel(uint8_t level);
    void RefreshClearPasswordButton();
    void EndDeleteAllTable(bool confirmed);
    void BindHwCodeLink();
    void SetVMTDim(bool input, const QString& unit, uint8_t code);
    int FrameCheckedRows() const;
    // Anything waits to be sent apart from this parameter's value.
    bool ChangedApartFrom(int number) const;

    std::unique_ptr<TZorParamValueWatch> FHwCodeParameterLink;
    int FHwCodeParameterIDNum = -1;
    bool FEnabledDevIDEdit = true;
    bool FParameterItemChanged = false;
    bool FVMT_ItemSettingsChanged = false;
    bool FVMT_LinearizalasOn = false;
    bool FFirstSettingsDownloadATFormShow = false;
    bool FTableDeleteRunning = false;
    QPointer<QObject> FTableEditFrame; // a TVMTList_FrameV3
    int FSendTableCheckPlace = -1;     // the point the last Send's table check blamed (1-based)
    int FSendTableCheckCode = 0;       // and its code
    bool FSendHoldsTable = false;      // the Send under way writes the table
    QVBoxLayout* FSpecialLayout = nullptr;
    bool FFormShowReadRunning = false; // the read the opening started, of any kind
    bool FRefreshReadsIdentity = false; // the window's Refresh: its parameter read reads the identity too
    std::vector<int> FSettingsReadAnswered; // parameters a settings read brought back so far
    std::vector<int> FSendAnswered; // parameters a send wrote and the device took so far
    std::map<int, float> FSendDeviceValues; // what the device held of them before the send
    // A Send's write sessions: what the one under way wrote, what closed ones kept.
    struct TSendSessions {
        std::vector<int> OpenParams;
        bool OpenTable = false;
        std::vector<int> KeptParams;
        bool KeptTable = false;
        bool UndoneTable = false; // a cancelled session wrote the table
        void Step(uint16_t cmd, uint8_t remoteMode);
        bool Kept(int number) const;
    };
    TSendSessions FSendSessions;
    bool FShownOnce = false;
    std::set<TDownloadSettingFormShow> FDownloadSettingATFormShow;
    std::pair<int, int> FLastParamsAccepted {-1, -1};
    QString FStatusPanelText;
};
