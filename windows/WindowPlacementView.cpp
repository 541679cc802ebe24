/*
 * Chooses the screen area for a window, sizes and centres it there, and shifts it off visible
 * windows of the same kind. The functions here collect positions from Qt and apply the result.
 * CascadeOverOthersOfItsKind starts from the window's present position, so it must run after the
 * window was placed.
 */
#include "windows/WindowPlacementView.h"

#include "windows/FormPozPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

QRect WindowPlacementArea(const QWidget* window)
{
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active && active != window ? active->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceWindowAtDefault(QWidget* window, const QSize& defaultSize)
{
    const QRect area = WindowPlacementArea(window);
    // Without a screen the area is empty and the window keeps its geometry.
    if (area.isEmpty())
        return;
    const QRect place = DefaultWindowGeometry(defaultSize.expandedTo(window->minimumSize()), area);
    window->resize(place.size());
    window->move(place.topLeft());
}

void CascadeOverOthersOfItsKind(QWidget* window, const char* kindClassName)
{
    std::vector<QPoint> others;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->inherits(kindClassName))
            others.push_back(w->pos());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (others.empty() || !screen)
        return;
    // One title bar further down and as far right: every caption stays readable.
    constexpr int kStep = 32;
    // pos() includes the window frame, so the size must include it too.
    const QRect place(window->pos(), window->frameGeometry().size());
    const QRect to = CascadedWindowGeometry(place, others, screen->availableGeometry(), QPoint(kStep, kStep));
    if (to.topLeft() != window->pos())
        window->move(to.topLeft());
}
