#pragma once
// What the main-road test does inside the P350's programming and echo windows,
// kept out of the test's own file: the newer parameter model, the table
// frames and the echo window cannot meet the node window's headers in one file.
#include <QString>

#include <cstdint>

class QObject;
class QWidget;
class THARTZorModelPrgWForm;

namespace mainroad {

// Shows the page of the programming window with this caption in its tree.
bool ShowPrgPage(THARTZorModelPrgWForm& w, const QString& caption);
// The damping (parameter 6) on the Application page, as the user types it.
bool SetDamping(THARTZorModelPrgWForm& w, double seconds);
double ModelDamping(THARTZorModelPrgWForm& w);

// The model echo window that shows; null when none does.
QWidget* ShowingEchoWindow();
int EchoMapPoints(QWidget* echo);
int ThresholdLinePoints(QWidget* echo);
// Turns threshold editing on from the window's menu and drags the first
// movable main point up by `step` AD increments, as the mouse does.
struct TMovedThresholdPoint {
    bool Moved = false;
    float Distance = 0;   // of the point's setting
    uint16_t Level = 0;   // the setting's AD value after the move
    uint16_t Before = 0;
};
TMovedThresholdPoint DragMainThresholdPoint(QWidget* echo, double step);
// "Apply and send threshold settings to device" of the window's menu.
bool ApplyThresholds(QWidget* echo);

} // namespace mainroad
