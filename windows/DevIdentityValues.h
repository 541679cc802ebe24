#pragma once
// Values of the identity frames that need no widget: the date range of the
// HART date and how the info box writes a date.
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
