#pragma once
// Where a dialog goes against the window it belongs to. Rectangles are window
// rectangles in screen coordinates; right and bottom are exclusive edges
// (left + width, top + height), halves truncate.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

enum TFormPozType { fp_Top, fp_TopTop, fp_Bottom, fp_BottomBottom, fp_Left, fp_LeftLeft, fp_Right, fp_RightRight, fp_Center };

// The dialog's new top-left corner; its size does not change.
QPoint FormPozTopLeft(const QRect& dialog, const QRect& reference, TFormPozType placement);

// Where a window opens the first time: at its default size, small enough for
// its frame and title bar to stay within the screen's available area, centred
// in that area.
QRect DefaultWindowGeometry(const QSize& defaultSize, const QRect& available);
// The largest window that leaves its frame and title bar within `available`.
QSize WindowRoomIn(const QRect& available);

// Where a window goes when others of its kind stand open (the trend windows
// of two devices, say): moved right and down by `step` from `place` until its
// top-left corner lies at least half a step from every other's, starting
// again at the area's top-left corner (one step further right each time) when
// it would leave the area. `place` itself when it is free or nothing is.
QRect CascadedWindowGeometry(const QRect& place, const std::vector<QPoint>& others, const QRect& available,
                             const QPoint& step);
