#pragma once
// What the model frames share: bound value controls made for one parameter
// number and digit segment, the value a caption-value box shows, and the
// pictures loaded by resource name.
#include "core/ParameterItemsPHV3.h"

#include <QString>

class QLabel;
class TMyPHComboBox;
class TMyPHSpinEditCustom;
class TParameterHolderV3;
class QWidget;

namespace zorframeview {

TMyPHComboBox* NewBoundComboBox(QWidget* parent, int parameterNumber, TParamDigitSType digit = pdst_NotSegmented);
TMyPHSpinEditCustom* NewBoundSpinEdit(QWidget* parent, int parameterNumber, int decimals);
// Binds the box; a digit item without value names offers the digits 0 to 9,
// shown by number, so no entry is ever blank.
void BindComboBox(TMyPHComboBox* box, TParameterHolderV3* holder);
// The selected entry's value; -1 with none.
int SelectedValue(const TMyPHComboBox* box);

// The PNG picture under ":/pictures" whose name matches regardless of case;
// empty when there is none.
QString PictureResourcePath(const QString& name);
// Shows the named picture; false (image unchanged) when it cannot be loaded.
bool LoadBitmapResourceToImage(const QString& name, QLabel* image);
// Shows the named picture, or clears the image when there is no name or no
// picture. Returns the name shown, empty when cleared.
QString ShowPictureOrClear(const QString& name, QLabel* image);

} // namespace zorframeview
