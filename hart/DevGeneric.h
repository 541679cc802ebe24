#pragma once
// TDev_HartGeneric: the node object of one detected device. It ties the
// device's HART engine to its parameter definitions and its windows, creates
// each window through the window factory its network gave it (ownership:
// hart/DevWindowFactory.h), keeps them up to date after answers and follows
// the network's status. Set up in two steps: construct, then Setup() runs the
// virtual engine factory, which a constructor cannot.
#include "core/parametercontener.h"
#include "hart/DevWindowFactory.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTNetworkTyp.h"

#include <QPointer>
#include <memory>
#include <set>

class TBaseHARTNetwork;

enum TUpdateOption : uint8_t {
    uAutoUpdateProgWinFields,
    uAutoUpdateCalWinFields,
    uAutoUpdateMeasWinFields,
    uAutoUpdateStatusWinFields,
    uAutoUpdateTrendWinFields,
};
using TUpdateOptions = std::set<TUpdateOption>;

class TDev_HartGeneric : public TComponent, public IDevNodeStatusWinLink {
public:
    TDev_HartGeneric(TBaseHARTNetwork* owner, int DevID, int NodeID);
    ~TDev_HartGeneric() override;

    // Creates the engine, registers on the network and loads the parameter
    // definitions. False (with a logged error) when the named resource is missing.
    bool Setup();
    QString LastSetupError() const { return FSetupError; }

    int MyNodeID() const { return FMyNodeID; }
    int MyDevID() const { return FMyDevID; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }
    THART_Generic* DeviceHARTEngine() const { return FDeviceHARTEngine.get(); }
    TParameterHolder* DeviceParameterHolder() const { return FDeviceParametersData.get(); }
    TBaseHARTNetwork* Network() const { return FNetwork.data(); }
    const TUpdateOptions& UpdateSettingOptions() const { return FUpdateFieldsOption; }
    void SetUpdateSettingOptions(const TUpdateOptions& value);
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t value);
    // The factory of this node's windows (not owned; outlives the node). Null: no windows.
    void SetWindowFactory(IDevWindowFactory* factory) { FWindowFactory = factory; }
    // The window's form name, for the log when a window is not there.
    virtual QString WindowName(TDevWindowKind kind) const;
    // What a measuring window asks: show (true) or close its status window;
    // whether the status window exists and shows.
    void ShowOrCloseStatusWindow(bool show) override;
    bool StatusWindowShowing() const override;

    // Virtual queries and factories ---------------------------------------------------
    virtual QString GetClassName() const { return QStringLiteral("Generic_Device"); }
    virtual QString GetDeviceLibVersion() const { return QStringLiteral("1.0.0.0"); }
    // Name of the built-in flat parameter list (":/parameters/<name>.xml"); empty: none.
    virtual QString GetParameterResourceName() const { return QString(); }
    // A remark on the device's identity (its answers name another model than
    // the row of its type code), for the log as its window opens; it changes
    // no window. Empty when there is none.
    virtual QString IdentityRemark() const { return QString(); }
    virtual bool DeviceCalibrateIsExist() const { return false; }
    virtual bool IsDeviceHasStatusWindow() const;
    virtual bool IsDevicePossibleSaveANDLoadSettings() const;
    virtual bool IsDeviceHasMarkersWindow() const { return false; }
    virtual bool IsDeviceHasRecordingMode() const { return false; }
    virtual bool IsDeviceHasEchoMapWindow() const { return false; }
    virtual bool IsDeviceSupportedEchoMapWindow() const { return false; }
    virtual bool IsDeviceShowingEchoMapWindow() const;
    virtual bool IsDeviceEchoMapCreatedOk() const { return FEchoMapWindow != nullptr; }
    virtual bool IsDeviceHasFactoryCalWindow() const { return false; }
    virtual bool IsDeviceSupportedFactoryCalWindow() const { return false; }
    virtual bool IsDeviceShowingFactoryCalWindow() const;
    virtual bool IsDeviceFactoryCalWindowShowEnabled() const { return false; }
    virtual bool IsDeviceFactoryCalWinCreatedOk() const { return FFactoryCalWin != nullptr; }
    virtual void RequestDeviceStatus();
    virtual void EchoMapRefreshRequest() {}
    virtual void SetEchoMapRefreshEnabled(bool on);
    virtual void UserSecurityLevelChanged(uint8_t) {}
    virtual void UpdateDevStatusWinFields();
    virtual void UpdateDevProgWinFields();
    virtual void UpdateDevMeasWinFields();
    virtual void UpdateDevTrendWinFields();
    // The engine's answer (the network's device event) and a failed exchange:
    // a node that keeps a table of what its device reported takes them here,
    // whoever shows the network.
    virtual void EngineAnswered() {}
    virtual void EngineFrameError() {}

    // Windows ---------------------------------------------------------------------------
    int ShowDevProgWin();
    void CloseDevProgWin();
    virtual int ShowDevUserCalWin();
    virtual void CloseDevUserCalWin();
    IDevMeasWindow* ShowDevMeasWin(int mwLeft, int mwTop, int mwHeight, int mwWidth);
    void CloseDevMeasWin() { FMeasWindow.reset(); }
    IDevTrendWindow* ShowDevTrendWin();
    bool CloseDevTrendWin(bool FreeAndDestroyWindow);
    bool ShowDevStatusWin(bool aFirstRefreshDisabled);
    void CloseDevStatusWin();
    bool ShowDevEchoMapWin();
    void CloseDevEchoMapWin(bool aFreeAndDestroyWindow);
    bool ShowDeviceFactoryCalWinNormal();
    int ShowDeviceFactoryCalWinModal();
    void CloseDeviceFactoryCalWin(bool aFreeAndDestroyWindow);
    IDevProgWindow* DeviceProgWin() const { return FProgWindow.get(); }
    IDevMeasWindow* DeviceMeasWin() const { return FMeasWindow.get(); }
    IDevTrendWindow* DeviceTrendWin() const { return FTrendWindow.get(); }
    IDevStatusWindow* DeviceStatusWin() const { return FStatusWindow.get(); }

    TNodeWinEvent OnPrgWinShow;
    TNodeWinEvent OnPrgWinClose;
    TNodeWinEvent OnPrgWinClosed;
    TNodeWinEvent OnCalWinShow;
    TNodeWinEvent OnCalWinClosed;
    TNodeWinEvent OnTrendWinShow;
    TNodeWinEvent OnTrendWinClose;
    TNodeWinEvent OnTrendWinClosed;
    TNodeWinEvent OnTrendWinHide;

protected:
    virtual std::unique_ptr<THART_Generic> CreateDeviceEngine();

private:
    // The factory's window, or null with a log line saying it is not there.
    template <class TWin>
    std::unique_ptr<TWin> Created(std::unique_ptr<TWin> window, TDevWindowKind kind) const;
    bool LoadParameterDefinitions();
    void EngineChanged(uint8_t cmd);
    void NetworkStatusChanged(int status);
    void Raise(const TNodeWinEvent& ev);
    void MarkAllValuesUnchanged();

    QPointer<TBaseHARTNetwork> FNetwork;
    IDevWindowFactory* FWindowFactory = nullptr;
    int FMyNodeID;
    int FMyDevID;
    bool FSelected = false;
    TUpdateOptions FUpdateFieldsOption { uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields };
    uint8_t FUserSecurityLevel = 17;
    std::unique_ptr<THARTNetworkEventLinks> FHARTNetworkEventsLinks;
    std::unique_ptr<TParameterHolder> FDeviceParametersData;
    std::unique_ptr<THART_Generic> FDeviceHARTEngine;
    std::unique_ptr<IDevProgWindow> FProgWindow;
    std::unique_ptr<IDevMeasWindow> FMeasWindow;
    std::unique_ptr<IDevTrendWindow> FTrendWindow;
    std::unique_ptr<IDevCalWindow> FUserCalWindow;
    std::unique_ptr<IDevStatusWindow> FStatusWindow;
    std::unique_ptr<IDevAuxWindow> FEchoMapWindow;
    std::unique_ptr<IDevAuxWindow> FFactoryCalWin;
    QString FSetupError;
};
