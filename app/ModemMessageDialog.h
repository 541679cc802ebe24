#pragma once
// How the modem windows tell and ask the user and run their small modal
// forms. The hooks are replaceable, so a test answers instead of a person and
// nothing waits on a modal loop.
#include <QMessageBox>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct TModemDialogHooks {
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        Message;
    // Shows a form modally and returns its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog* form)> ExecForm;

    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok) const;
    int Exec(QDialog* form) const;
};

// Real message boxes and QDialog::exec.
TModemDialogHooks DefaultModemDialogHooks();

// The bottom row of the modem windows: buttons on the right, none a default
// button, so Enter stays with the edits.
QHBoxLayout* ModemButtonRow(std::initializer_list<QPushButton*> buttons);
