#include "hart/DevGeneric.h"

#include "hart/BaseHARTNetwork.h"

#include <QCoreApplication>
#include <QFile>

TDev_HartGeneric::TDev_HartGeneric(TBaseHARTNetwork* owner, int DevID, int NodeID)
    : TComponent(nullptr), FNetwork(owner), FMyNodeID(NodeID), FMyDevID(DevID)
{
    FHARTNetworkEventsLinks = std::make_unique<THARTNetworkEventLinks>();
    FHARTNetworkEventsLinks->OnSystemStatusChanged = [this](TObject*, int status) { NetworkStatusChanged(status); };
    FDeviceParametersData = std::make_unique<TParameterHolder>();
}

TDev_HartGeneric::~TDev_HartGeneric()
{
    FProgWindow.reset();
    if (FTrendWindow) {
        FTrendWindow->OnTrendWinShow = FTrendWindow->OnTrendWinClose = FTrendWindow->OnTrendWinClosed
            = FTrendWindow->OnTrendWinHide = nullptr;
        FTrendWindow.reset();
    }
    FMeasWindow.reset();
    FUserCalWindow.reset();
    FStatusWindow.reset();
    CloseDevEchoMapWin(true);
    CloseDeviceFactoryCalWin(true);
    if (FDeviceHARTEngine)
        FDeviceHARTEngine->OnChange = nullptr;
    FDeviceHARTEngine.reset();
    if (FNetwork)
        FNetwork->UnRegisterLink(FHARTNetworkEventsLinks.get());
}

bool TDev_HartGeneric::Setup()
{
    FDeviceHARTEngine = CreateDeviceEngine();
    if (FNetwork)
        FNetwork->RegisterLink(FHARTNetworkEventsLinks.get());
    SetUpdateSettingOptions(FUpdateFieldsOption);
    if (!LoadParameterDefinitions())
        return false;
    SetUserSecurityLevel(17);
    return true;
}

std::unique_ptr<THART_Generic> TDev_HartGeneric::CreateDeviceEngine()
{
    return std::make_unique<THART_Generic>();
}

bool TDev_HartGeneric::LoadParameterDefinitions()
{
    const QString name = GetParameterResourceName();
    if (name.isEmpty())
        return true;
    QFile resource(QStringLiteral(":/parameters/%1.xml").arg(name));
    if (!resource.open(QIODevice::ReadOnly)) {
        FSetupError = QStringLiteral("Parameters data Resource not found!");
    } else if (FDeviceParametersData->LoadFromStream(&resource) <= 0) {
        // A list that does not read is as unusable as a missing one.
        FSetupError = QStringLiteral("Parameters data Resource could not be read!");
    } else {
        return true;
    }
    if (FNetwork)
        FNetwork->Log(QStringLiteral("ERR"), QStringLiteral("%1 (%2)").arg(FSetupError, name));
    return false;
}

void TDev_HartGeneric::SetUpdateSettingOptions(const TUpdateOptions& value)
{
    FUpdateFieldsOption = value;
    if (!FDeviceHARTEngine)
        return;
    const bool follow = value.count(uAutoUpdateProgWinFields) || value.count(uAutoUpdateMeasWinFields)
        || value.count(uAutoUpdateCalWinFields) || value.count(uAutoUpdateTrendWinFields);
    if (follow)
        FDeviceHARTEngine->OnChange = [this](TObject*, uint8_t cmd) { EngineChanged(cmd); };
    else
        FDeviceHARTEngine->OnChange = nullptr;
}

void TDev_HartGeneric::SetUserSecurityLevel(uint8_t value)
{
    if (value == FUserSecurityLevel)
        return;
    FUserSecurityLevel = value;
    UserSecurityLevelChanged(value);
}

void TDev_HartGeneric::EngineChanged(uint8_t)
{
    if (FUpdateFieldsOption.count(uAutoUpdateStatusWinFields))
        UpdateDevStatusWinFields();
    if (FUpdateFieldsOption.count(uAutoUpdateProgWinFields))
        UpdateDevProgWinFields();
    if (FUpdateFieldsOption.count(uAutoUpdateMeasWinFields))
        UpdateDevMeasWinFields();
    if (FUpdateFieldsOption.count(uAutoUpdateTrendWinFields))
        UpdateDevTrendWinFields();
}

void TDev_HartGeneric::NetworkStatusChanged(int status)
{
    const bool idle = status == sys_stat_IDLE;
    if (FStatusWindow)
        FStatusWindow->SetRefreshEnabled(idle);
    if (FEchoMapWindow)
        SetEchoMapRefreshEnabled(idle);
}

void TDev_HartGeneric::ShowOrCloseStatusWindow(bool show)
{
    if (show)
        ShowDevStatusWin(false);
    else
        CloseDevStatusWin();
}

bool TDev_HartGeneric::StatusWindowShowing() const
{
    return FStatusWindow && FStatusWindow->Showing();
}

bool TDev_HartGeneric::IsDeviceHasStatusWindow() const
{
    return FDeviceHARTEngine && FDeviceHARTEngine->DeviceIdentData()->DeviceHARTRev() > 6;
}

bool TDev_HartGeneric::IsDevicePossibleSaveANDLoadSettings() const
{
    return FDeviceParametersData && FDeviceParametersData->Parameters()->Count() > 0;
}

bool TDev_HartGeneric::IsDeviceShowingEchoMapWindow() const
{
    return IsDeviceHasEchoMapWindow() && FEchoMapWindow && FEchoMapWindow->Showing();
}

bool TDev_HartGeneric::IsDeviceShowingFactoryCalWindow() const
{
    return IsDeviceHasFactoryCalWindow() && FFactoryCalWin && FFactoryCalWin->Showing();
}

void TDev_HartGeneric::RequestDeviceStatus()
{
    if (!FNetwork || !FDeviceHARTEngine || FNetwork->GetSystemStatus() != sys_stat_IDLE
        || !FNetwork->OpenTransportForRequest())
        return;
    FDeviceHARTEngine->PrepareGetDeviceStatusBatch();
    FNetwork->StartSingleBatchCommandList(FDeviceHARTEngine->Index(), sys_stat_GetDevSTATUS);
}

void TDev_HartGeneric::SetEchoMapRefreshEnabled(bool on)
{
    if (FEchoMapWindow)
        FEchoMapWindow->SetRefreshEnabled(on);
}

void TDev_HartGeneric::UpdateDevStatusWinFields()
{
    if (FStatusWindow && FDeviceHARTEngine)
        FStatusWindow->SetAdditionalStatusHolder(FDeviceHARTEngine->AdditionalTransmitterStatusAndError());
}

void TDev_HartGeneric::UpdateDevProgWinFields()
{
    if (!FProgWindow || !FDeviceHARTEngine)
        return;
    FProgWindow->UpdateDeviceStatusPanelFromHART_ErrANDStat();
    switch (FDeviceHARTEngine->CmdReceived()) {
    case 12: case 17: FProgWindow->UpdateMessageFields(); break;
    case 13: case 18: case 20: case 22: FProgWindow->UpdateTagAndDateFields(); break;
    case 14: FProgWindow->UpdateSensorInfoFields(); break;
    case 15: FProgWindow->UpdateOutputAndPVFields(); break;
    case 40: FProgWindow->UpdateCalibrationFields(); break;
    default: break;
    }
}

namespace {
bool IsMeasCommand(THART_Generic* engine)
{
    const uint16_t cmd = engine ? engine->CmdReceived() : 0;
    return cmd == 1 || cmd == 2 || cmd == 3;
}
} // namespace

void TDev_HartGeneric::UpdateDevMeasWinFields()
{
    if (FUpdateFieldsOption.count(uAutoUpdateMeasWinFields) && !IsMeasCommand(FDeviceHARTEngine.get()))
        return;
    if (FMeasWindow)
        FMeasWindow->UpdateMeasValueInWindow();
}

void TDev_HartGeneric::UpdateDevTrendWinFields()
{
    if (FUpdateFieldsOption.count(uAutoUpdateTrendWinFields) && !IsMeasCommand(FDeviceHARTEngine.get()))
        return;
    if (FTrendWindow && FNetwork)
        FTrendWindow->UpdateMeasValues(FNetwork->PollingProgressState());
}

void TDev_HartGeneric::Raise(const TNodeWinEvent& ev)
{
    if (ev)
        ev(this, FMyNodeID, FMyDevID);
}

void TDev_HartGeneric::MarkAllValuesUnchanged()
{
    FDeviceParametersData->Parameters()->AllValuesChangedOKAndClearCheckedState();
}

// Windows ---------------------------------------------------------------------------------

QString TDev_HartGeneric::WindowName(TDevWindowKind kind) const
{
    switch (kind) {
    case TDevWindowKind::Programming: return QStringLiteral("THARTGenericPrgWForm");
    case TDevWindowKind::Measurement: return QStringLiteral("TGenericMeasWForm");
    case TDevWindowKind::Trend: return QStringLiteral("TGenTrendWindow");
    case TDevWindowKind::UserCalibration: return QStringLiteral("TGenericCalWForm");
    case TDevWindowKind::Status: return QStringLiteral("TGenDeviceStatusANDErrorForm");
    case TDevWindowKind::EchoMap: return QStringLiteral("echo map window");
    case TDevWindowKind::FactoryCalibration: return QStringLiteral("factory calibration window");
    }
    return QString();
}

template <class TWin>
std::unique_ptr<TWin> TDev_HartGeneric::Created(std::unique_ptr<TWin> window, TDevWindowKind kind) const
{
    if (!window && FNetwork)
        FNetwork->Log(QStringLiteral("SYS"),
                      QStringLiteral("%1: window %2 is not available yet, nothing created").arg(GetClassName(), WindowName(kind)));
    return window;
}

int TDev_HartGeneric::ShowDevProgWin()
{
    if (!FProgWindow)
        FProgWindow = Created(FWindowFactory ? FWindowFactory->CreateDevProgWin(*this) : nullptr, TDevWindowKind::Programming);
    if (!FProgWindow)
        return mrNone;
    FProgWindow->SetUserSecurityLevel(FUserSecurityLevel);
    FProgWindow->OnProgWindowShow = [this](TObject*) { Raise(OnPrgWinShow); };
    FProgWindow->OnProgWindowClose = [this](TObject*) { Raise(OnPrgWinClose); };
    FProgWindow->OnProgWindowClosed = [this](TObject*) { Raise(OnPrgWinClosed); };
    const int result = FProgWindow->ShowDeviceProgWindow(FMyDevID);
    if (FProgWindow) {
        SetUserSecurityLevel(FProgWindow->UserSecurityLevel());
        FProgWindow.reset();
    }
    MarkAllValuesUnchanged();
    return result;
}

void TDev_HartGeneric::CloseDevProgWin()
{
    if (!FProgWindow)
        return;
    FProgWindow->CloseWithResult(mrCancel);
    SetUserSecurityLevel(FProgWindow->UserSecurityLevel());
    FProgWindow.reset();
    MarkAllValuesUnchanged();
}

int TDev_HartGeneric::ShowDevUserCalWin()
{
    if (!DeviceCalibrateIsExist() || FUserCalWindow)
        return mrNone;
    FUserCalWindow = Created(FWindowFactory ? FWindowFactory->CreateDevUserCalWin(*this) : nullptr, TDevWindowKind::UserCalibration);
    if (!FUserCalWindow)
        return mrNone;
    FUserCalWindow->OnCalWindowShow = [this](TObject*) { Raise(OnCalWinShow); };
    FUserCalWindow->OnCalWindowClosed = [this](TObject*) { Raise(OnCalWinClosed); };
    const int result = FUserCalWindow->ShowDeviceCalWindow(FMyDevID);
    FUserCalWindow.reset();
    MarkAllValuesUnchanged();
    return result;
}

void TDev_HartGeneric::CloseDevUserCalWin()
{
    if (!FUserCalWindow)
        return;
    FUserCalWindow->CloseWithResult(mrCancel);
    FUserCalWindow.reset();
    MarkAllValuesUnchanged();
}

IDevMeasWindow* TDev_HartGeneric::ShowDevMeasWin(int mwLeft, int mwTop, int mwHeight, int mwWidth)
{
    if (!FMeasWindow) {
        FMeasWindow = Created(FWindowFactory ? FWindowFactory->CreateDevMeasWin(*this, mwLeft, mwTop, mwWidth, mwHeight) : nullptr, TDevWindowKind::Measurement);
        if (FMeasWindow)
            FMeasWindow->SetMyDevHandleID(this);
    }
    return FMeasWindow.get();
}

IDevTrendWindow* TDev_HartGeneric::ShowDevTrendWin()
{
    if (!FTrendWindow) {
        FTrendWindow = Created(FWindowFactory ? FWindowFactory->CreateDevTrendWin(*this) : nullptr, TDevWindowKind::Trend);
        if (!FTrendWindow)
            return nullptr;
        FTrendWindow->FTrenWinMyCloseSettings = twcs_WinCloseHide;
        FTrendWindow->OnTrendWinShow = [this](TObject*) { Raise(OnTrendWinShow); };
        FTrendWindow->OnTrendWinClose = [this](TObject*) { Raise(OnTrendWinClose); };
        FTrendWindow->OnTrendWinHide = [this](TObject*) { Raise(OnTrendWinHide); };
        FTrendWindow->OnTrendWinClosed = [this](TObject*) {
            Raise(OnTrendWinClosed);
            // The window is gone once it reports itself closed; forget it after this call.
            QMetaObject::invokeMethod(this, [this] { FTrendWindow.reset(); }, Qt::QueuedConnection);
        };
    }
    FTrendWindow->Show();
    return FTrendWindow.get();
}

bool TDev_HartGeneric::CloseDevTrendWin(bool FreeAndDestroyWindow)
{
    if (!FTrendWindow)
        return false;
    if (!FreeAndDestroyWindow) {
        FTrendWindow->Hide();
        return true;
    }
    if (!FTrendWindow->CanFree())
        return false;
    FTrendWindow.reset();
    return true;
}

bool TDev_HartGeneric::ShowDevStatusWin(bool aFirstRefreshDisabled)
{
    if (!IsDeviceHasStatusWindow())
        return false;
    if (!FStatusWindow) {
        FStatusWindow = Created(FWindowFactory ? FWindowFactory->CreateDevStatusWin(*this) : nullptr, TDevWindowKind::Status);
        if (!FStatusWindow) {
            if (FNetwork)
                FNetwork->Log(QStringLiteral("ERR"), QStringLiteral("Device Status Window Create Error!"));
            return false;
        }
        FStatusWindow->OnClosedEvent = [this](TObject*) {
            QMetaObject::invokeMethod(this, [this] { FStatusWindow.reset(); }, Qt::QueuedConnection);
        };
        FStatusWindow->OnCloseEvent = [this](TObject*) {
            if (FMeasWindow && FMeasWindow->Showing())
                FMeasWindow->UpdateMeasValueInWindow();
        };
        FStatusWindow->OnRefreshEvent = [this](TObject*, int node, int dev) {
            if (node == FMyNodeID && dev == FMyDevID)
                RequestDeviceStatus();
        };
    }
    UpdateDevStatusWinFields();
    FStatusWindow->SetRefreshEnabled(false);
    FStatusWindow->Show();
    FStatusWindow->SetRefreshEnabled(!aFirstRefreshDisabled && FNetwork && FNetwork->GetSystemStatus() == sys_stat_IDLE);
    return true;
}

void TDev_HartGeneric::CloseDevStatusWin()
{
    if (!FStatusWindow)
        return;
    FStatusWindow->OnClosedEvent = nullptr;
    FStatusWindow->Close();
    FStatusWindow.reset();
}

bool TDev_HartGeneric::ShowDevEchoMapWin()
{
    if (!IsDeviceHasEchoMapWindow())
        return false;
    if (!FEchoMapWindow) {
        FEchoMapWindow = Created(FWindowFactory ? FWindowFactory->CreateDevEchoMapWin(*this) : nullptr, TDevWindowKind::EchoMap);
        if (!FEchoMapWindow) {
            if (FNetwork)
                FNetwork->Log(QStringLiteral("ERR"), QStringLiteral("Device EchoMap Window Create Error!"));
            return false;
        }
        FEchoMapWindow->OnWinClosedEvent = [this](TObject*) {
            if (FEchoMapWindow && FEchoMapWindow->Showing())
                FEchoMapWindow->Close();
        };
        FEchoMapWindow->OnRefreshGombEvent = [this](TObject*) { EchoMapRefreshRequest(); };
    }
    if (FNetwork && FDeviceHARTEngine) {
        const TDeviceIdentData& id = *FDeviceHARTEngine->DeviceIdentData();
        FEchoMapWindow->SetRefreshEnabled(FNetwork->GetSystemStatus() == sys_stat_IDLE);
        FEchoMapWindow->SetCaption(QCoreApplication::translate("TDev_HartGeneric", "Echo map - Node [%1] - [%2.%3.%4] %5")
                                       .arg(FMyNodeID, 2, 10, QLatin1Char('0'))
                                       .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
                                       .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
                                       .arg(id.DevID(), 6, 16, QLatin1Char('0'))
                                       .arg(FDeviceHARTEngine->Tag()));
    } else {
        FEchoMapWindow->SetRefreshEnabled(true);
    }
    FEchoMapWindow->Show();
    return true;
}

namespace {
void CloseAux(std::unique_ptr<IDevAuxWindow>& window, bool freeIt)
{
    if (!window)
        return;
    if (window->Modal())
        window->CloseWithResult(mrOk);
    else
        window->Close();
    if (freeIt) {
        window->OnWinShowEvent = window->OnWinClosedEvent = window->OnRefreshGombEvent = nullptr;
        window.reset();
    }
}
} // namespace

void TDev_HartGeneric::CloseDevEchoMapWin(bool aFreeAndDestroyWindow)
{
    CloseAux(FEchoMapWindow, aFreeAndDestroyWindow);
}

void TDev_HartGeneric::CloseDeviceFactoryCalWin(bool aFreeAndDestroyWindow)
{
    CloseAux(FFactoryCalWin, aFreeAndDestroyWindow);
}

bool TDev_HartGeneric::ShowDeviceFactoryCalWinNormal()
{
    if (!IsDeviceHasFactoryCalWindow())
        return false;
    if (!FFactoryCalWin) {
        FFactoryCalWin = Created(FWindowFactory ? FWindowFactory->CreateDevFactoryCalWin(*this) : nullptr, TDevWindowKind::FactoryCalibration);
        if (!FFactoryCalWin) {
            if (FNetwork)
                FNetwork->Log(QStringLiteral("ERR"), QStringLiteral("Device Factory Cal Window Create Error!"));
            return false;
        }
        FFactoryCalWin->OnWinClosedEvent = [this](TObject*) {
            if (FFactoryCalWin && FFactoryCalWin->Showing())
                FFactoryCalWin->Close();
        };
    }
    FFactoryCalWin->Show();
    return true;
}

int TDev_HartGeneric::ShowDeviceFactoryCalWinModal()
{
    if (!IsDeviceHasFactoryCalWindow())
        return 0;
    if (!FFactoryCalWin)
        FFactoryCalWin = Created(FWindowFactory ? FWindowFactory->CreateDevFactoryCalWin(*this) : nullptr, TDevWindowKind::FactoryCalibration);
    if (!FFactoryCalWin) {
        if (FNetwork)
            FNetwork->Log(QStringLiteral("ERR"), QStringLiteral("Device Factory Cal Window Create Error!"));
        return 0;
    }
    return FFactoryCalWin->ShowModal();
}
