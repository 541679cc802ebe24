#pragma once
// Values of the identity frames that need no widget: the date range of the
// HART date, how the info box writes a date, and the one holder of each
// identity value the programming window's pages show.
#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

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

// A date of the identity pages as the user typed it: the date it names, or,
// when it names none the device keeps, the text with the reason.
struct TIdentityDate {
    QDate Date;      // the date taken (invalid while refused)
    QString Text;    // the text typed, kept while refused
    QString Refusal; // why the text is no date the device keeps; empty: taken
    bool Refused() const { return !Refusal.isEmpty(); }
    static TIdentityDate Of(const QDate& date) { return {date, {}, {}}; }
    // Two dates are the same value; a refused text is the same only as itself.
    bool operator==(const TIdentityDate& other) const
    {
        if (Refused() || other.Refused())
            return Refused() == other.Refused() && Text == other.Text;
        return Date == other.Date;
    }
};

// A date typed in the locale's short form (DevIdentDateFormat, separators
// and all; the trailing separator may be left out). The year has four
// digits, or two as in the locale's own short form: those two name the year
// from 80 years before today's to 19 after it. A text that names no date,
// a day its month does not have, or a date outside the device's range is
// refused with the reason; nothing is ever taken as another date. The date
// the device holds (`held`, another master's beyond the range too) is
// always taken: typed back, it is the device's own value.
TIdentityDate IdentityDateFromText(const QString& text, const QLocale& locale = QLocale(),
                                   const QDate& today = QDate::currentDate(), const QDate& held = QDate());
// The year a two-digit year names (see above).
int IdentityTwoDigitYear(int twoDigits, const QDate& today);

// Tag, descriptor and message as the device keeps them: in the packed ASCII
// form (small letters as capitals), without the trailing blanks its answers
// drop. Texts of the same form are the same value.
QString DevIdentTextForm(const QString& text);
// The long tag goes as one byte a character (Latin-1): why the text cannot,
// naming what it holds beyond; empty when it can.
QString LongTagRefusal(const QString& text);
struct TSameDevIdentText {
    bool operator()(const QString& a, const QString& b) const { return DevIdentTextForm(a) == DevIdentTextForm(b); }
};

// One identity value of the device in a programming window, its one holder:
// what the device last reported and the edit waiting to be sent. Every page's
// editor shows and takes Pending(). An edit that is the device's value (as
// Same compares them) is none, so a value typed back is no change.
template <typename T, typename Same = std::equal_to<T>>
class TDevIdentityField {
public:
    const T& Device() const { return FDevice; }
    const T& Pending() const { return FEdit ? *FEdit : FDevice; }
    bool Changed() const { return FEdit.has_value(); }
    void Type(const T& value)
    {
        FSent.reset();
        if (Same {}(value, FDevice))
            FEdit.reset();
        else
            FEdit = value;
    }
    // The device's value alone (any read): an edit waiting stays, and is
    // none once it is that value.
    void SetDevice(const T& value)
    {
        FDevice = value;
        if (FEdit && Same {}(*FEdit, value))
            FEdit.reset();
    }
    // The user asked for the device's value (the field's own Read): the
    // waiting edit gives way to it.
    void TakeDevice(const T& value)
    {
        FDevice = value;
        FEdit.reset();
        FSent.reset();
    }
    // The pending value goes out in a write now.
    void Sending() { FSent = FEdit; }
    // The device answered a write with what it keeps: the edit that went is
    // done; one typed while the write was on the line stays.
    void Settle(const T& value)
    {
        const bool sentEdit = FEdit && FSent && *FSent == *FEdit;
        FSent.reset();
        if (sentEdit)
            TakeDevice(value);
        else
            SetDevice(value);
    }
    // The user keeps the device's value after all.
    void Revert()
    {
        FEdit.reset();
        FSent.reset();
    }

private:
    T FDevice {};
    std::optional<T> FEdit;
    std::optional<T> FSent; // the edit of the write on the line
};

// How an answer carrying an identity value came: a read, the read the user
// asked of the field (its own Read button), or the answer to a write of it.
enum TIdentityAnswer : uint8_t { ian_Read, ian_AskedRead, ian_Written };
template <typename T, typename Same>
void TakeIdentityAnswer(TDevIdentityField<T, Same>& field, const T& value, TIdentityAnswer how)
{
    switch (how) {
    case ian_Read: field.SetDevice(value); break;
    case ian_AskedRead: field.TakeDevice(value); break;
    case ian_Written: field.Settle(value); break;
    }
}

// The identity values the pages edit, one holder each.
struct TDevIdentityValues {
    TDevIdentityField<int> Address;
    TDevIdentityField<uint32_t> FinalAssemblyNumber;
    TDevIdentityField<QString, TSameDevIdentText> Tag;
    TDevIdentityField<QString, TSameDevIdentText> Descriptor;
    TDevIdentityField<TIdentityDate> Date; // the device's: invalid or out of range when it cannot be shown
    TDevIdentityField<QString, TSameDevIdentText> Message;
    TDevIdentityField<QString> LongTag;
};
