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
// Short date of the locale; empty when the date cannot be written.
QString DeviceInfoDateText(const QDate& date, const QLocale& locale = QLocale());
