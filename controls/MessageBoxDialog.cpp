#include "controls/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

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

// The window a question stands over: the asker when it shows, else the
// nearest ancestor that shows (a helper window made for the work and never
// shown would put the question at the screen's corner), else the active window.
QWidget* ShownAsker(QWidget* asker)
{
    QWidget* w = asker;
    while (w && !w->isVisible())
        w = w->parentWidget();
    if (!w && asker)
        w = QApplication::activeWindow();
    return w ? w : asker;
}

} // namespace

TMsgButton TMessageBoxService::Ask(const TMessageRequest& request)
{
    QWidget* parent = ShownAsker(qobject_cast<QWidget*>(request.Parent));
    QMessageBox box(IconOf(request.Kind), QApplication::applicationName(), request.Text,
                    QMessageBox::StandardButtons(int(request.Buttons)), parent);
    for (const auto& [button, caption] : request.ButtonCaptions)
        if (QAbstractButton* b = box.button(QMessageBox::StandardButton(button)))
            b->setText(caption);
    if (request.DefaultButton != mb_None)
        box.setDefaultButton(QMessageBox::StandardButton(request.DefaultButton));
    const int pressed = box.exec();
    // A box closed by its frame's close button answers Escape's button.
    return pressed ? TMsgButton(pressed) : SafeAnswer(request.Buttons);
}

int TMessageBoxService::ExecForm(QObject* form)
{
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(form);
    if (!dialog)
        return 0;
    // A dialog of a window that does not show stands over the one that does
    // while it runs; its owner gets it back afterwards.
    QPointer<QWidget> owner = dialog->parentWidget();
    QWidget* over = ShownAsker(owner);
    const bool lent = owner && over && over != owner && !dialog->isVisible();
    if (lent)
        dialog->setParent(over, dialog->windowFlags());
    const int result = dialog->exec();
    if (lent && dialog && owner)
        dialog->setParent(owner, dialog->windowFlags());
    return result;
}
