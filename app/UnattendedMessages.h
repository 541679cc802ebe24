#pragma once
// The message service while the program ends by a stop signal (a logout,
// kill): nobody may be there to press a button, so nothing waits for one. A
// message goes to the given sink (the system log) and to standard error; a
// question gets the answer that changes nothing, a form is rejected.
#include "core/MessageService.h"

#include <functional>

class TUnattendedMessageService : public IMessageService {
public:
    TMsgButton Ask(const TMessageRequest& request) override;
    int ExecForm(QObject* form) override;

    // Gets each message's text, as it also goes to standard error.
    std::function<void(TMsgKind kind, const QString& text)> OnMessage;
};
