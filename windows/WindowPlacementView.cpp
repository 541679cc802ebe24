#include "windows/WindowPlacementView.h"

#include "windows/FormPozPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

void PlaceWindowAtDefault(QWidget* window, const QSize& defaultSize)
{
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active && active != window ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect place = DefaultWindowGeometry(defaultSize.expandedTo(window->minimumSize()), screen->availableGeometry());
    window->resize(place.size());
    window->move(place.topLeft());
}
