#pragma once
// The file dialogs and the save run the linearisation-table frames of both
// table generations share.
#include <QString>

class QWidget;
class TSaveAndLoader;

// The chosen file and the 1-based filter; false when cancelled.
bool RunVMTFileDialog(QWidget* parent, bool save, const QString& title, QString& fileName, int& filterIndex);
// Asks for a name until one is saved or the dialog is cancelled; the saver
// must already hold the table. The result is always reported, a failure only
// with ShowErrors. Returns the points written, 0 when nothing was.
int SaveVMTTableWithDialog(QWidget* parent, TSaveAndLoader* saver, bool ShowErrors);
