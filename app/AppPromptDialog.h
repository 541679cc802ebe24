#pragma once
// The questions and messages a window of the program shell shows, behind one
// function so that tests answer them by script.
#include <QMessageBox>
#include <functional>

struct TAppPrompts {
    // A message box with these buttons; returns the one pressed.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)>
        Ask;

    // Real message boxes.
    static TAppPrompts Dialogs();

    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) const;
};
