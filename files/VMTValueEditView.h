#pragma once
// Pieces the point editors of both table generations share: the value fields
// with their unit labels and the Enter key that walks from field to field.
#include <QString>

class QDoubleSpinBox;
class QEvent;
class QGroupBox;
class QLabel;
class QObject;
class QWidget;

// Three decimals, right-aligned, never negative.
QDoubleSpinBox* NewVMTValueSpinEdit(QWidget* parent, double maximum);
// The field and its bold unit label in a group box.
QGroupBox* NewVMTValueBox(const QString& caption, QDoubleSpinBox* edit, QLabel* unit, QWidget* parent);
// Enter in the source moves to the output, in the output to the OK button;
// true when the key was taken.
bool VMTEditEnterMovesFocus(QObject* watched, QEvent* event, QWidget* source, QWidget* output, QWidget* ok);
