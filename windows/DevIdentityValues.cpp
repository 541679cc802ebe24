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

QString DeviceInfoDateText(const QDate& date, const QLocale& locale)
{
    return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QString();
}
