#include "core/ProgramVersion.h"

#include "BuildInfo.h"

QString GetProgramVersionStr()
{
    // The build number is not tracked separately; it is always 0.
    return QStringLiteral("%1.%2.%3.0").arg(TARVO_VERSION_MAJOR).arg(TARVO_VERSION_MINOR).arg(TARVO_VERSION_PATCH);
}

TDateTime UnixSecondsToDateTime(qint64 seconds)
{
    return static_cast<double>(seconds) / 86400.0 + kUnixEpochDateTime;
}

// The link writes the executable's own (cmake/LinkStamp.cmake); an executable
// linked without it has none (a weak reference: null).
[[gnu::weak]] extern const char kTarvoLinkTimestamp[];

TDateTime GetProgramLinkDateTime()
{
    if (!kTarvoLinkTimestamp)
        return 0.0;
    const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(kTarvoLinkTimestamp), Qt::ISODate);
    if (!stamp.isValid())
        return 0.0;
    return UnixSecondsToDateTime(stamp.toSecsSinceEpoch());
}

QString TrimRightChar(const QString& text, QChar ch)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == ch)
        --n;
    return text.left(n);
}

QString TrimRightSpaces(const QString& text)
{
    return TrimRightChar(text, QLatin1Char(' '));
}
