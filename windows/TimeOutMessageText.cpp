/*
 * Formats the seconds left, fills them into a notice's message and counts them down.
 */
#include "windows/TimeOutMessageText.h"

#include "core/TextFormat.h"

QString RemainingTimeText(int32_t seconds)
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    // 3725 splits into 1, 2 and 5: "1:02:05".
    return Format(QStringLiteral("%d:%0.2d:%0.2d"), {s / 3600, (s % 3600) / 60, s % 60});
}

QString FillRemainingTime(const QString& message, int32_t seconds, bool showRemainingTime)
{
    QString text = message;
    return text.replace(kRemainingTimePlaceholder, showRemainingTime ? RemainingTimeText(seconds) : QString(),
                        Qt::CaseSensitive);
}

bool TTimeOutCountDown::Tick()
{
    if (FRemaining > 0)
        --FRemaining;
    // A start value of 0 or 1 ends on the first tick.
    return FRemaining < 1;
}
