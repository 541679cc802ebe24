/*
 * Lets the user edit one number on one of two stacked pages, a floating box or an integer box with
 * an optional hexadecimal display. The setters store what the parameter is and call ApplyMode,
 * which picks the page and carries the shown number over to it. Ok reads the visible page, asks
 * the optional refusal callback and closes with a result that tells a changed value from an
 * unchanged one.
 */
#include "files/ParameterEditForm.h"

#include "controls/NumberBoxView.h"
#include "core/MessageService.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Integers beyond the spin box's range are edited on the floating page.
bool FitsIntegerEdit(double v)
{
    // The finite test keeps out NaN and infinities. Both limits are exact in a double, so a value
    // that passes can be truncated and cast to int: 2147483647 fits, 2147483648 does not.
    return std::isfinite(v) && v >= double(INT_MIN) && v <= double(INT_MAX);
}
} // namespace

TParameterEditForm::TParameterEditForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ParameterEditForm"));
    setWindowTitle(tr("Edit parameter value"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Parameters value"), this);
    auto* grid = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    ParameterNevLabel = new QLabel(group);
    FValuePages = new QStackedWidget(group);
    ParameterValueSpinEdit = new TNumberSpinBox(FValuePages);
    ParameterValueSpinEdit->setDecimals(3);
    ParameterValueSpinEdit->setRange(-1e12, 1e12);
    ParameterValueSpinEdit->setAlignment(Qt::AlignRight);
    FIntegerSpinEdit = new TIntegerSpinBox(FValuePages);
    FIntegerSpinEdit->setRange(INT_MIN, INT_MAX);
    FIntegerSpinEdit->setAlignment(Qt::AlignRight);
    // The first page added becomes the current one, so ShownValue reads the floating box when
    // ApplyMode first runs.
    FValuePages->addWidget(ParameterValueSpinEdit);
    FValuePages->addWidget(FIntegerSpinEdit);
    ParameterDim_Label = new QLabel(group);
    row->addWidget(ParameterNevLabel);
    row->addWidget(FValuePages, 1);
    row->addWidget(ParameterDim_Label);
    grid->addLayout(row);
    EditHexadecimalModeCheckBox = new QCheckBox(tr("Hexadecimal"), group);
    EditHexadecimalModeCheckBox->setToolTip(tr("Edit value in hexadecimal"));
    EditHexadecimalModeCheckBox->setVisible(false);
    grid->addWidget(EditHexadecimalModeCheckBox);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ParameterEditBitBtn_OK = new QPushButton(tr("Ok"), this);
    ParameterEditBitBtn_Cancel = new QPushButton(tr("Cancel"), this);
    // Return in the value moves to Ok (below); a button with the focus takes
    // Return as it takes Space and presses itself.
    ParameterEditBitBtn_OK->setAutoDefault(true);
    ParameterEditBitBtn_Cancel->setAutoDefault(true);
    buttons->addWidget(ParameterEditBitBtn_OK);
    buttons->addWidget(ParameterEditBitBtn_Cancel);
    layout->addLayout(buttons);

    connect(ParameterEditBitBtn_OK, &QPushButton::clicked, this, &TParameterEditForm::OkClick);
    connect(ParameterEditBitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditHexadecimalModeCheckBox, &QCheckBox::toggled, this, [this] { ApplyMode(); });
    ParameterValueSpinEdit->installEventFilter(this);
    FIntegerSpinEdit->installEventFilter(this);
    setMinimumWidth(300);
    ApplyMode();
}

void TParameterEditForm::SetParameterName(const QString& value)
{
    Fparameter_name = value;
    // Only the first three characters fit the label, "Pressure" giving "Pre ="; the tool tips
    // carry the full name.
    ParameterNevLabel->setText(value.left(3) + QStringLiteral(" ="));
    ParameterValueSpinEdit->setToolTip(value);
    FIntegerSpinEdit->setToolTip(value);
}

void TParameterEditForm::SetParameterDim(const QString& value)
{
    Fparameter_dim = value;
    ParameterDim_Label->setText(value);
}

void TParameterEditForm::SetParameterValue(float value)
{
    FParameterValue = value;
    FParameterOldValue = value;
    ParameterValueSpinEdit->setValue(double(value));
    // Casting a double outside the int range is undefined, hence the test. The fraction is cut
    // towards zero: 7.9 becomes 7.
    if (FitsIntegerEdit(double(value)))
        FIntegerSpinEdit->setValue(int(std::trunc(double(value))));
    ApplyMode();
}

void TParameterEditForm::SetParameterIsIntNum(bool value)
{
    FParamIsInt = value;
    EditHexadecimalModeCheckBox->setVisible(value);
    ApplyMode();
}

// Set the decimals before the value: the box rounds what it is given, so 1.23456 set at 3 decimals
// is held as 1.235, and raising the decimals to 5 later does not bring the digits back. Integer
// parameters ignore this number.
void TParameterEditForm::SetParameterDecimals(int value)
{
    FDecimals = std::clamp(value, 0, 6);
    ApplyMode();
}

QWidget* TParameterEditForm::ValueEdit() const
{
    return FValuePages->currentWidget();
}

double TParameterEditForm::ShownValue() const
{
    if (FValuePages->currentWidget() == FIntegerSpinEdit)
        return double(FIntegerSpinEdit->value());
    return ParameterValueSpinEdit->value();
}

void TParameterEditForm::ApplyMode()
{
    // The value moves with the page, so switching never loses an edit.
    const double shown = ShownValue();
    // Being an integer parameter is not enough: the value set and the number shown must both fit.
    // A parameter set to 3000000000 stays on the floating page, with no decimals, even after a
    // small number is typed.
    const bool integer = FParamIsInt && FitsIntegerEdit(double(FParameterValue)) && FitsIntegerEdit(shown);
    if (integer) {
        FIntegerSpinEdit->setDisplayIntegerBase(EditHexadecimalModeCheckBox->isChecked() ? 16 : 10);
        FIntegerSpinEdit->setPrefix(EditHexadecimalModeCheckBox->isChecked() ? QStringLiteral("0x") : QString());
        FIntegerSpinEdit->setValue(int(std::trunc(shown)));
        FValuePages->setCurrentWidget(FIntegerSpinEdit);
    } else {
        // The decimals go first, so that the value is rounded to the new precision and not to the
        // former one.
        ParameterValueSpinEdit->setDecimals(FParamIsInt ? 0 : FDecimals);
        ParameterValueSpinEdit->setValue(shown);
        FValuePages->setCurrentWidget(ParameterValueSpinEdit);
    }
}

int TParameterEditForm::Execute()
{
    return MessageService().ExecForm(this);
}

void TParameterEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Which page is current depends on the parameter, so the focus is given here and not at
    // construction.
    ValueEdit()->setFocus();
}

bool TParameterEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == ParameterValueSpinEdit || watched == FIntegerSpinEdit)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Turns the typed text into the box's value before the focus moves on. The key is then
            // swallowed, so the first Return only reaches Ok and a second one presses it.
            static_cast<QAbstractSpinBox*>(watched)->interpretText();
            ParameterEditBitBtn_OK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TParameterEditForm::OkClick()
{
    // Text still being typed is not yet the box's value; without this the old number could be
    // read.
    ParameterValueSpinEdit->interpretText();
    FIntegerSpinEdit->interpretText();
    const double shown = ShownValue();
    // With no callback set the refusal is empty and the value is accepted. On a refusal
    // FParameterValue keeps its former value.
    if (const QString refusal = ValueRefusal ? ValueRefusal(shown) : QString(); !refusal.isEmpty()) {
        ShowMessage(this, mk_Warning, refusal);
        ValueEdit()->setFocus();
        return;
    }
    // Narrowed to float before the comparison: a stored 0.1f comes back from the box as the double
    // 0.1, which differs from it as a double but equals it again as a float.
    FParameterValue = float(shown);
    done(FParameterValue != FParameterOldValue ? mrChanged : mrSame);
}
