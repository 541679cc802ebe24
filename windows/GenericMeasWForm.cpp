#include "windows/GenericMeasWForm.h"

#include "windows/WindowPlacementView.h"

TGenericMeasWForm::TGenericMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int,
                                     int)
    : QWidget(nullptr, Qt::Window), FEngine(engine), FLeft(mwLeft), FTop(mwTop)
{
    FMyConnectID.MyNodeID = MyNodeID;
    FMyConnectID.MyDevID = MyDevID;
}

void TGenericMeasWForm::Init()
{
    RefreshMeasWindowCaption();
    FDeviceInfoOn = FDeviceErrOn = FDeviceStatusOn = false;
    DeviceErrorStatPanelRefresh(false);
    DeviceStatusStatPanelRefresh(false);
    FError.SetModeAndMessage(false, QString());
    move(x() + FLeft, FTop);
    CascadeOverOthersOfItsKind(this, "TGenericMeasWForm");
    // Created visible: the node window's polling opens it and expects to see it.
    show();
}

TMeasIdentity TGenericMeasWForm::Identity() const
{
    TMeasIdentity id;
    id.NodeID = FMyConnectID.MyNodeID;
    if (const THART_Generic* engine = FEngine.data()) {
        const TDeviceIdentData& d = *engine->DeviceIdentData();
        id.FactoryID = d.FactoryID();
        id.TypeID = d.TypeID();
        id.DeviceID = d.DevID();
        id.Tag = engine->Tag();
        id.Descriptor = engine->Descriptor();
    }
    return id;
}

void TGenericMeasWForm::SetDeviceInfoBoxOn(bool on)
{
    FDeviceInfoOn = on;
    DeviceInfoPanelRefresh(on);
}

void TGenericMeasWForm::SetDeviceErrorBoxOn(bool on)
{
    FDeviceErrOn = on;
    DeviceErrorStatPanelRefresh(on);
}

void TGenericMeasWForm::SetDevieStatusBoxOn(bool on)
{
    FDeviceStatusOn = on;
    DeviceStatusStatPanelRefresh(on);
}

void TGenericMeasWForm::SetDevieStatusANDErrorBoxOn(bool on)
{
    SetDeviceErrorBoxOn(on);
    SetDevieStatusBoxOn(on);
}

void TGenericMeasWForm::SetDeviceErrorModeOn(bool on)
{
    if (FError.SetModeOn(on))
        DeviceErrorModeRefresh(on);
}

void TGenericMeasWForm::SetDeviceErrorMsg(const QString& text)
{
    if (FError.SetMessage(text))
        DeviceErrorModeRefresh(FError.ModeOn());
}

void TGenericMeasWForm::SetDeviceErrorModeAndRefresh(bool error_on, const QString& error_msg)
{
    if (FError.SetModeAndMessage(error_on, error_msg))
        DeviceErrorModeRefresh(error_on);
}

bool TGenericMeasWForm::DeviceStatusWinOn()
{
    const bool on = FMyConnectID.MyDevHandleID && FMyConnectID.MyDevHandleID->StatusWindowShowing();
    DeviceStatusWinStateChanged(on);
    return on;
}

void TGenericMeasWForm::SetDeviceStatusWinOn(bool on)
{
    if (FMyConnectID.MyDevHandleID)
        FMyConnectID.MyDevHandleID->ShowOrCloseStatusWindow(on);
    DeviceStatusWinStateChanged(on);
}
