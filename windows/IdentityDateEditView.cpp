#include "windows/IdentityDateEditView.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

TIdentityDateEdit::TIdentityDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("IdentityDateEdit"));
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QCoreApplication::translate("TIdentityDateEdit", "Pick the date from a calendar"));
    connect(calendar, &QAction::triggered, this, [this] { ShowCalendar(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { TextChanged(text); });
    FValue = IdentityDateFromText(text());
    ShowRefusal();
}

void TIdentityDateEdit::TextChanged(const QString& text)
{
    FValue = IdentityDateFromText(text, QLocale(), QDate::currentDate(), FDeviceDate);
    ShowRefusal();
    if (OnValueChanged)
        OnValueChanged();
}

void TIdentityDateEdit::ShowRefusal()
{
    setToolTip(FValue.Refusal);
}

void TIdentityDateEdit::setDate(const QDate& date)
{
    setText(DeviceInfoDateText(date));
}

void TIdentityDateEdit::ShowValue(const TIdentityDate& value)
{
    if (value.Refused()) {
        if (FValue == value)
            return;
        const QSignalBlocker quiet(this);
        setText(value.Text);
        FValue = value;
    } else {
        // A device's date after the editor's last year (its year byte goes to
        // 2155) is still the device's: shown as it is, never as today.
        const bool held = value.Date.isValid() && value.Date >= DevIdentDateMinimum();
        const QDate shown = held ? value.Date : QDate::currentDate();
        // The same date in another form the user typed stays as it is.
        if (!FValue.Refused() && FValue.Date == shown)
            return;
        const QSignalBlocker quiet(this);
        setText(DeviceInfoDateText(shown));
        FValue = TIdentityDate::Of(shown);
    }
    ShowRefusal();
}

void TIdentityDateEdit::ShowCalendar()
{
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setDateRange(DevIdentDateMinimum(), DevIdentDateMaximum());
    calendar->setSelectedDate(DevIdentDateOrToday(date(), QDate::currentDate()));
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& picked) {
        setDate(picked);
        popup->close();
    });
    connect(calendar, &QCalendarWidget::activated, popup, [this, popup](const QDate& picked) {
        setDate(picked);
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

void TIdentityDateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The press puts the cursor where it hit; its release selects the whole date.
    FSelectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void TIdentityDateEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(FSelectOnRelease, false) && event->button() == Qt::LeftButton && !hasSelectedText())
        selectAll();
}

void TIdentityDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    FSelectOnRelease = false;
    // A date taken reads in the one form once the user leaves it; a refused text stays as typed.
    if (FValue.Refused() || event->reason() == Qt::PopupFocusReason)
        return;
    const QString form = DeviceInfoDateText(FValue.Date);
    if (text() != form) {
        const QSignalBlocker quiet(this);
        setText(form);
    }
}
