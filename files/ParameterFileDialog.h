#pragma once
// The file dialogs of the parameter windows.
#include <QString>

class QWidget;

// The chosen file and the 1-based filter; false when cancelled.
bool RunParameterFileDialog(QWidget* parent, bool save, bool withAllSupported, const QString& title, QString& fileName,
                            int& filterIndex);
// "Save parameters to file...": the name with the filter's extension; an
// existing file is overwritten only after the user said so (Cancel asks again).
// Empty when cancelled.
QString AskParameterSaveFileName(QWidget* parent);
// "Load parameters from file..."; empty when cancelled.
QString AskParameterLoadFileName(QWidget* parent, bool withAllSupported);
