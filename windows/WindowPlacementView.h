#pragma once
// The first place of a device window on the screen.
class QSize;
class QWidget;

class QRect;

// The screen area a window is placed in: the available area of the screen the
// program's active window is on, of the primary screen before there is one.
QRect WindowPlacementArea(const QWidget* window);

// Sizes a top-level window to its default size (within the screen) and
// centres it on the screen the program's active window is on, the primary
// screen before there is one.
void PlaceWindowAtDefault(QWidget* window, const QSize& defaultSize);

// Moves a top-level window off the windows of its kind that stand open (the
// trend, measuring or status windows of other devices), so that none opens
// exactly over another. kindClassName: the class all windows of the kind share.
void CascadeOverOthersOfItsKind(QWidget* window, const char* kindClassName);
