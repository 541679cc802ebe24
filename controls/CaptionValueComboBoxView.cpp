/*
 * Runs a combo box whose choice can be read and set by a stored value as well as by its caption.
 * Each entry keeps its whole line in an item data role, while the item text holds only what is
 * shown, so look-ups go through LineAt and the captionvalue functions and not through the shown
 * text. Setting a value searches the lines, moves the current index and raises the change events.
 * Separately, the open list's highlighted row is tracked from showPopup to hidePopup, and the
 * input handlers hold back whatever would alter a read-only box.
 */
#include "controls/CaptionValueComboBoxView.h"

#include "controls/CaptionValueEntries.h"
#include "core/TextFormat.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStylePainter>

using namespace captionvalue;

namespace {
// Kept apart from Qt::UserRole, the role QComboBox uses by default for an item's user data.
constexpr int LineRole = Qt::UserRole + 1;
}

TMyBaseCustomComboBox::TMyBaseCustomComboBox(QWidget* parent) : QComboBox(parent)
{
    FEmptyFontColor = palette().color(QPalette::Disabled, QPalette::Text);
    setMaxVisibleItems(8);
    // The activated signal comes only from a user's choice, so setCurrentIndex in the setters
    // below does not raise OnChange by itself.
    connect(this, &QComboBox::activated, this, [this](int) { CallNotify(OnChange, this); });
    connect(this, &QComboBox::highlighted, this, [this](int index) {
        // A highlight counts only while the list is open; otherwise an index would stay focused
        // with no hidePopup to reset it.
        if (view()->isVisible())
            SetDropDownFocusedItemIndex(index);
    });
}

QString TMyBaseCustomComboBox::LineAt(int index) const
{
    // An index of -1 gives an empty line, which Text and Caption rely on when nothing is chosen.
    if (index < 0 || index >= count())
        return {};
    return itemData(index, LineRole).toString();
}

QStringList TMyBaseCustomComboBox::Items() const
{
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        lines << LineAt(i);
    return lines;
}

void TMyBaseCustomComboBox::SetItems(const QStringList& lines)
{
    // Clearing drops the choice and AddItem keeps the index it finds, so a new set of entries
    // starts with nothing chosen.
    clear();
    for (const QString& line : lines)
        AddItem(line);
}

// Adding an entry never chooses it: QComboBox would select the first one.
void TMyBaseCustomComboBox::AddItem(const QString& line)
{
    // In an empty box addItem moves the index from -1 to 0 and the restore below moves it back;
    // the blocker keeps both steps from listeners.
    const QSignalBlocker keepIndex(this);
    const int before = currentIndex();
    addItem(FCaptionValueMode ? EntryShownText(line, FCaptionValueSeparator) : line);
    setItemData(count() - 1, line, LineRole);
    setCurrentIndex(before);
    // Hints go by position and may have been set before the entries, so the new entry may already
    // have one waiting.
    RefreshHints();
}

// Rebuilds the shown texts from the stored lines, so switching the mode or separator back and
// forth loses nothing.
void TMyBaseCustomComboBox::RefreshShownTexts()
{
    for (int i = 0; i < count(); ++i) {
        const QString line = LineAt(i);
        setItemText(i, FCaptionValueMode ? EntryShownText(line, FCaptionValueSeparator) : line);
    }
}

void TMyBaseCustomComboBox::SetCaptionValueMode(bool on)
{
    if (FCaptionValueMode == on)
        return;
    FCaptionValueMode = on;
    RefreshShownTexts();
}

void TMyBaseCustomComboBox::SetCaptionValueSeparator(QChar separator)
{
    if (FCaptionValueSeparator == separator)
        return;
    FCaptionValueSeparator = separator;
    RefreshShownTexts();
}

QString TMyBaseCustomComboBox::CaptionValue() const
{
    if (!FCaptionValueMode || currentIndex() < 0)
        return {};
    // With the default separators "Auto=3;5" gives the value part "3;5", which is cut to "3".
    return FirstValue(EntryValue(LineAt(currentIndex()), FCaptionValueSeparator),
                      FCaptionValueMultiValueSeparator);
}

void TMyBaseCustomComboBox::SetCaptionValue(const QString& value)
{
    // Only the first value of the chosen entry is compared: with "Auto=3;5" chosen, "3" returns
    // here, while "5" goes on to the search.
    if (!FCaptionValueMode || count() == 0 || CaptionValue() == value)
        return;
    if (!value.isEmpty() || currentIndex() < 0) {
        const int found = FindByValue(Items(), value, FCaptionValueSeparator, FCaptionValueMultiValueSeparator);
        if (found >= 0)
            setCurrentIndex(found);
    } else {
        setCurrentIndex(-1);
    }
    DoCaptionValueChanged();
}

double TMyBaseCustomComboBox::CaptionValueInFloat() const
{
    // Outside caption/value mode the result is -1, the same number ValueToFloat gives for an empty
    // or unreadable value.
    if (!FCaptionValueMode)
        return -1;
    return ValueToFloat(CaptionValue());
}

void TMyBaseCustomComboBox::SetCaptionValueInFloat(double value)
{
    if (FCaptionValueMode)
        // Entries hold their numbers with '.' (',' may part their values), whatever the user's locale.
        SetCaptionValue(FloatToStr(value, QLatin1Char('.')));
}

int TMyBaseCustomComboBox::CaptionValueInInteger() const
{
    if (!FCaptionValueMode)
        return -1;
    return ValueToInteger(CaptionValue());
}

void TMyBaseCustomComboBox::SetCaptionValueInInteger(int value)
{
    // Values are matched as text: 7 is looked up as "7" and does not find an entry stored as "07".
    if (FCaptionValueMode)
        SetCaptionValue(QString::number(value));
}

QString TMyBaseCustomComboBox::Text() const
{
    return LineAt(currentIndex());
}

void TMyBaseCustomComboBox::SetText(const QString& text)
{
    // Compares whole lines, so "On=1" must be given in full; a text that is not found gives -1 and
    // clears the choice.
    setCurrentIndex(Items().indexOf(text));
}

QString TMyBaseCustomComboBox::Caption() const
{
    const QString text = Text();
    // The caption may differ from what is shown: the line "=5" is shown whole, but its caption is
    // empty.
    return FCaptionValueMode ? EntryCaption(text, FCaptionValueSeparator) : text;
}

// In caption/value mode an unknown caption leaves the choice as it was, and an empty one clears an
// existing choice. Outside the mode the text goes to SetText, where an unknown text clears the
// choice.
void TMyBaseCustomComboBox::SetCaption(const QString& caption)
{
    if (!FCaptionValueMode || count() == 0) {
        SetText(caption);
        return;
    }
    if (!caption.isEmpty() || currentIndex() < 0) {
        const int found = FindByCaption(Items(), caption, FCaptionValueSeparator);
        if (found >= 0)
            setCurrentIndex(found);
    } else {
        setCurrentIndex(-1);
    }
}

void TMyBaseCustomComboBox::DoCaptionValueChanged()
{
    // The value event comes first, so its handler has run before a general OnChange handler looks
    // at the box.
    CallNotify(OnCaptionValueChanged, this);
    if (FChangedEventOnAfterCaptionValueChanged)
        CallNotify(OnChange, this);
}

QString TMyBaseCustomComboBox::DropDownFocusedItemCaptionValue() const
{
    if (!FCaptionValueMode || FDropDownFocusedItemItemIndex < 0)
        return {};
    // Unlike CaptionValue this gives the whole value part: "Auto=3;5" gives "3;5".
    return EntryValue(LineAt(FDropDownFocusedItemItemIndex), FCaptionValueSeparator);
}

double TMyBaseCustomComboBox::DropDownFocusedItemCaptionValueInFloat() const
{
    return ValueToFloat(DropDownFocusedItemCaptionValue());
}

int TMyBaseCustomComboBox::DropDownFocusedItemCaptionValueInInteger() const
{
    return ValueToInteger(DropDownFocusedItemCaptionValue());
}

void TMyBaseCustomComboBox::SetDropDownFocusedItemIndex(int index)
{
    // Opening the list and the highlighted signal can both report the same row; the event is
    // raised once for it.
    if (FDropDownFocusedItemItemIndex == index)
        return;
    FDropDownFocusedItemItemIndex = index;
    DoDropDownFocusedItemChanged();
}

void TMyBaseCustomComboBox::DoDropDownFocusedItemChanged()
{
    CallNotify(OnDropDownFocusedItemChanged, this);
}

void TMyBaseCustomComboBox::showPopup()
{
    if (FReadOnly)
        return;
    QComboBox::showPopup();
    // Read after the list has opened, because the row it starts on need not be reported by a
    // highlight; without a current row this is -1.
    SetDropDownFocusedItemIndex(view()->currentIndex().row());
}

void TMyBaseCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Resets the focused row, so the focused value is empty again once the list is closed.
    SetDropDownFocusedItemIndex(-1);
}

void TMyBaseCustomComboBox::SetItemsHints(const QStringList& hints)
{
    FHintListItems = hints;
    RefreshHints();
}

void TMyBaseCustomComboBox::SetShowItemHint(bool on)
{
    FShowItemHint = on;
    RefreshHints();
}

// Hints are the open list's tool tips, so the list shows them under the cursor.
void TMyBaseCustomComboBox::RefreshHints()
{
    for (int i = 0; i < count(); ++i) {
        // value(i) gives an empty string past the end of the hints, so a short hint list is
        // allowed; the empty QVariant below removes an older tool tip.
        const QString hint = FShowItemHint ? FHintListItems.value(i) : QString();
        setItemData(i, hint.isEmpty() ? QVariant() : QVariant(hint), Qt::ToolTipRole);
    }
}

void TMyBaseCustomComboBox::SetReadOnly(bool on)
{
    FReadOnly = on;
    // A list already open would still let the user choose, so it is closed together with the
    // switch.
    if (on)
        hidePopup();
}

void TMyBaseCustomComboBox::SetEmptyValue(const QString& text)
{
    FEmptyValue = text;
    update();
}

void TMyBaseCustomComboBox::SetEmptyFontColor(const QColor& color)
{
    FEmptyFontColor = color;
    update();
}

bool TMyBaseCustomComboBox::IsEmptyValueShown() const
{
    // The text gives way as soon as the box has the focus, even if nothing is chosen yet.
    return !FEmptyValue.isEmpty() && currentIndex() < 0 && !hasFocus();
}

void TMyBaseCustomComboBox::SetDropDownWidth(int width)
{
    // A negative width becomes 0, which sets no minimum for the list.
    FDropDownWidth = qMax(0, width);
    view()->setMinimumWidth(FDropDownWidth);
}

void TMyBaseCustomComboBox::paintEvent(QPaintEvent* e)
{
    if (!IsEmptyValueShown()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    // The option is filled from the box's real state first; only this copy then gets the
    // replacement text, so Text() stays empty.
    initStyleOption(&opt);
    opt.currentText = FEmptyValue;
    // Styles differ in which of the two roles colours the label, so both are set.
    opt.palette.setColor(QPalette::ButtonText, FEmptyFontColor);
    opt.palette.setColor(QPalette::Text, FEmptyFontColor);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// Every key that would change the choice or open the list; Tab, Enter and
// Escape still go on to the form.
bool TMyBaseCustomComboBox::IsReadOnlyKey(const QKeyEvent* e) const
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
    case Qt::Key_Space:
    case Qt::Key_Backspace:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        // Printable characters would start QComboBox's search by typing; keys without text, such
        // as Shift or F5, and control characters such as Ctrl+C pass on.
        return !e->text().isEmpty() && e->text().at(0).isPrint();
    }
}

void TMyBaseCustomComboBox::keyPressEvent(QKeyEvent* e)
{
    if (FReadOnly && IsReadOnlyKey(e)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TMyBaseCustomComboBox::mousePressEvent(QMouseEvent* e)
{
    if (FReadOnly) {
        // The base handler is skipped, so the focus is set here to let a click still reach a
        // read-only box.
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    QComboBox::mousePressEvent(e);
}

void TMyBaseCustomComboBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (FReadOnly) {
        e->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(e);
}

// A read-only box must not change its choice under the wheel either.
void TMyBaseCustomComboBox::wheelEvent(QWheelEvent* e)
{
    if (!FUseMouseWheelOn || FReadOnly) {
        // Accepting the event ends it here, so a scroll area around the box does not scroll
        // instead.
        e->accept();
        return;
    }
    QComboBox::wheelEvent(e);
}

void TMyBaseCustomComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // The focus decides whether the empty-value text shows, so both focus handlers ask for a
    // repaint.
    update();
}

void TMyBaseCustomComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    update();
}
