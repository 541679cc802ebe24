#include "windows/GenDevStatusANDErrorGraphForm.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "windows/WindowPlacementView.h"

#include <QCloseEvent>
#include <QLayout>
#include <QScreen>

#include <algorithm>

TGenDeviceStatusANDErrorForm::TGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
    : QWidget(nullptr, Qt::Dialog), FMyDeviceID(aDeviceID), FMyNodeID(aNodeID)
{
    setWindowTitle(tr("Device status..."));
    TStatusCaptionSource source;
    source.NodeID = aNodeID;
    source.DevID = aDeviceID;
    if (node && node->DeviceHARTEngine()) {
        const TDeviceIdentData& id = *node->DeviceHARTEngine()->DeviceIdentData();
        source.OwnerIsNode = true;
        source.FactoryID = id.FactoryID();
        source.TypeID = id.TypeID();
        source.DeviceID = id.DevID();
    }
    const QString caption = DeviceStatusCaption(source);
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void TGenDeviceStatusANDErrorForm::Init()
{
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    InitStatusColors();
    RefreshEnabledChanged(FRefreshEnabled);
    UpdateDeviceErrorAndStatusFields();
}

void TGenDeviceStatusANDErrorForm::SetRefreshEnabled(bool on)
{
    if (on == FRefreshEnabled)
        return;
    FRefreshEnabled = on;
    RefreshEnabledChanged(on);
}

void TGenDeviceStatusANDErrorForm::RequestRefresh()
{
    if (OnRefreshEvent && FRefreshEnabled)
        OnRefreshEvent(this, FMyNodeID, FMyDeviceID);
}

void TGenDeviceStatusANDErrorForm::Show()
{
    // The first showing centres the window on the screen at the size its contents ask for.
    if (!FPlaced) {
        FPlaced = true;
        adjustSize();
        PlaceWindowAtDefault(this, size());
        CascadeOverOthersOfItsKind(this, "TGenDeviceStatusANDErrorForm");
    }
    show();
    raise();
}

void TGenDeviceStatusANDErrorForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Roll-outs opened by the user grow the window: it stays on the screen.
    if (!isVisible() || !screen())
        return;
    const QRect room = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.bottom() > room.bottom())
        move(x(), std::max(room.top(), room.bottom() - frame.height() + 1) + (y() - frame.y()));
}

void TGenDeviceStatusANDErrorForm::Close()
{
    close();
}

void TGenDeviceStatusANDErrorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FFirstStartFrissit)
        return;
    FFirstStartFrissit = true;
    // After the node has set refresh enabling for the showing.
    QMetaObject::invokeMethod(this, [this] { RequestRefresh(); }, Qt::QueuedConnection);
}

void TGenDeviceStatusANDErrorForm::closeEvent(QCloseEvent* event)
{
    event->accept(); // hidden, not freed: the node frees it
    QMetaObject::invokeMethod(this, [this] { CallNotify(OnCloseEvent, this); }, Qt::QueuedConnection);
}
