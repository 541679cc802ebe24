#include "windows/GenericMeasWGenGraphicForm.h"

#include "windows/ColorComboBoxView.h"
#include "windows/PollingLedView.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TGenericMeasWFormGenGraphic::TGenericMeasWFormGenGraphic(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft,
                                                         int mwTop, int mwWidth, int mwHeight)
    : TGenericMeasWForm(engine, MyNodeID, MyDevID, mwLeft, mwTop, mwWidth, mwHeight)
{
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    RelayGroup = new QGroupBox(tr("Relay"), this);
    auto* relayLayout = new QVBoxLayout(RelayGroup);
    RelayStateLabel = new QLabel(RelayGroup);
    relayLayout->addWidget(RelayStateLabel);
    RelayGroup->setVisible(false);
    left->addWidget(RelayGroup);

    MeasurementsGroup = new QGroupBox(tr("Measurements:"), this);
    MeasurementsGroup->setAutoFillBackground(true);
    auto* measLayout = new QVBoxLayout(MeasurementsGroup);
    FMeasurementsLayout = new QVBoxLayout;
    measLayout->addLayout(FMeasurementsLayout);
    measLayout->addStretch();
    auto* strip = new QHBoxLayout;
    PollingLedView = new TPollingLedView(MeasurementsGroup);
    PollingLedView->setToolTip(tr("Polling status"));
    ShowDeviceInfoCheckBox = new QCheckBox(tr("Show Device info window"), MeasurementsGroup);
    ShowDeviceStatusCheckBox = new QCheckBox(tr("Show Device Status window"), MeasurementsGroup);
    strip->addWidget(PollingLedView);
    strip->addWidget(ShowDeviceInfoCheckBox);
    strip->addWidget(ShowDeviceStatusCheckBox);
    strip->addStretch();
    measLayout->addLayout(strip);
    left->addWidget(MeasurementsGroup, 1);
    main->addLayout(left, 1);

    DeviceGroup = new QGroupBox(tr("Device:"), this);
    auto* form = new QFormLayout(DeviceGroup);
    const auto field = [&](const QString& caption) {
        auto* value = new QLabel(DeviceGroup);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, value);
        return value;
    };
    DeviceIDValue = field(tr("Device ID (hex):"));
    FactoryIDValue = field(tr("Factory ID:"));
    DeviceTypeValue = field(tr("Device Type:"));
    TagValue = field(tr("Tag:"));
    DescriptorValue = field(tr("Descriptor:"));
    LastUpdateValue = field(tr("Last update:"));
    DeviceGroup->setVisible(false);
    main->addWidget(DeviceGroup);

    connect(ShowDeviceInfoCheckBox, &QCheckBox::toggled, this, [this](bool on) { SetDeviceInfoBoxOn(on); });
    connect(ShowDeviceStatusCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!FEventDisabled)
            SetDeviceStatusWinOn(on);
    });
    resize(420, 220);
    RefreshPollingState(0);
    Init();
}

bool TGenericMeasWFormGenGraphic::RelayBoxOn() const
{
    return !RelayGroup->isHidden();
}

void TGenericMeasWFormGenGraphic::SetRelayBoxOn(bool on)
{
    RelayGroup->setVisible(on);
    RelayBoxChanged(on);
}

void TGenericMeasWFormGenGraphic::DeviceStatusWinStateChanged(bool on)
{
    FEventDisabled = true;
    ShowDeviceStatusCheckBox->setChecked(on);
    FEventDisabled = false;
}

void TGenericMeasWFormGenGraphic::RefreshIdentityFields()
{
    const TMeasIdentity id = Identity();
    DeviceIDValue->setText(MeasDeviceIDText(id.DeviceID));
    FactoryIDValue->setText(MeasFactoryOrTypeText(id.FactoryID));
    DeviceTypeValue->setText(MeasFactoryOrTypeText(id.TypeID));
    TagValue->setText(id.Tag);
    DescriptorValue->setText(id.Descriptor);
}

void TGenericMeasWFormGenGraphic::RefreshMeasWindowCaption()
{
    setWindowTitle(MeasWindowCaption(Identity()));
    if (DeviceInfoBoxOn())
        RefreshIdentityFields();
}

void TGenericMeasWFormGenGraphic::DeviceInfoPanelRefresh(bool state_on)
{
    DeviceGroup->setVisible(state_on);
    if (state_on) {
        RefreshMeasWindowCaption();
        ShowLastUpdate();
    }
}

void TGenericMeasWFormGenGraphic::ShowLastUpdate()
{
    if (FLastUpdate != 0)
        LastUpdateValue->setText(QDateTime::fromMSecsSinceEpoch(FLastUpdate).toString(QStringLiteral("hh:mm:ss")));
}

void TGenericMeasWFormGenGraphic::DeviceErrorModeRefresh(bool error_on)
{
    QPalette p = MeasurementsGroup->palette();
    p.setColor(QPalette::Window, error_on ? QColor(Qt::red) : palette().color(QPalette::Button));
    MeasurementsGroup->setPalette(p);
}

void TGenericMeasWFormGenGraphic::RefreshPollingState(int p_state)
{
    FLed = PollingLedFor(p_state);
    PollingLedView->SetColor(FLed.Lit ? TColorToQColor(FLed.Color) : palette().color(QPalette::Button).darker(130));
}

void TGenericMeasWFormGenGraphic::UpdateMeasValueInWindow()
{
    BeforeMeasValueUpdate();
    MeasValueUpdate();
    // The clock is read only for a box that shows it: reading it costs more than the values.
    FLastUpdate = QDateTime::currentMSecsSinceEpoch();
    if (DeviceGroup->isVisible())
        ShowLastUpdate();
    AfterMeasValueUpdate();
    // The node's status window may have been opened or closed elsewhere.
    DeviceStatusWinOn();
}

void TGenericMeasWFormGenGraphic::showEvent(QShowEvent* event)
{
    TGenericMeasWForm::showEvent(event);
    DeviceInfoPanelRefresh(DeviceInfoBoxOn());
}
