#include "windows/IdentityDateEditView.h"

#include <QKeyEvent>
#include <QLineEdit>

TIdentityDateEdit::TIdentityDateEdit(QWidget* parent) : QDateEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool TIdentityDateEdit::IsSeparator(const QString& text) const
{
    return text.size() == 1 && !text[0].isLetterOrNumber() && displayFormat().contains(text[0]);
}

void TIdentityDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (IsSeparator(text)) {
        // The section was full and moved on by itself: this separator ends it.
        if (FSectionUntyped) {
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        FSectionUntyped = true;
        return;
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    if (text.size() == 1 && text[0].isDigit())
        FSectionUntyped = currentSectionIndex() != section;
    else if (currentSectionIndex() != section)
        FSectionUntyped = true;
}

void TIdentityDateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    FSectionUntyped = true;
}

bool TIdentityDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The press has put the cursor into a section: the click selects it whole
    // (a drag keeps what it selected).
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()) {
        if (const Section section = currentSection(); section != NoSection)
            setSelectedSection(section);
        FSectionUntyped = true;
    }
    return QDateEdit::eventFilter(watched, event);
}
