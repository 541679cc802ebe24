// Format strings and patterns may come from data files: none may crash, hang or
// allocate without bound, whatever the arguments.
#include "core/TextFormat.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QVariant> args = {3, -1.5, QStringLiteral("s"), qint64(-7), 2u, 1E300};
    Format(text, args);
    FormatFloat(text, -1234.5678);
    FormatFloat(text, 0.0);
    FormatFloat(text, 1E300);
    FormatDateTime(text, 45000.75);
    TDateTime dt = 0;
    TryStrToDateTimeFmt(text, QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz"), dt);
    TryStrToDateTimeFmt(QStringLiteral("2024.01.02 03:04:05.006"), text, dt);
    double d = 0;
    TryTextToFloat(text, d, QLatin1Char(','));
    qint64 l = 0;
    TryTextToInt64(text, l);
    return 0;
}
