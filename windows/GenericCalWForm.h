#pragma once
// TGenericCalWForm: the user calibration window of a device. It lists the
// device's calibration parameters (as the user's level may see them), reads
// them from the device when it opens, lets the user edit their values and
// sends the changed ones through the engine's parameter batch, asking a
// locked device's password first. Modal; the node frees it after it closed.
#include "core/MessageService.h"
#include "core/parametercontener.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTNetworkTyp.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TBaseHARTNetwork;
class TGenericCalParamModel;
class THART_ZorGeneric;
class TPrgCalNetworkHook;

class TGenericCalWForm : public QDialog, public IDevCalWindow, public TObject {
    Q_OBJECT

public:
    TGenericCalWForm(THART_Generic* engine, TParameterHolder* parameters);
    ~TGenericCalWForm() override;

    // The network the device is on (not owned); without one nothing is read or sent.
    void SetNetwork(TBaseHARTNetwork* network);
    void SetUserSecurityLevel(uint8_t level);
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }

    int ShowDeviceCalWindow(int devIndex) override;
    void CloseWithResult(int modalResult) override;
    int DevIndex() const { return FDevIndex; }

    // Start a read or a send; false when it could not start.
    bool ReadFromDevice();
    bool SendToDevice();
    // A read or send of this window runs on the network.
    bool RunInProgress() const { return FRun != TRun::None; }

    TGenericCalParamModel* ParameterModel() const { return FModel; }
    QTableView* ParameterTable = nullptr;
    QPushButton* ReadGomb = nullptr;
    QPushButton* SendGomb = nullptr;
    QPushButton* CloseGomb = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* StatusLabel = nullptr;

public slots:
    void reject() override;

private:
    enum class TRun { None, Read, Send };
    THART_ZorGeneric* ZorEngine() const;
    TParameterItems* Items() const;
    bool StartRun(TRun run, TSystemStatus status);
    void HookNetwork();
    void DeviceAnswered(uint8_t deviceIndex);
    void TakeReadValues();
    void RunEnded(bool failed);
    void RunError(const QString& text, TRetryErrorMode& mode);
    void CancelQuery(bool& enabled);
    bool AskDevicePassword(uint16_t& password);
    void UpdateButtons();
    void SetStatus(const QString& text);

    QPointer<THART_Generic> FEngine;
    TParameterHolder* FParameters;
    QPointer<TBaseHARTNetwork> FNetwork;
    uint8_t FUserSecurityLevel = 17;
    TGenericCalParamModel* FModel = nullptr;
    std::unique_ptr<TPrgCalNetworkHook> FHook;
    TRun FRun = TRun::None;
    bool FClosePending = false;
    int FDevIndex = -1;
};
