#pragma once
// The date editor of the identity pages: a line into which the date is typed
// as the user's short form writes it. The text is the user's and is never
// reformed while it is typed: it names a date, or it is refused with the
// reason (Value()), never taken as another date. Leaving the editor writes a
// date it took in the one form (a two-digit year with four digits). A click
// that brings the focus in selects the whole date, so that what is typed
// replaces it; the button at its end picks a date from a calendar.
#include "windows/DevIdentityValues.h"

#include <QLineEdit>

#include <functional>

class TIdentityDateEdit : public QLineEdit {
public:
    explicit TIdentityDateEdit(QWidget* parent = nullptr);

    // The date taken; invalid while the text is refused.
    QDate date() const { return FValue.Refused() ? QDate() : FValue.Date; }
    const TIdentityDate& Value() const { return FValue; }
    // Writes the date in the one form, as a user's pick (OnValueChanged runs).
    void setDate(const QDate& date);
    // Shows a held value without OnValueChanged: a date in the one form
    // (today when there is none or it lies before the device's first year),
    // a refused text as typed.
    void ShowValue(const TIdentityDate& value);
    // The calendar's pick of a date.
    void ShowCalendar();
    // The date the device holds: typed back it is taken, beyond the editor's
    // years too (another master may have written one).
    void SetDeviceDate(const QDate& date) { FDeviceDate = date; }

    // After every change of the text (typed, pasted, picked or set).
    std::function<void()> OnValueChanged;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TextChanged(const QString& text);
    void ShowRefusal();

    TIdentityDate FValue;
    QDate FDeviceDate;
    bool FSelectOnRelease = false;
};
