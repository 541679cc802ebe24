/*
 * Shows a source and an output value for editing and leaves storing them to the caller. The caller
 * fills in names, units and values through the setters, runs the dialog and reads the values back
 * if it was accepted. The widgets themselves hold this data, apart from the pair's name, which is
 * also kept in a field. Enter in a spin box is routed by the event filter.
 */
#include "files/VMTEditForm.h"

#include "files/VMTValueEditView.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TVMTEditForm::TVMTEditForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VMTEditForm"));
    setWindowTitle(tr("Edit VMT values pair"));
    auto* values = new QGroupBox(tr("VMT values"), this);
    ItemNameStaticText = new QLabel(QStringLiteral("No. 00"), values);
    ItemNameStaticText->setAlignment(Qt::AlignCenter);
    QFont f = ItemNameStaticText->font();
    f.setBold(true);
    ItemNameStaticText->setFont(f);
    ItemNameStaticText->setStyleSheet(QStringLiteral("color: blue"));
    SourceValueSpinEdit = NewVMTValueSpinEdit(values, 200000);
    OutputValueSpinEdit = NewVMTValueSpinEdit(values, 1000000);
    SourceDimLabel = new QLabel(values);
    OutputDimLabel = new QLabel(values);
    // The boxes are kept as members because their titles serve as the source and output names.
    Source_GroupBox = NewVMTValueBox(tr("Source"), SourceValueSpinEdit, SourceDimLabel, values);
    Output_GroupBox = NewVMTValueBox(tr("Output"), OutputValueSpinEdit, OutputDimLabel, values);
    auto* vl = new QVBoxLayout(values);
    vl->addWidget(ItemNameStaticText);
    vl->addWidget(Source_GroupBox);
    vl->addWidget(Output_GroupBox);

    EditVMT_OK = new QPushButton(tr("Ok"), this);
    EditVMT_Cancel = new QPushButton(tr("Cancel"), this);
    // Enter moves through the fields; only "Ok" closes.
    EditVMT_OK->setAutoDefault(false);
    EditVMT_Cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(EditVMT_OK);
    buttons->addWidget(EditVMT_Cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(values);
    main->addLayout(buttons);

    // Ok only accepts: no table point is known here, so nothing is written back.
    connect(EditVMT_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(EditVMT_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both spin boxes have to be watched, or Enter in the one left out would not reach
    // VMTEditEnterMovesFocus.
    SourceValueSpinEdit->installEventFilter(this);
    OutputValueSpinEdit->installEventFilter(this);
}

QString TVMTEditForm::SourceName() const { return Source_GroupBox->title(); }
void TVMTEditForm::SetSourceName(const QString& value) { Source_GroupBox->setTitle(value); }
QString TVMTEditForm::OutputName() const { return Output_GroupBox->title(); }
void TVMTEditForm::SetOutputName(const QString& value) { Output_GroupBox->setTitle(value); }
// The spin box works in double and the result is narrowed to float, so about seven significant
// digits survive.
float TVMTEditForm::SourceValue() const { return float(SourceValueSpinEdit->value()); }
// The spin box clamps the value to its range and rounds it to its decimals, so SourceValue() may
// differ slightly from what was set. The output setter behaves the same way.
void TVMTEditForm::SetSourceValue(float value) { SourceValueSpinEdit->setValue(value); }
float TVMTEditForm::OutputValue() const { return float(OutputValueSpinEdit->value()); }
void TVMTEditForm::SetOutputValue(float value) { OutputValueSpinEdit->setValue(value); }
QString TVMTEditForm::SourceDim() const { return SourceDimLabel->text(); }
void TVMTEditForm::SetSourceDim(const QString& value) { SourceDimLabel->setText(value); }
QString TVMTEditForm::OutputDim() const { return OutputDimLabel->text(); }
void TVMTEditForm::SetOutputDim(const QString& value) { OutputDimLabel->setText(value); }

void TVMTEditForm::SetValuesPairName(const QString& value)
{
    // Keeps the name and the label in step; changing the label directly would leave
    // ValuesPairName() with the old text.
    FItemName = value;
    ItemNameStaticText->setText(value);
}

void TVMTEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SourceValueSpinEdit->setFocus();
    // With the old number selected, typing replaces it at once.
    SourceValueSpinEdit->selectAll();
}

bool TVMTEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is offered to the helper first; anything it declines gets the normal QDialog
    // treatment.
    return VMTEditEnterMovesFocus(watched, event, SourceValueSpinEdit, OutputValueSpinEdit, EditVMT_OK)
        || QDialog::eventFilter(watched, event);
}
