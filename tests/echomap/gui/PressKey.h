#pragma once
// A key as the user presses it, through the widget's own handling (keys a
// widget ignores go on to its parents).
#include <QApplication>
#include <QKeyEvent>

inline void PressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}
