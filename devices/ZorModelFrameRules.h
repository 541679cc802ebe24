#pragma once
// What the model frames decide without pixels: which picture follows the
// selected tank shape, relay mode and function, or flume, the simulation
// mode list, and when the VMT notice shows.
#include <QString>
#include <QStringList>

namespace zorframes {

// 10 x shape + bottom; the bottom counts only when it is 0 or more.
int TankShapeCode(int shape, int bottom);
// The PNG resource of a shape code; empty for none. The P350 family counts
// its shapes from 0, the KR610 from 1.
QString TankPictureName(int shapeCode, bool p350Family);

// EN above DEN: EN greater than DEN, or either is not a number.
bool EnAboveDen(double en, double den);
// From the selected positions (first item 0) of the mode and function boxes.
QString P350RelayPictureName(int modePosition, int functionPosition, bool enAboveDen);
// From the selected item values of the mode and function boxes.
QString KR610RelayPictureName(int modeValue, int functionValue, bool enAboveDen);

// Empty for values without a picture.
QString FlumePictureName(int flume);

// The simulation mode items "caption=value".
QStringList SimulationModeItems();
// A mode the list has no text for is shown by its number.
QString SimulationModeItemFor(int mode);
bool IsSimModeOn(int mode);

} // namespace zorframes
