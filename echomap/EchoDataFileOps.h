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

// Result codes of the echo files' save and load (1 done, 0 the write or read
// failed), shared by the echo page, the echo windows and the offline viewer.
namespace echofile {
constexpr int Cancelled = -1;      // no file name (dialog cancelled); threshold settings files: also no storage
constexpr int NotRead = -2;        // save: the data to save was not read
constexpr int CrcError = -2;       // load: incorrect checksum
constexpr int NotOverwritten = -3; // save: the file exists and was kept
constexpr int LoadFailed = -3;     // load: any other failure
constexpr int NoStorage = -1003;   // no echo storage
} // namespace echofile

// 1 saved, 0 the write failed, else Cancelled, NotRead (full diagnostic wanted
// but echo map 3 was not read), NotOverwritten or NoStorage.
int SaveEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     bool fullDiagnosticChecked, const TAskFileName& askName);
// 1 loaded, else Cancelled, CrcError, LoadFailed or NoStorage.
int LoadEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     const TAskFileName& askName);
// The message of a failed save: the storage's LastSaveErrorText says which
// file and why.
QString EchoSaveFailedText(const QString& reason);
// The message of a failed load: the storage's LastLoadErrorText says which file and why.
QString EchoLoadFailedText(const QString& reason);
// Echo list rows or echo-map samples to save.
bool EchoStorageHasData(const TEchoInfoStorageHolder* holder);
// Echo map 3's read-and-save mark follows full diagnostic ("Only Echo list" off, map enabled).
void SetFullDiagnosticMark(TEchoInfoStorageHolder* holder, bool onlyEchoList, bool fullDiagnostic);
