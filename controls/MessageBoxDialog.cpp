#include "controls/MessageBoxDialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

static_assert(uint32_t(mb_Ok) == uint32_t(QMessageBox::Ok));
static_assert(uint32_t(mb_Yes) == uint32_t(QMessageBox::Yes));
static_assert(uint32_t(mb_YesToAll) == uint32_t(QMessageBox::YesToAll));
static_assert(uint32_t(mb_No) == uint32_t(QMessageBox::No));
static_assert(uint32_t(mb_NoToAll) == uint32_t(QMessageBox::NoToAll));
static_assert(uint32_t(mb_Abort) == uint32_t(QMessageBox::Abort));
static_assert(uint32_t(mb_Retry) == uint32_t(QMessageBox::Retry));
static_assert(uint32_t(mb_Ignore) == uint32_t(QMessageBox::Ignore));
static_assert(uint32_t(mb_Cancel) == uint32_t(QMessageBox::Cancel));

namespace {

QMessageBox::Icon IconOf(TMsgKind kind)
{
    switch (kind) {
    case mk_Warning: return QMessageBox::Warning;
    case mk_Error: return QMessageBox::Critical;
    case mk_Question: return QMessageBox::Question;
    case mk_Information: break;
    }
    return QMessageBox::Information;
}

} // namespace

TMsgButton TMessageBoxService::Ask(const TMessageRequest& request)
{
    auto* parent = qobject_cast<QWidget*>(request.Parent);
    QMessageBox box(IconOf(request.Kind), QApplication::applicationName(), request.Text,
                    QMessageBox::StandardButtons(int(request.Buttons)), parent);
    if (request.DefaultButton != mb_None)
        box.setDefaultButton(QMessageBox::StandardButton(request.DefaultButton));
    const int pressed = box.exec();
    // A box closed by its frame's close button answers Escape's button.
    return pressed ? TMsgButton(pressed) : SafeAnswer(request.Buttons);
}

int TMessageBoxService::ExecForm(QObject* form)
{
    auto* dialog = qobject_cast<QDialog*>(form);
    return dialog ? dialog->exec() : 0;
}
