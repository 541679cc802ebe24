#pragma once
// What the parameter windows tell the user about parameter files: dialog
// filters, the name a save writes, and a clear message for every result code.
#include <QString>

// The filters offer the forms of TParameterSaveAndLoader::Forms() in its order.
QString ParameterSaveDialogFilter();
// With "All supported file" (editor) or without it (parameters frame).
QString ParameterOpenDialogFilter(bool withAllSupported);
// The name with the extension of the chosen (1-based) filter's form, any other
// index the own form's; the extension is replaced, or appended when the name has none.
QString ParameterSaveFileNameByFilter(const QString& fileName, int filterIndex);
// The own form's extension, without the dot.
QString ParameterFileExtension();

// Why a load failed (code of the saver); empty for 0.
QString ParameterLoadErrorText(int code);
// Why a save failed; empty for 0.
QString ParameterSaveErrorText(int code);
// "File load error" line with the code and its reason, for any failed load;
// the detail (the file, the line and why) follows on a line of its own.
QString ParameterLoadFailedMessage(int code, const QString& detail = QString());
// detail: the saver's LastSaveErrorText (the file and the system's reason).
QString ParameterSaveFailedMessage(int code, int saved, const QString& detail = QString());
QString ParameterSavedMessage(int saved);
