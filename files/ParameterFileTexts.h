#pragma once
// What the parameter windows tell the user about parameter files: dialog
// filters, the name a save writes, and a clear message for every result code.
#include <QString>

QString ParameterSaveDialogFilter();
// With "All supported file" (editor) or without it (parameters frame).
QString ParameterOpenDialogFilter(bool withAllSupported);
// Filter 1 ".par", 2 ".txt", 3 ".csv", any other ".par"; the extension is
// replaced, or appended when the name has none.
QString ParameterSaveFileNameByFilter(const QString& fileName, int filterIndex);

// Why a load failed (code of the saver); empty for 0.
QString ParameterLoadErrorText(int code);
// Why a save failed; empty for 0.
QString ParameterSaveErrorText(int code);
// "File load error" line with the code and its reason, for any failed load.
QString ParameterLoadFailedMessage(int code);
QString ParameterSaveFailedMessage(int code, int saved);
QString ParameterSavedMessage(int saved);
