#pragma once
// The first place of a device window on the screen.
class QSize;
class QWidget;

// Sizes a top-level window to its default size (within the screen) and
// centres it on the screen the program's active window is on, the primary
// screen before there is one.
void PlaceWindowAtDefault(QWidget* window, const QSize& defaultSize);
