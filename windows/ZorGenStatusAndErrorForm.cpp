#include "windows/ZorGenStatusAndErrorForm.h"

#include "windows/ColorComboBoxView.h"
#include "windows/RollOutView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* MakeBitList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Display only: no selection, no focus, items not user-checkable.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < 16; ++i) {
        auto* item = new QListWidgetItem(list);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        item->setForeground(Qt::black);
    }
    list->setMinimumWidth(230);
    list->setFixedHeight(16 * list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
    return list;
}

} // namespace

TZorGenDeviceStatusANDErrorForm::TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
    : TZorGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID, ZorGenStatusErrorItems())
{
}

TZorGenDeviceStatusANDErrorForm::TZorGenDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID,
                                                                 const TStatusErrorItemTable& items)
    : TGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID), FItems(items)
{
    auto* main = new QVBoxLayout(this);
    FRollOutLayout = new QVBoxLayout;
    FRollOutLayout->setSpacing(2);
    main->addLayout(FRollOutLayout);

    DeviceStatus_Roll = new TRollOutView(tr("Status"), this);
    Status_CheckListBox = MakeBitList(DeviceStatus_Roll);
    DeviceStatus_Roll->ContentLayout()->addWidget(Status_CheckListBox);
    DeviceErrors_Roll = new TRollOutView(tr("Errors"), this);
    Errors_CheckListBox = MakeBitList(DeviceErrors_Roll);
    DeviceErrors_Roll->ContentLayout()->addWidget(Errors_CheckListBox);
    DeviceErrors_Roll->SetCollapsed(true);
    FRollOutLayout->addWidget(DeviceStatus_Roll);
    FRollOutLayout->addWidget(DeviceErrors_Roll);

    auto* bottom = new QHBoxLayout;
    Collapse_CheckBox = new QCheckBox(tr("Collapse all"), this);
    RefreshGomb = new QPushButton(tr("Refresh"), this);
    bottom->addWidget(Collapse_CheckBox);
    bottom->addStretch();
    bottom->addWidget(RefreshGomb);
    main->addLayout(bottom);

    for (TRollOutView* roll : { DeviceStatus_Roll, DeviceErrors_Roll })
        roll->OnCollapsedChanged = [this](bool) {
            RollOutCollapsedChanged();
            UpdateDeviceErrorAndStatusFields();
        };
    connect(Collapse_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!FEventDisabled)
            SetAllFieldsCollapsed(on);
    });
    connect(RefreshGomb, &QPushButton::clicked, this, [this] { RequestRefresh(); });
    Init();
}

void TZorGenDeviceStatusANDErrorForm::InitStatusColors()
{
    for (size_t i = 0; i < 16; ++i) {
        FDeviceStatusArrayColor[i] = FItems.Status[i].Color;
        FDeviceErrorArrayColor[i] = FItems.Error[i].Color;
    }
}

void TZorGenDeviceStatusANDErrorForm::SetDeviceErrorAndStatus(const THART_ERRSTAT& value)
{
    if (value.error == FDeviceStatusAndErrors.error && value.status == FDeviceStatusAndErrors.status)
        return;
    FDeviceStatusAndErrors = value;
    UpdateDeviceErrorAndStatusFields();
}

void TZorGenDeviceStatusANDErrorForm::FillList(QListWidget* list, const TStatusRows& rows)
{
    const QColor own = list->palette().color(QPalette::Base);
    for (int i = 0; i < 16; ++i) {
        QListWidgetItem* item = list->item(i);
        item->setText(rows[size_t(i)].Text);
        item->setCheckState(rows[size_t(i)].Checked ? Qt::Checked : Qt::Unchecked);
        const TColor fill = rows[size_t(i)].Fill;
        item->setBackground(fill == TColors::clNone ? own : TColorToQColor(fill));
    }
    ++FRepaintCount;
}

void TZorGenDeviceStatusANDErrorForm::UpdateDeviceErrorAndStatusFields()
{
    TStatusBitItems status = FItems.Status;
    TStatusBitItems errors = FItems.Error;
    for (size_t i = 0; i < 16; ++i) {
        status[i].Color = FDeviceStatusArrayColor[i];
        errors[i].Color = FDeviceErrorArrayColor[i];
    }
    FillList(Status_CheckListBox, StatusRows(FItems.Context, status, FDeviceStatusAndErrors.status));
    DeviceStatus_Roll->SetButtonColor(TColorToQColor(
        RollOutButtonColor(DeviceStatus_Roll->Collapsed(), FDeviceStatusAndErrors.status, TColors::clLime)));
    FillList(Errors_CheckListBox, StatusRows(FItems.Context, errors, FDeviceStatusAndErrors.error));
    DeviceErrors_Roll->SetButtonColor(TColorToQColor(
        RollOutButtonColor(DeviceErrors_Roll->Collapsed(), FDeviceStatusAndErrors.error, TColors::clRed)));
}

void TZorGenDeviceStatusANDErrorForm::RefreshEnabledChanged(bool value)
{
    RefreshGomb->setEnabled(value);
}

void TZorGenDeviceStatusANDErrorForm::SetStatusFieldsCollapsedState(bool value)
{
    DeviceStatus_Roll->SetCollapsed(value);
}

void TZorGenDeviceStatusANDErrorForm::SetErrorFieldsCollapsedState(bool value)
{
    DeviceErrors_Roll->SetCollapsed(value);
}

void TZorGenDeviceStatusANDErrorForm::SetAllFieldsCollapsed(bool value)
{
    SetStatusFieldsCollapsedState(value);
    SetErrorFieldsCollapsedState(value);
}

bool TZorGenDeviceStatusANDErrorForm::IsAllFieldsCollapsed() const
{
    return DeviceStatus_Roll->Collapsed() && DeviceErrors_Roll->Collapsed();
}

bool TZorGenDeviceStatusANDErrorForm::IsAllFieldsExpanded() const
{
    return !DeviceStatus_Roll->Collapsed() && !DeviceErrors_Roll->Collapsed();
}

void TZorGenDeviceStatusANDErrorForm::RollOutCollapsedChanged()
{
    FEventDisabled = true;
    Collapse_CheckBox->setChecked(IsAllFieldsCollapsed());
    FEventDisabled = false;
}
