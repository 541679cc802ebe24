#pragma once
// What the model frames and pages share: the lines of a page (a caption, the
// state icon, the bound value and its unit, for one parameter number and
// digit segment), the value a caption-value box shows, and the pictures
// loaded by resource name.
#include "core/ParameterItemsPHV3.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QLabel;
class QWidget;
class TMyBaseControlWithPHForDTM;
class TMyImageList;
class TMyPHComboBoxForDTM;
class TMyPHSpinEditForDTM;
class TPHCustomComboBox;
class TParameterHolderV3;

namespace zorframeview {

// A line whose not-valid hint lists the limits the value must meet.
TMyPHSpinEditForDTM* NewSpinLine(QWidget* parent, const QString& caption, int parameterNumber, int decimals,
                                 TParamDigitSType digit = pdst_NotSegmented);
TMyPHComboBoxForDTM* NewComboLine(QWidget* parent, const QString& caption, int parameterNumber,
                                  TParamDigitSType digit = pdst_NotSegmented);
void BindLine(TMyPHSpinEditForDTM* line, TParameterHolderV3* holder);
// A digit item without value names offers the digits 0 to 9, shown by
// number, so no entry is ever blank.
void BindLine(TMyPHComboBoxForDTM* line, TParameterHolderV3* holder);
// Captions in one column, as wide as the widest of the lines.
void AlignCaptions(std::initializer_list<TMyBaseControlWithPHForDTM*> lines);
// Stacks the lines with their captions aligned.
void AddLines(QBoxLayout* layout, std::initializer_list<TMyBaseControlWithPHForDTM*> lines);
// The lines below root (the lines are no meta-object classes of their own:
// findChildren cannot tell them).
QList<TMyBaseControlWithPHForDTM*> LinesBelow(const QWidget* root);
// Every line below root shows its item's state with these pictures.
void SetLinesStateImageList(QWidget* root, const TMyImageList* icons);

// The selected entry's value; -1 with none.
int SelectedValue(const TPHCustomComboBox* box);
int SelectedValue(const TMyPHComboBoxForDTM* line);

// The PNG picture under ":/pictures" whose name matches regardless of case;
// empty when there is none.
QString PictureResourcePath(const QString& name);
// Shows the named picture; false (image unchanged) when it cannot be loaded.
bool LoadBitmapResourceToImage(const QString& name, QLabel* image);
// Shows the named picture, or clears the image when there is no name or no
// picture. Returns the name shown, empty when cleared.
QString ShowPictureOrClear(const QString& name, QLabel* image);

} // namespace zorframeview
