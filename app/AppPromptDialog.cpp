/*
 * Binds Ask to a real modal message box titled with the application name, and sends each Show
 * through whatever Ask is installed. A Show without an Ask opens nothing and derives its answer
 * from the offered buttons.
 */
#include "app/AppPromptDialog.h"

#include <QApplication>

TAppPrompts TAppPrompts::Dialogs()
{
    TAppPrompts p;
    p.Ask = [](QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton defaultButton) {
        QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
        // NoButton means the caller named no default, so the choice is left to QMessageBox.
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        return QMessageBox::StandardButton(box.exec());
    };
    return p;
}

QMessageBox::StandardButton TAppPrompts::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) const
{
    // Without a way to ask, the safe answer is the one that changes nothing.
    if (!Ask)
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    return Ask(parent, icon, text, buttons, defaultButton);
}
