#pragma once
// The program's message service: real message boxes and modal dialogs.
#include "core/MessageService.h"

class TMessageBoxService final : public IMessageService {
public:
    TMsgButton Ask(const TMessageRequest& request) override;
    int ExecForm(QObject* form) override;
};
