#include "controls/MyPHEditView.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Tells the owner window that the wrong-assignment flag was set.
void SendAssignmentWrong(QWidget* control, bool wrong, const QString& reason)
{
    if (QWidget* owner = control->parentWidget()) {
        TParamAssignmentWrongEvent e(wrong, reason);
        QApplication::sendEvent(owner, &e);
    }
}

} // namespace

TMyPHEditCustom::TMyPHEditCustom(QWidget* parent, bool aExternalSettings)
    : QLineEdit(parent)
    , FBinding(aExternalSettings)
    , FHintWindow(new TMyParamItemHintWindow(this))
{
    FBinding.OnRefresh = [this] { RefreshFromParameterItem(); };
    FBinding.OnSettingsChanged = [this] { CPHSettingsChanged(); };
    FBinding.OnItemBound = [this](TBaseParamItem* item) { FHintWindow->SetParameterItem(item); };
    FBinding.OnAssigmentValueWrong = [this](bool wrong) { SendAssignmentWrong(this, wrong, FLastRefusalReason); };
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TMyPHEditCustom::~TMyPHEditCustom()
{
    FBinding.OnAssigmentValueWrong = nullptr;
    FBinding.SetParameterHolder(nullptr);
}

TNumEntryContext TMyPHEditCustom::EntryContext() const
{
    TNumEntryContext c;
    c.Text = GetText();
    c.SelStart = hasSelectedText() ? selectionStart() : cursorPosition();
    c.SelLength = int(selectedText().size());
    TBaseParamItem* item = FBinding.ParameterItem();
    c.HasItem = FBinding.ParameterHolder() && item;
    if (item) {
        c.Type = item->ParameterType();
        c.DecimalNum = item->DecimalNum();
        c.DecimalSeparator = item->DecimalSeparator();
    }
    c.CheckDecimals = CPHSettings() && CPHSettings()->CheckDecimalState();
    return c;
}

void TMyPHEditCustom::CPHSettingsChanged()
{
    FindParameterItem();
    RefreshFromParameterItem();
    if (TCompPHSettings* s = CPHSettings())
        FHintWindow->ApplySettings(*s->NotValidHintSettings());
    update();
}

void TMyPHEditCustom::RefreshFromParameterItem()
{
    if (!FBinding.ParameterHolder() || FBinding.EventLocked())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!item) {
        const TPHControlBinding::TLock lock(FBinding);
        setText(QStringLiteral("-"));
        return;
    }
    {
        const TPHControlBinding::TLock lock(FBinding);
        setReadOnly(item->ReadOnly());
        TCompPHSettings* s = CPHSettings();
        QString value;
        if (s) {
            const TCompPHSytleProperty* style =
                item->ValueValid() ? s->StyleSettings()->Valid() : s->StyleSettings()->NotValid();
            ApplyCompPHFont(this, style->Font());
            bool visible = !isHidden();
            bool enabled = isEnabled();
            ApplyBoundAccessRules(*s, *FBinding.ParameterHolder(), *item, visible, enabled);
            setVisible(visible);
            setEnabled(enabled);
        }
        value = BoundValueText(s, *item);
        if (item->ParameterType() == pvt_String)
            setMaxLength(item->StrMaxLength() > 0 ? item->StrMaxLength() : 32767);
        if (s && !hasFocus() && !UseExternalCPHSettings() && !value.isEmpty()) {
            const QString unit = BoundUnitSuffix(*s, *item);
            if (!unit.isEmpty())
                value += QLatin1Char(' ') + unit;
        }
        setText(value);
    }
    if (hasFocus())
        FHintWindow->ShowParamHint(FBinding);
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(!item->ValueValid());
}

void TMyPHEditCustom::WriteValueToParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked() || !ItemWriteAllowed(CPHSettings(), *holder, *item))
        return;
    const int caret = cursorPosition();
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(false);
    const TPHControlBinding::TLock lock(FBinding);
    const QString text = GetText();
    const TParamInputAnswer answer = CheckParamInput(holder, item, text, CPHSettings());
    if (answer.Taken) {
        FHintWindow->ReleaseNotAssignedHint(FBinding);
        if (item->ParameterType() == pvt_String)
            static_cast<TStringParamItem*>(item)->SetValue(text);
        else
            item->SetValueInStr(text);
    } else {
        FLastRefusalReason = answer.Reason;
        SetAssigmentValueWrong(true);
        if (TCompPHSettings* s = CPHSettings())
            ApplyCompPHFont(this, s->StyleSettings()->NotValid()->Font());
        if (hasFocus())
            FHintWindow->ShowNotAssignedHint(FBinding, answer.Reason);
    }
    setCursorPosition(caret);
}

void TMyPHEditCustom::Change()
{
    if (!CPHSettings() || CPHSettings()->ImmediatelyRefreshFromEdit())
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
        if (CPHSettings() && !CPHSettings()->ImmediatelyRefreshFromEdit())
            WriteValueToParameterItem();
        // The dialog's default button acts on the key the edit leaves alone.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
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
            insert(QString(r.Key));
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TMyPHEditCustom::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    FHintWindow->ShowParamHint(FBinding);
    const TPHControlBinding::TLock lock(FBinding);
    setText(GetText());
}

void TMyPHEditCustom::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    FHintWindow->ReleaseParamHint(FBinding);
    FHintWindow->ReleaseNotAssignedHint(FBinding);
    if (CPHSettings() && !CPHSettings()->ImmediatelyRefreshFromEdit())
        WriteValueToParameterItem();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (item && item->ParameterType() == pvt_Float) {
        const QString trimmed = TrimTrailingZeros(GetText(), item->DecimalSeparator());
        if (trimmed != GetText())
            setText(trimmed);
    }
    RefreshFromParameterItem();
}

void TMyPHEditCustom::enterEvent(QEnterEvent* e)
{
    QLineEdit::enterEvent(e);
    if (!hasFocus())
        FHintWindow->ShowParamHint(FBinding);
}

void TMyPHEditCustom::leaveEvent(QEvent* e)
{
    QLineEdit::leaveEvent(e);
    if (!hasFocus())
        FHintWindow->ReleaseParamHint(FBinding);
}
