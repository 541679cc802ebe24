#pragma once
// Waiting on the event loop in widget tests: WaitFor by condition; Spin only
// to let time pass where a test shows that something does not happen.
#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <functional>

inline bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Posted events run at least once, even when a loaded machine kept this
// thread waiting past the whole window.
inline void Spin(int ms)
{
    const QDeadlineTimer deadline(ms);
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!deadline.hasExpired());
}

// Runs a dialog the program hands the message service in its own modal loop,
// for tests whose user answers it from inside (its show handler, timers).
inline int ExecDialogAsShown(QObject* form)
{
    auto* dialog = qobject_cast<QDialog*>(form);
    return dialog ? dialog->exec() : 0;
}
