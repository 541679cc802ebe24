/*
 * Shows a parameter item as text in a line edit and writes typed text back. Keys are filtered
 * through the rules on an EntryContext snapshot, and each text change reaches Change, which writes
 * at once or leaves the write to Enter or the loss of focus. The unit is display only: it is
 * appended while the edit is unfocused, removed on focus, and GetText strips it for filter and
 * write.
 */
#include "controls/MyPHEditView.h"

#include "controls/ParamInputCheck.h"
#include "core/TextFormat.h"

#include <QKeyEvent>

TMyPHEditCustom::TMyPHEditCustom(QWidget* parent, bool aExternalSettings)
    : TPHBoundControl<QLineEdit>(parent, aExternalSettings)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TNumEntryContext TMyPHEditCustom::EntryContext() const
{
    TNumEntryContext c;
    c.Text = GetText();
    // With a selection the cursor may stand at either end, so the start is taken from the
    // selection. The unit sits at the end of the text, so positions also fit the stripped text.
    c.SelStart = hasSelectedText() ? selectionStart() : cursorPosition();
    c.SelLength = int(selectedText().size());
    TBaseParamItem* item = FBinding.ParameterItem();
    c.HasItem = FBinding.ParameterHolder() && item;
    if (item) {
        c.Type = item->ParameterType();
        c.DecimalNum = item->DecimalNum();
        c.DecimalSeparator = item->DecimalSeparator();
        c.GroupSeparator = NumberTypingFor(c.DecimalSeparator, locale()).Group;
    }
    c.CheckDecimals = CPHSettings() && CPHSettings()->CheckDecimalState();
    return c;
}

void TMyPHEditCustom::RefreshFromParameterItem()
{
    if (!FBinding.ParameterHolder() || FBinding.EventLocked())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!item) {
        // setText emits textChanged and so runs Change; the lock marks this as a display update
        // and not as typing.
        const TPHControlBinding::TLock lock(FBinding);
        setText(QStringLiteral("-"));
        return;
    }
    {
        const TPHControlBinding::TLock lock(FBinding);
        setReadOnly(item->ReadOnly());
        ApplyItemLook(*item);
        TCompPHSettings* s = CPHSettings();
        QString value = BoundValueText(s, *item);
        // Set before setText, which cuts text beyond the current limit. 32767 is the line edit's
        // own default and lifts a limit left by an earlier item.
        if (item->ParameterType() == pvt_String)
            setMaxLength(item->StrMaxLength() > 0 ? item->StrMaxLength() : 32767);
        if (s && !hasFocus() && !UseExternalCPHSettings() && !value.isEmpty()) {
            const QString unit = BoundUnitSuffix(*s, *item);
            if (!unit.isEmpty())
                value += QLatin1Char(' ') + unit;
        }
        setText(value);
    }
    RefreshDone();
}

void TMyPHEditCustom::WriteValueToParameterItem()
{
    if (!WriteAllowed())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    const int caret = cursorPosition();
    StartWrite();
    // While this is held RefreshFromParameterItem returns at once, so a notice caused by the write
    // cannot replace the text being typed.
    const TPHControlBinding::TLock lock(FBinding);
    QString text = GetText();
    // Pasted text passes no key filter: a group separator in it is refused, never dropped.
    TParamInputAnswer answer;
    if (item->ParameterType() != pvt_String
        && !TypedNumberText(text, NumberTypingFor(item->DecimalSeparator(), locale())))
        answer.Reason = ParamInputReasonText(piv_NotANumber, item);
    else
        answer = CheckParamInput(FBinding.ParameterHolder(), item, text, CPHSettings());
    if (answer.Taken) {
        TTypedItemValue typed;
        // Number items are handed over as text as well, unlike in the spin edit, which passes a
        // number.
        typed.IsText = true;
        typed.Text = text;
        PutTyped(typed);
    } else {
        Refused(answer.Reason);
    }
    setCursorPosition(caret);
}

void TMyPHEditCustom::Change()
{
    if (WritesImmediately())
        WriteValueToParameterItem();
    CallNotify(OnChange, this);
}

void TMyPHEditCustom::keyPressEvent(QKeyEvent* e)
{
    const TNumEntryContext ctx = EntryContext();
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        const int to = StepOverSeparator(ctx, e->key() == Qt::Key_Backspace);
        if (to >= 0) {
            setCursorPosition(to);
            return;
        }
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // In immediate mode the text was already offered for writing at each change.
        if (!WritesImmediately())
            WriteValueToParameterItem();
        // The dialog's default button acts on the key the edit leaves alone.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    // Ctrl and Alt combinations skip the filter so that shortcuts keep working.
    if (typed.size() == 1 && typed.at(0).unicode() >= 32
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const TKeyFilterResult r = FilterNumberKeyPress(ctx, typed.at(0));
        if (r.Swallowed) {
            if (r.Caret >= 0) {
                deselect();
                setCursorPosition(r.Caret);
            }
            if (r.Beep)
                QApplication::beep();
            return;
        }
        if (r.Key != typed.at(0)) {
            // The event still carries the key as typed, so the replacement, such as ',' for '.',
            // is inserted by hand; insert also replaces a selection.
            insert(QString(r.Key));
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TMyPHEditCustom::focusInEvent(QFocusEvent* e)
{
    TPHBoundControl::focusInEvent(e);
    const TPHControlBinding::TLock lock(FBinding);
    setText(GetText());
}

void TMyPHEditCustom::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    HintsOnLeaving();
    if (!WritesImmediately())
        WriteValueToParameterItem();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (item && item->ParameterType() == pvt_Float) {
        const QString trimmed = TrimTrailingZeros(GetText(), item->DecimalSeparator());
        if (trimmed != GetText())
            setText(trimmed);
    }
    // Last, because it shows what the item holds after the write: a refused text gives way to the
    // item's value, and with the focus gone the unit can return.
    RefreshFromParameterItem();
}
