/*
 * Sends messages and questions to one program-wide service, looked up at each call, so a newly
 * installed service takes effect at once. With none installed, a static fallback answers through
 * SafeAnswer and shows nothing. The scripted service records each request before it answers.
 */
#include "core/MessageService.h"

namespace {

class TSafeMessageService final : public IMessageService {
public:
    TMsgButton Ask(const TMessageRequest& request) override { return SafeAnswer(request.Buttons); }
    int ExecForm(QObject*) override { return 0; }
};

TSafeMessageService gSafeService;
IMessageService* gService = nullptr;

} // namespace

TMsgButton SafeAnswer(TMsgButtons buttons)
{
    // The order of this list decides, not the bit values: Yes, No and Cancel give No, while Yes
    // and Retry alone give mb_None.
    for (TMsgButton b : {mb_No, mb_Cancel, mb_Abort, mb_NoToAll, mb_Ignore, mb_Ok})
        if (buttons & b)
            return b;
    return mb_None;
}

IMessageService& MessageService()
{
    return gService ? *gService : static_cast<IMessageService&>(gSafeService);
}

IMessageService* InstallMessageService(IMessageService* service)
{
    IMessageService* previous = gService;
    // The pointer is not owned, so a service must outlive its installation.
    gService = service;
    return previous;
}

void ShowMessage(QObject* parent, TMsgKind kind, const QString& text)
{
    MessageService().Ask({parent, kind, text, mb_Ok, mb_Ok, {}});
}

TMsgButton AskUser(QObject* parent, TMsgKind kind, const QString& text, TMsgButtons buttons,
                   TMsgButton defaultButton)
{
    return MessageService().Ask({parent, kind, text, buttons, defaultButton, {}});
}

bool ConfirmUser(QObject* parent, const QString& text)
{
    return AskUser(parent, mk_Question, text, mb_Yes | mb_No, mb_No) == mb_Yes;
}

TMsgButton TScriptedMessageService::Ask(const TMessageRequest& request)
{
    Asked.push_back(request);
    // Answers stays untouched while an Answerer is set.
    if (Answerer)
        return Answerer(request);
    if (Answers.empty())
        return SafeAnswer(request.Buttons);
    TMsgButton b = Answers.front();
    Answers.pop_front();
    return b;
}

int TScriptedMessageService::ExecForm(QObject* form)
{
    FormsRun.push_back(form);
    return FormRunner ? FormRunner(form) : 0;
}

QString TScriptedMessageService::AskedTexts() const
{
    QStringList texts;
    for (const TMessageRequest& r : Asked)
        texts << r.Text;
    return texts.join('\n');
}
