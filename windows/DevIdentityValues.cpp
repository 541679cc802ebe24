#include "windows/DevIdentityValues.h"

QDate DevIdentDateMinimum()
{
    return QDate(1900, 1, 1);
}

QDate DevIdentDateMaximum()
{
    return QDate(2099, 12, 31);
}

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

QString FourDigitYearFormat(const QString& format)
{
    QString widened;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('y')) {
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
