#pragma once
// Values of the identity frames that need no widget: the date range of the
// HART date, how the info box writes a date, and the one holder of each
// identity value the programming window's pages show.
#include <QDate>
#include <QLocale>
#include <QString>

QDate DevIdentDateMinimum();
QDate DevIdentDateMaximum();
// The date when it is valid and within the range, else today.
QDate DevIdentDateOrToday(const QDate& date, const QDate& today);
// The one form of a device's date wherever it shows (the identity pages'
// editors, the info box, the node list): the locale's short date with the
// year in four digits, so that every year of the range reads apart and an
// editor takes back what it shows.
QString DevIdentDateFormat(const QLocale& locale = QLocale());
// A date format with every year field widened to four digits (quoted text kept).
QString FourDigitYearFormat(const QString& format);
// The date in that form; empty when the date cannot be written.
QString DeviceInfoDateText(const QDate& date, const QLocale& locale = QLocale());

// One identity value of the device in a programming window: what the device
// last reported and what Send would write. Every page's editor shows and takes
// this one pending value; it is a change only while it differs from the
// device's, so a value typed back is none.
template <typename T>
class TDevIdentityField {
public:
    const T& Device() const { return FDevice; }
    const T& Pending() const { return FPending; }
    bool Changed() const { return FPending != FDevice; }
    void Type(const T& value) { FPending = value; }
    // A read: the device's value; an edit the user has not sent yet stays pending.
    void Read(const T& value)
    {
        if (!Changed())
            FPending = value;
        FDevice = value;
    }
    // The device answered a write of it: what it keeps is both.
    void Settle(const T& value) { FDevice = FPending = value; }
    // An answer carrying the value: to a write of it (written) or a read.
    void Take(const T& value, bool written)
    {
        if (written)
            Settle(value);
        else
            Read(value);
    }
    void Revert() { FPending = FDevice; }

private:
    T FDevice {};
    T FPending {};
};

// The identity values the pages edit (the final assembly number aside).
struct TDevIdentityValues {
    TDevIdentityField<int> Address;
    TDevIdentityField<QString> Tag;
    TDevIdentityField<QString> Descriptor;
    TDevIdentityField<QDate> Date; // invalid or out of range: the device's date cannot be shown
    TDevIdentityField<QString> Message;
    TDevIdentityField<QString> LongTag;
};
