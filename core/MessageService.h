#pragma once
// One way for every layer to tell and ask the user. The program installs the
// message-box service of the window layer; tests install the scripted one;
// with none installed every question gets the answer that changes nothing, so
// headless code never blocks on a person who is not there.
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

enum TMsgKind : uint8_t { mk_Information, mk_Warning, mk_Error, mk_Question };

// Same values as the window toolkit's standard buttons, so the window layer
// converts without a table.
enum TMsgButton : uint32_t {
    mb_None = 0,
    mb_Ok = 0x00000400,
    mb_Yes = 0x00004000,
    mb_YesToAll = 0x00008000,
    mb_No = 0x00010000,
    mb_NoToAll = 0x00020000,
    mb_Abort = 0x00040000,
    mb_Retry = 0x00080000,
    mb_Ignore = 0x00100000,
    mb_Cancel = 0x00400000,
};
using TMsgButtons = uint32_t;

// Captions for buttons whose standard ones (Yes, No) would not say what they do.
using TMsgButtonCaptions = std::vector<std::pair<TMsgButton, QString>>;

struct TMessageRequest {
    QObject* Parent = nullptr; // the window asking; may be null
    TMsgKind Kind = mk_Information;
    QString Text;
    TMsgButtons Buttons = mb_Ok;
    TMsgButton DefaultButton = mb_None;
    // A button not named here keeps its standard caption.
    TMsgButtonCaptions ButtonCaptions;
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows the message and returns the button pressed (one of Buttons).
    virtual TMsgButton Ask(const TMessageRequest& request) = 0;
    // Runs a modal form (a dialog of the window layer) and returns its result
    // (1 accepted, 0 rejected, or the form's own code).
    virtual int ExecForm(QObject* form) = 0;
};

// The answer that changes nothing: No, else Cancel, else Abort, else Ok.
TMsgButton SafeAnswer(TMsgButtons buttons);

// The installed service (never null: a safe one when none is installed).
IMessageService& MessageService();
// Installs a service for the whole program; nullptr restores the safe one.
// Returns the one installed before.
IMessageService* InstallMessageService(IMessageService* service);

// Installs a service for a scope (a test, a dialog's life) and restores the
// previous one when it ends.
class TMessageServiceScope {
public:
    explicit TMessageServiceScope(IMessageService& service) : FPrevious(InstallMessageService(&service)) {}
    ~TMessageServiceScope() { InstallMessageService(FPrevious); }
    TMessageServiceScope(const TMessageServiceScope&) = delete;
    TMessageServiceScope& operator=(const TMessageServiceScope&) = delete;

private:
    IMessageService* FPrevious;
};

// Short forms over the installed service.
void ShowMessage(QObject* parent, TMsgKind kind, const QString& text);
TMsgButton AskUser(QObject* parent, TMsgKind kind, const QString& text, TMsgButtons buttons,
                   TMsgButton defaultButton = mb_None);
// A Yes/No question whose default is No; true only for Yes.
bool ConfirmUser(QObject* parent, const QString& text);

// A service that answers from a script and records what was asked: the test
// double of every window test. An empty script answers SafeAnswer.
class TScriptedMessageService : public IMessageService {
public:
    TMsgButton Ask(const TMessageRequest& request) override;
    int ExecForm(QObject* form) override;

    std::deque<TMsgButton> Answers;
    // Answers computed from the request; takes precedence over Answers when set.
    std::function<TMsgButton(const TMessageRequest&)> Answerer;
    // Runs a form instead of a person (set its fields, press its buttons);
    // without it a form is rejected (0).
    std::function<int(QObject* form)> FormRunner;
    std::vector<TMessageRequest> Asked;
    std::vector<QObject*> FormsRun;

    // Texts asked so far, joined by new lines: handy in failure messages.
    QString AskedTexts() const;
};
