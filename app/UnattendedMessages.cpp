#include "app/UnattendedMessages.h"

#include <cstdio>

TMsgButton TUnattendedMessageService::Ask(const TMessageRequest& request)
{
    // One line each: the box's own line breaks would split it in a log.
    QString text = request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = QStringLiteral("tarvo2: %1\n").arg(text).toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    if (OnMessage)
        OnMessage(request.Kind, text);
    return SafeAnswer(request.Buttons);
}

int TUnattendedMessageService::ExecForm(QObject*)
{
    return 0;
}
