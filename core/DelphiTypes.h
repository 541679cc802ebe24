#pragma once
// Small value types shared by every subsystem.
#include <QDateTime>
#include <cstdint>
#include <functional>

// Date-time as days since 1899-12-30, fraction = time of day. Files and
// device records store this form, so it is kept as the value type.
using TDateTime = double;

constexpr TDateTime kUnixEpochDateTime = 25569.0; // 1970-01-01
inline constexpr double kMsPerDay = 86400000.0;

TDateTime NowDateTime();
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime value);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
