/*
 * Converts dates and texts between what a user types or a locale prescribes and the values a
 * device keeps, without any widget. A typed date is read through the same four-digit-year format
 * that writes it: the format is broken into its fields and separators, the text into three
 * numbers, and those are checked step by step so that each refusal carries its own reason. Formats
 * with names in them go to QLocale instead. The functions hold no state; today's date and the held
 * date come in as arguments.
 */
#include "windows/DevIdentityValues.h"

#include "hart/DeviceIdentData.h"

#include <QCoreApplication>
#include <QStringList>

#include <vector>

QDate DevIdentDateMinimum()
{
    return QDate(1900, 1, 1);
}

QDate DevIdentDateMaximum()
{
    return QDate(2099, 12, 31);
}

// Both ends of the range count as inside, so 1900-01-01 and 2099-12-31 come back unchanged. The
// fallback is returned as given, without a range check of its own.
QDate DevIdentDateOrToday(const QDate& date, const QDate& today)
{
    if (!date.isValid() || date < DevIdentDateMinimum() || date > DevIdentDateMaximum())
        return today;
    return date;
}

QString DevIdentDateFormat(const QLocale& locale)
{
    return FourDigitYearFormat(locale.dateFormat(QLocale::ShortFormat));
}

// Copies the format character by character and replaces each unquoted run of y as a whole, so
// dd/MM/yy becomes dd/MM/yyyy. The quote marks are copied too, which keeps the result a valid
// format.
QString FourDigitYearFormat(const QString& format)
{
    QString widened;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote flips the flag twice and so leaves it as it was.
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('y')) {
            // The whole run is skipped before yyyy is written once; replacing letter by letter
            // would turn yy into eight of them.
            while (i < format.size() && format[i] == QLatin1Char('y'))
                ++i;
            widened += QStringLiteral("yyyy");
            continue;
        }
        widened += c;
        ++i;
    }
    return widened;
}

QString DeviceInfoDateText(const QDate& date, const QLocale& locale)
{
    return date.isValid() ? locale.toString(date, DevIdentDateFormat(locale)) : QString();
}

QString DevIdentTextForm(const QString& text)
{
    QString form = PackedASCIIForm(text);
    // Only blanks at the end go; leading and inner ones still make two texts different.
    while (form.endsWith(QLatin1Char(' ')))
        form.chop(1);
    return form;
}

QString LongTagRefusal(const QString& text)
{
    QString beyond;
    // Each character beyond Latin-1 is named once, in the order of its first appearance, however
    // often the text repeats it.
    for (QChar ch : text)
        if (ch.unicode() > 0xFF && !beyond.contains(ch))
            beyond += ch;
    if (beyond.isEmpty())
        return {};
    return QCoreApplication::translate("DevIdentityValues", "The long tag holds Latin-1 characters only, not %1.").arg(beyond);
}

int IdentityTwoDigitYear(int twoDigits, const QDate& today)
{
    // The hundred years from 80 before today's year to 19 after it.
    const int first = today.year() - 80;
    // Places the two digits in the century of the first year, then moves on a century if that
    // falls before the window. With today in 2025 the window is 1945 to 2044: 60 gives 1960, while
    // 30 gives 1930 and then 2030.
    int year = first - first % 100 + twoDigits;
    if (year < first)
        year += 100;
    return year;
}

namespace {

QString TrIdentityDate(const char* text)
{
    return QCoreApplication::translate("DevIdentityValues", text);
}

enum TDateField : uint8_t { df_Day, df_Month, df_Year };

// The fields of a date format in their order, and its separators; false when
// the format holds more than day, month and year numbers.
bool NumericDateFields(const QString& format, std::vector<TDateField>& fields, QString& separators, bool& endsWithSeparator)
{
    bool quoted = false;
    endsWithSeparator = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || !c.isLetter()) {
            if (!quoted && !c.isSpace()) {
                if (!separators.contains(c))
                    separators += c;
                // Stays true only if no field follows: yyyy. MM. dd. ends with a separator,
                // dd/MM/yyyy does not. Blanks neither set nor clear it.
                endsWithSeparator = true;
            }
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        endsWithSeparator = false;
        // Three or more d or M stand for names in Qt's formats, so such a run makes the format
        // non-numeric. A run of y counts as the year whatever its length.
        if (c == QLatin1Char('d') && run <= 2)
            fields.push_back(df_Day);
        else if (c == QLatin1Char('M') && run <= 2)
            fields.push_back(df_Month);
        else if (c == QLatin1Char('y'))
            fields.push_back(df_Year);
        else
            return false;
    }
    return fields.size() == 3;
}

TIdentityDate Refused(const QString& text, const QString& reason)
{
    // The text is kept as typed, blanks included. The reason must not be empty, since an empty
    // Refusal means that the date was taken.
    return {QDate(), text, reason};
}

// Names the fields in the locale's own order and shows today's date as the example, so the hint
// matches what the parser accepts.
QString NotADateReason(const std::vector<TDateField>& fields, const QLocale& locale, const QDate& today)
{
    QStringList order;
    for (TDateField f : fields)
        order << (f == df_Day ? TrIdentityDate("the day") : f == df_Month ? TrIdentityDate("the month") : TrIdentityDate("the year"));
    return TrIdentityDate("Not a date: type %1, %2 and %3 as in %4.")
        .arg(order.value(0), order.value(1), order.value(2), DeviceInfoDateText(today, locale));
}

} // namespace

TIdentityDate IdentityDateFromText(const QString& text, const QLocale& locale, const QDate& today, const QDate& held)
{
    // The held date passes even outside the range, but only that exact day, not its neighbours.
    auto inRange = [&](const QDate& date) {
        return (date >= DevIdentDateMinimum() && date <= DevIdentDateMaximum()) || (held.isValid() && date == held);
    };
    const QString format = DevIdentDateFormat(locale);
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Refused(text, TrIdentityDate("No date typed."));
    const QString range = TrIdentityDate("The device keeps dates from %1 to %2.")
                              .arg(DeviceInfoDateText(DevIdentDateMinimum(), locale),
                                   DeviceInfoDateText(DevIdentDateMaximum(), locale));
    std::vector<TDateField> fields;
    QString separators;
    bool endsWithSeparator = false;
    if (!NumericDateFields(format, fields, separators, endsWithSeparator)) {
        // A form with names in it: only the very form the editor writes.
        const QDate date = locale.toDate(typed, format);
        if (!date.isValid())
            return Refused(text, TrIdentityDate("Not a date: type it as in %1.").arg(DeviceInfoDateText(today, locale)));
        if (!inRange(date))
            return Refused(text, range);
        return TIdentityDate::Of(date);
    }
    const QString notADate = NotADateReason(fields, locale, today);
    // Digit runs with one separator of the form between them (blanks aside).
    QStringList numbers;
    QString between;
    auto separatorOk = [&](const QString& gap) {
        QString bare = gap;
        bare.remove(QLatin1Char(' '));
        // Exactly one separator must remain once blanks are removed: a gap of dot and blank
        // passes, while blanks alone or two dots do not.
        return bare.size() == 1 && separators.contains(bare[0]);
    };
    for (qsizetype i = 0; i < typed.size();) {
        if (typed[i] >= QLatin1Char('0') && typed[i] <= QLatin1Char('9')) {
            if (!numbers.isEmpty() && !separatorOk(between))
                return Refused(text, notADate);
            qsizetype run = 0;
            while (i + run < typed.size() && typed[i + run] >= QLatin1Char('0') && typed[i + run] <= QLatin1Char('9'))
                ++run;
            numbers << typed.mid(i, run);
            between.clear();
            i += run;
            continue;
        }
        // Anything before the first digit is refused, a minus sign included.
        if (numbers.isEmpty())
            return Refused(text, notADate);
        between += typed[i++];
    }
    // What follows the third number may only be a separator, and only when the format itself ends
    // with one; leaving it out is accepted as well.
    if (numbers.size() != 3 || (!between.isEmpty() && !(endsWithSeparator && separatorOk(between))))
        return Refused(text, notADate);
    int day = 0, month = 0, year = 0;
    for (size_t f = 0; f < 3; ++f) {
        const QString& n = numbers[qsizetype(f)];
        // A run too long for an int gives 0 here, but the length checks below refuse it before the
        // value is used.
        const int value = n.toInt();
        switch (fields[f]) {
        case df_Day:
            if (n.size() > 2)
                return Refused(text, notADate);
            day = value;
            break;
        case df_Month:
            if (n.size() > 2)
                return Refused(text, notADate);
            month = value;
            break;
        case df_Year:
            if (n.size() == 2)
                year = IdentityTwoDigitYear(value, today);
            else if (n.size() == 4)
                year = value;
            else
                return Refused(text, notADate);
            break;
        }
    }
    if (month < 1 || month > 12)
        return Refused(text, TrIdentityDate("There is no month %1.").arg(month));
    if (day < 1 || day > 31)
        return Refused(text, TrIdentityDate("There is no day %1.").arg(day));
    // A held year beyond the range gets past this check so that the held date can be typed back.
    // Other days of that year are refused by inRange at the end.
    const bool heldYear = held.isValid() && year == held.year();
    if (!heldYear && (year < DevIdentDateMinimum().year() || year > DevIdentDateMaximum().year()))
        return Refused(text, range);
    // The year and month are already checked, so the first of the month is a valid date and
    // daysInMonth gives a real length, such as 28 for February 2023.
    const int days = QDate(year, month, 1).daysInMonth();
    if (day > days)
        return Refused(text, TrIdentityDate("Month %1 of %2 has %3 days only: there is no day %4.")
                                 .arg(month)
                                 .arg(year)
                                 .arg(days)
                                 .arg(day));
    const QDate date(year, month, day);
    if (!inRange(date))
        return Refused(text, range);
    return TIdentityDate::Of(date);
}
