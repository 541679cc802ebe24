/*
 * Edits one table point through two spin boxes, working on either its device columns or its user
 * columns. The data mode picks the columns, and RefreshFromItem copies them from the item into the
 * widgets whenever the item or the mode changes. Nothing goes back until Ok runs ApplyToItem, so
 * Cancel leaves the point as it was. The item is a plain pointer that the form never deletes, so
 * it must stay alive while it is set here.
 */
#include "files/V3VMTEditForm.h"

#include "core/TextFormat.h"
#include "files/VMTValueEditView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

TV3VMTEditForm::TV3VMTEditForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("V3VMTEditForm"));
    setWindowTitle(tr("Edit VMT values pair"));
    auto* values = new QGroupBox(tr("VMT values"), this);
    ItemNameValueLabel = new QLabel(QStringLiteral("No. 00"), values);
    ItemNameValueLabel->setAlignment(Qt::AlignCenter);
    // The widest double range, so that the editor itself does not clamp a stored value.
    SourceValueSpE = NewVMTValueSpinEdit(values, std::numeric_limits<double>::max());
    OutputValueSpE = NewVMTValueSpinEdit(values, std::numeric_limits<double>::max());
    SourceDimLabel = new QLabel(values);
    OutputDimLabel = new QLabel(values);
    DevValueEditModeOnCheckBox = new QCheckBox(tr("Device data edit mode On"), values);
    // Hidden at first because the form starts in device mode; SetVMTDataMode shows it for user
    // data.
    DevValueEditModeOnCheckBox->setVisible(false);
    auto* vl = new QVBoxLayout(values);
    vl->addWidget(ItemNameValueLabel);
    vl->addWidget(NewVMTValueBox(tr("Source"), SourceValueSpE, SourceDimLabel, values));
    vl->addWidget(NewVMTValueBox(tr("Output"), OutputValueSpE, OutputDimLabel, values));
    vl->addWidget(DevValueEditModeOnCheckBox);

    OkGomb = new QPushButton(tr("Ok"), this);
    CancelGomb = new QPushButton(tr("Cancel"), this);
    // Enter moves through the fields; only "Ok" closes.
    OkGomb->setAutoDefault(false);
    CancelGomb->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkGomb);
    buttons->addWidget(CancelGomb);
    auto* main = new QVBoxLayout(this);
    main->addWidget(values);
    main->addLayout(buttons);

    // Without an item ApplyToItem returns false and the dialog stays open.
    connect(OkGomb, &QPushButton::clicked, this, [this] {
        if (ApplyToItem())
            accept();
    });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through SwitchDataMode and not SetVMTDataMode, which would hide this check box as soon
    // as device data is chosen and leave no way back. The clicked signal comes from the user's
    // action, not from setChecked().
    connect(DevValueEditModeOnCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { SwitchDataMode(on ? tvmtd_DevData : tvmtd_UserData); });
    SourceValueSpE->installEventFilter(this);
    OutputValueSpE->installEventFilter(this);
}

void TV3VMTEditForm::SetVMTDataMode(TVMTDataMode value)
{
    // Setting the mode already in use neither reloads the fields nor touches the check box.
    if (value == FVMTDataMode)
        return;
    FVMTDataMode = value;
    RefreshFromItem();
    DevValueEditModeOnCheckBox->setVisible(value == tvmtd_UserData);
}

void TV3VMTEditForm::SetEditItem(TVMTableItem_V3* value)
{
    // Null is accepted: the widgets then keep their last contents and Ok does nothing.
    FVMTItem = value;
    RefreshFromItem();
}

void TV3VMTEditForm::SwitchDataMode(TVMTDataMode mode)
{
    FVMTDataMode = mode;
    // Reloads both fields from the item, so numbers typed in the other mode and not yet confirmed
    // are dropped.
    RefreshFromItem();
}

void TV3VMTEditForm::RefreshFromItem()
{
    if (!FVMTItem)
        return;
    const bool dev = FVMTDataMode == tvmtd_DevData;
    const TVMTColumn in = dev ? vmtcInput : vmtcUserInput;
    const TVMTColumn out = dev ? vmtcOutput : vmtcUserOutput;
    ItemNameValueLabel->setText(Format(tr("No. %0.2d"), { FVMTItem->NoIndex() }) + QStringLiteral(" [")
                                + (dev ? tr("Device data") : tr("User data")) + QStringLiteral("]"));
    // The digits a value needs, so that OK without a change keeps it.
    constexpr int kDecimals = 3;
    // The decimals must be set before the values, because QDoubleSpinBox rounds in setValue. With
    // 3 decimals in force, 0.12345 would become 0.123 and Ok would write that back.
    SourceValueSpE->setDecimals(NeededDecimals(FVMTItem->Value(in), kDecimals));
    OutputValueSpE->setDecimals(NeededDecimals(FVMTItem->Value(out), kDecimals));
    SourceValueSpE->setValue(FVMTItem->Value(in));
    OutputValueSpE->setValue(FVMTItem->Value(out));
    SourceDimLabel->setText(FVMTItem->Unit(in).Str);
    OutputDimLabel->setText(FVMTItem->Unit(out).Str);
}

bool TV3VMTEditForm::ApplyToItem()
{
    if (!FVMTItem)
        return false;
    const bool dev = FVMTDataMode == tvmtd_DevData;
    // The two values, the cleared status text and the ok mark belong to one edit, so they share
    // one BeginUpdate/EndUpdate pair. No return may be put between the two calls.
    FVMTItem->BeginUpdate();
    FVMTItem->SetValue(dev ? vmtcInput : vmtcUserInput, SourceValueSpE->value());
    FVMTItem->SetValue(dev ? vmtcOutput : vmtcUserOutput, OutputValueSpE->value());
    FVMTItem->SetStatus(QString());
    FVMTItem->SetItemOk();
    FVMTItem->EndUpdate();
    return true;
}

void TV3VMTEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SourceValueSpE->setFocus();
    SourceValueSpE->selectAll();
}

bool TV3VMTEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // The Enter handling sees the event first; what it does not consume goes on to QDialog.
    return VMTEditEnterMovesFocus(watched, event, SourceValueSpE, OutputValueSpE, OkGomb)
        || QDialog::eventFilter(watched, event);
}

// Compiled here, not in the folder's joint moc unit: the older flat parameter
// table's header there declares names this model's headers declare too.
#include "moc_V3VMTEditForm.cpp"
