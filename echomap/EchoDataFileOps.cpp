/*
 * Saves the echo storage to a file and loads it back, turning each outcome into a result code and,
 * when interactive, a message. Saving first checks that the extended data was read, then settles
 * on a usable file name, and only then writes; loading takes one name and reports how the storage
 * fared. SetFullDiagnosticMark sets the mark on the third echo map that the save checks later, so
 * it has to run before the data is read and saved.
 */
#include "echomap/EchoDataFileOps.h"

#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "echomap/EchoListMapRules.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>

namespace {
QString TrEchoDataFileOps(const char* s) { return QCoreApplication::translate("EchoDataFileOps", s); }
// Index from zero, so this is the map the messages and headers call echo map 3.
constexpr int kFullDiagnosticMap = 2;
} // namespace

bool EchoStorageHasData(const TEchoInfoStorageHolder* holder)
{
    if (!holder)
        return false;
    if (holder->EchoList()->Count() > 0)
        return true;
    // A slot may hold no map, so each pointer is tested before its samples are counted.
    for (int i = 0; i < 4; ++i)
        if (const TEchoMapItems* m = holder->EchoMapAt(i); m && m->Count() > 0)
            return true;
    return false;
}

void SetFullDiagnosticMark(TEchoInfoStorageHolder* holder, bool onlyEchoList, bool fullDiagnostic)
{
    if (!holder)
        return;
    TEchoMapItems* map3 = holder->EchoMapAt(kFullDiagnosticMap);
    if (!map3)
        return;
    // The mark is written in both directions: choosing only the echo list, or a disabled map,
    // clears a mark set earlier.
    map3->SetUplDwlChecked(!onlyEchoList && map3->Enabled() && fullDiagnostic);
}

int SaveEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     bool fullDiagnosticChecked, const TAskFileName& askName)
{
    if (!holder)
        return echofile::NoStorage;
    const TEchoMapItems* map3 = holder->EchoMapAt(kFullDiagnosticMap);
    // Refuses only when the caller wants full diagnostic and the map is marked and enabled yet
    // holds no samples. An unmarked or disabled map does not hold up the save.
    if (fullDiagnosticChecked && map3 && map3->UplDwlChecked() && map3->Enabled() && map3->Count() == 0) {
        if (interactive)
            ShowMessage(parent, mk_Warning,
                        TrEchoDataFileOps("You must read the data again to save the extended data!\r\nPlease read the data again and "
                           "press the save button again!"));
        return echofile::NotRead;
    }
    QString name = fileName;
    // Each pass tries one name. A refused target or a cancelled overwrite clears the name and
    // starts again at the file dialog; every other outcome returns.
    for (;;) {
        // The extension is applied only to a name from the dialog; a name passed in by the caller
        // is used as it stands.
        if (name.isEmpty() && askName) {
            const QString chosen = askName();
            if (!chosen.isEmpty())
                name = FileNameWithExtension(chosen, QStringLiteral("dat"));
        }
        if (name.isEmpty())
            return echofile::Cancelled;
        // Refused before the overwrite question: a read-only file, another user's, ...
        if (QString why; SaveTargetRefused(name, &why)) {
            if (interactive)
                ShowMessage(parent, mk_Warning, why);
            // Clearing the name is what makes the next pass ask again. Without a user or a dialog
            // the same name would be refused forever, so the call ends with 0.
            name.clear();
            if (!interactive || !askName)
                return 0;
            continue;
        }
        bool overwrite = false;
        if (SaveTargetExists(name)) {
            // Without a user the answer counts as No, so a silent save never replaces an existing
            // file and returns NotOverwritten.
            const TMsgButton answer = interactive
                ? AskUser(parent, mk_Warning, OverwriteQuestionText(TrEchoDataFileOps("The specified file already exists!\r\nOverwrite?"), name),
                          mb_Yes | mb_No | mb_Cancel, mb_No)
                : mb_No;
            if (answer == mb_No)
                return echofile::NotOverwritten;
            // Cancel rejects only this name, not the save: the user gets the file dialog again,
            // whereas No ends the call.
            if (answer != mb_Yes) {
                name.clear();
                if (!interactive || !askName)
                    return echofile::Cancelled;
                continue;
            }
            overwrite = true;
        }
        if (holder->SaveToFile(name, overwrite, true) >= 1) {
            if (interactive)
                ShowMessage(parent, mk_Information, TrEchoDataFileOps("Save successful!"));
            return 1;
        }
        if (interactive)
            ShowMessage(parent, mk_Error, EchoSaveFailedText(holder->LastSaveErrorText()));
        return 0;
    }
}

QString EchoLoadFailedText(const QString& reason)
{
    const QString text = TrEchoDataFileOps("Error loading file") + QStringLiteral("!\r\n") + TrEchoDataFileOps("Loading failed!");
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

QString EchoSaveFailedText(const QString& reason)
{
    const QString text = TrEchoDataFileOps("Error saving file") + QStringLiteral("!");
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

int LoadEchoDataFile(QObject* parent, TEchoInfoStorageHolder* holder, const QString& fileName, bool interactive,
                     const TAskFileName& askName)
{
    if (!holder)
        return echofile::NoStorage;
    QString name = fileName;
    if (name.isEmpty() && askName)
        name = askName();
    if (name.isEmpty())
        return echofile::Cancelled;
    const int loaded = holder->LoadOnlyValuesFromFile(name, true);
    // Tested before the returned number, so a checksum error gets its own code and message
    // whatever LoadOnlyValuesFromFile returned.
    if (holder->LastLoadedCRCIsError()) {
        if (interactive)
            ShowMessage(parent, mk_Error,
                        TrEchoDataFileOps("Error loading file") + QStringLiteral(" :") + TrEchoDataFileOps("incorrect checksum") + QStringLiteral("!")
                            + QStringLiteral("\r\n") + TrEchoDataFileOps("Loading failed!"));
        return echofile::CrcError;
    }
    if (loaded <= 0) {
        if (interactive)
            ShowMessage(parent, mk_Error, EchoLoadFailedText(holder->LastLoadErrorText()));
        return echofile::LoadFailed;
    }
    if (interactive)
        ShowMessage(parent, mk_Information, TrEchoDataFileOps("Load successful!"));
    return 1;
}
