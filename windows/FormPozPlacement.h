#pragma once
// Where a dialog goes against the window it belongs to. Rectangles are window
// rectangles in screen coordinates; right and bottom are exclusive edges
// (left + width, top + height), halves truncate.
#include <QPoint>
#include <QRect>
#include <QSize>

enum TFormPozType { fp_Top, fp_TopTop, fp_Bottom, fp_BottomBottom, fp_Left, fp_LeftLeft, fp_Right, fp_RightRight, fp_Center };

// The dialog's new top-left corner; its size does not change.
QPoint FormPozTopLeft(const QRect& dialog, const QRect& reference, TFormPozType placement);

// Where a window opens the first time: at its default size, small enough for
// its frame and title bar to stay within the screen's available area, centred
// in that area.
QRect DefaultWindowGeometry(const QSize& defaultSize, const QRect& available);
