#pragma once
// What the window system holds for a widget: the pixels its window last
// flushed, not a fresh drawing of it (QWidget::grab draws it whole again, and
// so cannot show what a partial repaint left behind).
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Shows a window and waits until it is on the screen and drawn.
inline bool ShowForPixels(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window, 20000);
}

inline QImage ShownPixels(QWidget* widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); // the repaints asked for
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The widget drawn whole, as ShownPixels gives it.
inline QImage DrawnWhole(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
