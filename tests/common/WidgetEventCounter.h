#pragma once
// Counts what a window's widgets go through: paints per widget, and layouts
// (a layout request or a restyle) of any of them.
#include <QEvent>
#include <QMap>
#include <QWidget>

class WidgetEventCounter : public QObject {
public:
    explicit WidgetEventCounter(QWidget* window)
    {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QMap<QObject*, int> Paints;
    int Layouts = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints[watched];
        else if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange)
            ++Layouts;
        return false;
    }
};
