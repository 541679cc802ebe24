/*
 * Puts message boxes and modal forms behind two replaceable functions. Show and Exec forward to
 * them, and DefaultModemDialogHooks fills both with blocking Qt dialogs.
 */
#include "app/ModemMessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QMessageBox::StandardButton TModemDialogHooks::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                    QMessageBox::StandardButtons buttons) const
{
    // An unset hook answers NoButton, so a caller testing for Yes takes the unconfirmed path.
    return Message ? Message(parent, icon, text, buttons) : QMessageBox::NoButton;
}

int TModemDialogHooks::Exec(QDialog* form) const
{
    // Without a hook the form is never run and counts as rejected.
    return ExecForm ? ExecForm(form) : QDialog::Rejected;
}

TModemDialogHooks DefaultModemDialogHooks()
{
    TModemDialogHooks h;
    h.Message = [](QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    h.ExecForm = [](QDialog* form) { return form->exec(); };
    return h;
}

QHBoxLayout* ModemButtonRow(std::initializer_list<QPushButton*> buttons)
{
    // Has no parent yet; the caller must add it to a layout or widget.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return row;
}
