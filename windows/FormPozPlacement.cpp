#include "windows/FormPozPlacement.h"

#include <cstdlib>

QPoint FormPozTopLeft(const QRect& dialog, const QRect& reference, TFormPozType placement)
{
    const int w = dialog.width();
    const int h = dialog.height();
    const int left = reference.left();
    const int top = reference.top();
    const int right = reference.left() + reference.width();
    const int bottom = reference.top() + reference.height();
    const int centredLeft = left + (reference.width() - w) / 2;
    const int centredTop = top + (reference.height() - h) / 2;
    switch (placement) {
    case fp_Top: return {centredLeft, top - h};
    case fp_TopTop: return {centredLeft, top};
    case fp_Bottom: return {centredLeft, bottom};
    case fp_BottomBottom: return {centredLeft, bottom - h};
    case fp_Left: return {left - w, centredTop};
    case fp_LeftLeft: return {left, centredTop};
    case fp_Right: return {right, centredTop};
    case fp_RightRight: return {right - w, centredTop};
    case fp_Center: break;
    }
    return {centredLeft, centredTop};
}

QSize WindowRoomIn(const QRect& available)
{
    // Room for the frame and title bar the desktop adds around the window.
    return available.size() - QSize(16, 48);
}

QRect DefaultWindowGeometry(const QSize& defaultSize, const QRect& available)
{
    const QSize size = defaultSize.boundedTo(WindowRoomIn(available));
    return { available.left() + (available.width() - size.width()) / 2,
             available.top() + (available.height() - size.height()) / 2, size.width(), size.height() };
}

QRect CascadedWindowGeometry(const QRect& place, const std::vector<QPoint>& others, const QRect& available,
                             const QPoint& step)
{
    const auto taken = [&](const QPoint& at) {
        for (const QPoint& o : others)
            if (std::abs(o.x() - at.x()) * 2 < step.x() && std::abs(o.y() - at.y()) * 2 < step.y())
                return true;
        return false;
    };
    if (step.x() <= 0 || step.y() <= 0)
        return place;
    QRect r = place;
    int rounds = 0;
    // Enough tries for every window a user keeps open, and never endless.
    for (int tries = 0; tries < 200; ++tries) {
        if (!taken(r.topLeft()))
            return r;
        r.translate(step);
        if (r.right() > available.right() || r.bottom() > available.bottom()) {
            ++rounds;
            r.moveTopLeft(available.topLeft() + QPoint(rounds * step.x(), 0));
            if (r.right() > available.right())
                return place;
        }
    }
    return place;
}
