#pragma once
// Saving the echo storage to an echo-map data file (".dat") and loading it
// back, with the result codes and messages the echo page and the echo
// windows share. The file dialog is the caller's: `askName` runs it and
// returns the chosen name, empty when cancelled.
#include <QString>

#include <functional>

class QObject;
class TEchoInfoStorageHolder;

using TAskFileName = std::function<QString()>;

// 1 saved, 0 the write failed, -1 cancelled, -2 full diagnostic wanted but echo
// map 3 was not read, -3 the file exists and was not overwritten, -1003 no holder.
int SaveEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     bool fullDiagnosticChecked, const TAskFileName& askName);
// 1 loaded, -1 no file chosen, -2 checksum error, -3 load failed, -1003 no holder.
int LoadEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     const TAskFileName& askName);
// Echo list rows or echo-map samples to save.
bool EchoStorageHasData(const TEchoInfoStorageHolder* holder);
// Echo map 3's read-and-save mark follows full diagnostic ("Only Echo list" off, map enabled).
void SetFullDiagnosticMark(TEchoInfoStorageHolder* holder, bool onlyEchoList, bool fullDiagnostic);
