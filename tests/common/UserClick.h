#pragma once
// A left click (press and release in one place) as the user makes it, sent
// through the widget's own mouse handling; the widget's centre by default.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void UserClick(QWidget* w, QPointF at = QPointF(-1, -1))
{
    if (at == QPointF(-1, -1))
        at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
