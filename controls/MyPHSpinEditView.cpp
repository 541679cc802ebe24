/*
 * Binds a number spin box to a parameter item. Steps and typed numbers pass CheckValue, and a
 * refused one is replaced by FLastValue, the last value shown by a refresh or accepted from the
 * user. Accepted values are written at once or on Enter and on leaving. Refreshes set the value
 * under the event lock, so that Changed does not take them for user input.
 */
#include "controls/MyPHSpinEditView.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace {
constexpr double kNoLimit = 1e15; // the spin never clamps: the item's limits decide
} // namespace

TMyPHSpinEditCustom::TMyPHSpinEditCustom(QWidget* parent, bool aExternalSettings)
    : TPHBoundControl<TNumberSpinBox>(parent, aExternalSettings)
{
    // QDoubleSpinBox starts with a range of 0 to 99.99 and would silently clamp values outside it.
    setRange(-kNoLimit, kNoLimit);
    setDecimals(FDecimalNumOrig);
    // A typed value is taken on Enter or on leaving, not at every digit.
    setKeyboardTracking(false);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) { Changed(v); });
}

void TMyPHSpinEditCustom::SetDecimal(int aDecimals)
{
    FDecimalNumOrig = aDecimals;
    // While the settings check decimals, the count is just remembered here; the next refresh takes
    // the item's own count, or 0 for integer and byte items.
    if (!CPHSettings() || !CPHSettings()->CheckDecimalState())
        setDecimals(aDecimals);
}

void TMyPHSpinEditCustom::RefreshFromParameterItem()
{
    if (!FBinding.ParameterHolder() || FBinding.EventLocked())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!item) {
        const TPHControlBinding::TLock lock(FBinding);
        lineEdit()->setText(QStringLiteral("-"));
        return;
    }
    {
        const TPHControlBinding::TLock lock(FBinding);
        setReadOnly(item->ReadOnly());
        ApplyItemLook(*item);
        TCompPHSettings* s = CPHSettings();
        FDisplayFormat = s && s->CustomFormatModeOn() ? s->CustomFormatSettings() : QString();
        const bool checkDecimals = s && s->CheckDecimalState();
        // A focused box with settings keeps its suffix state, as focusInEvent has already removed
        // the unit.
        if (!s || !hasFocus())
            setSuffix(QString());
        double v = -1;
        switch (item->ParameterType()) {
        case pvt_Float:
            // Must precede setValue, which rounds to the current count: with 2 decimals 1.234
            // would be held as 1.23.
            setDecimals(checkDecimals ? item->DecimalNum() : FDecimalNumOrig);
            item->GetValueAsFloat(v);
            break;
        case pvt_Integer:
        case pvt_Byte:
            setDecimals(checkDecimals ? 0 : FDecimalNumOrig);
            item->GetValueAsFloat(v);
            break;
        case pvt_String:
            break;
        }
        setValue(v);
        // Read back from the box and not taken from v, because setValue may have rounded it.
        FLastValue = value();
        if (s && !hasFocus() && !UseExternalCPHSettings()) {
            const QString unit = BoundUnitSuffix(*s, *item);
            setSuffix(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
        }
    }
    RefreshDone();
}

double TMyPHSpinEditCustom::CheckValue(double aNewValue)
{
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!FBinding.ParameterHolder() || !item)
        return aNewValue;
    StartWrite();
    // A string item takes no number from the spin, so the value falls back without a refusal
    // message.
    if (item->ParameterType() == pvt_String)
        return FLastValue;
    // Without this item setting the limits are not asked here; the check in
    // WriteValueToParameterItem still applies before anything is stored.
    if (!item->DisabledWrongValueAssigment())
        return aNewValue;
    const TParamInputAnswer answer = CheckParamInput(FBinding.ParameterHolder(), item, aNewValue, CPHSettings());
    if (answer.Taken) {
        Accepted();
        return aNewValue;
    }
    Refused(answer.Reason);
    return FLastValue;
}

void TMyPHSpinEditCustom::stepBy(int steps)
{
    const double next = value() + steps * singleStep();
    const double taken = CheckValue(next);
    // setValue emits valueChanged, so an accepted step passes CheckValue a second time in Changed.
    // A refused step normally returns the present value and emits nothing.
    if (taken != value())
        setValue(taken);
}

void TMyPHSpinEditCustom::Changed(double aNewValue)
{
    if (FBinding.EventLocked())
        return;
    const double taken = CheckValue(aNewValue);
    if (taken != aNewValue) {
        // Refused: the spin keeps the value it had.
        const TPHControlBinding::TLock lock(FBinding);
        // The lock makes the nested valueChanged return at the top of Changed; otherwise the
        // restored value would be checked and reported as new. OnChange is not called for a
        // refusal.
        setValue(taken);
        return;
    }
    FLastValue = aNewValue;
    if (WritesImmediately())
        WriteValueToParameterItem();
    CallNotify(OnChange, this);
}

void TMyPHSpinEditCustom::WriteValueToParameterItem()
{
    if (!WriteAllowed())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    const int caret = lineEdit()->cursorPosition();
    StartWrite();
    const TParamInputAnswer answer = CheckParamInput(FBinding.ParameterHolder(), item, value(), CPHSettings());
    if (!answer.Taken) {
        Refused(answer.Reason);
    } else {
        TTypedItemValue typed;
        typed.IsText = item->ParameterType() == pvt_String;
        typed.Text = cleanText();
        // Integer and byte items get the number cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        typed.Number = item->ParameterType() == pvt_Float ? value() : std::trunc(value());
        PutTyped(typed);
    }
    lineEdit()->setCursorPosition(caret);
}

QString TMyPHSpinEditCustom::textFromValue(double value) const
{
    if (!FDisplayFormat.isEmpty()) {
        TFormatSettings fs;
        // Custom formats use the widget locale's decimal point, not the item's separator.
        fs.DecimalSeparator = locale().decimalPoint().at(0);
        return Format(FDisplayFormat, {value}, fs);
    }
    return QDoubleSpinBox::textFromValue(value);
}

void TMyPHSpinEditCustom::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Keyboard tracking is off, so the typed text may not be the value yet; it must be taken
        // over before the write reads value(). Accepting the key keeps it from going on to the
        // parent dialog.
        interpretText();
        if (!WritesImmediately())
            WriteValueToParameterItem();
        e->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(e);
}

void TMyPHSpinEditCustom::focusInEvent(QFocusEvent* e)
{
    TPHBoundControl::focusInEvent(e);
    const TPHControlBinding::TLock lock(FBinding);
    setSuffix(QString());
}

void TMyPHSpinEditCustom::focusOutEvent(QFocusEvent* e)
{
    // The base class takes over pending typed text here, so it runs before the write. The refresh
    // comes last and can show the unit again because the focus is gone.
    QDoubleSpinBox::focusOutEvent(e);
    HintsOnLeaving();
    if (!WritesImmediately())
        WriteValueToParameterItem();
    RefreshFromParameterItem();
}
