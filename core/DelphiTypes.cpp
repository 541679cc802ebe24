#include "core/DelphiTypes.h"

#include <cmath>

namespace {
const QDate kOrigin(1899, 12, 30);
}

TDateTime DateTimeFromQt(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0.0;
    const qint64 days = kOrigin.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Delphi stores times before the origin with a negative day and a positive fraction.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQt(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        days += 1;
    }
    return QDateTime(kOrigin.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime NowDateTime()
{
    // Every item change takes a time stamp, so the local-time conversion is
    // cached and refreshed once a minute (often enough for a clock change).
    struct Cache {
        bool valid = false;
        qint64 checkedAtMs = 0;
        qint64 offsetMs = 0;
    };
    thread_local Cache cache;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (!cache.valid || nowMs - cache.checkedAtMs > 60000 || nowMs < cache.checkedAtMs) {
        cache.valid = true;
        cache.offsetMs = static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc()) * 1000;
        cache.checkedAtMs = nowMs;
    }
    return kUnixEpochDateTime + static_cast<double>(nowMs + cache.offsetMs) / kMsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return DateTimeFromQt(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}
