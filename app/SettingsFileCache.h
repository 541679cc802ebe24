#pragma once
// The settings file, read once and kept for the run. Every reader at start
// (single instance, service-level login, the main form and its panels) and
// the save at Exit share one parsed copy; the file is read again only when it
// is no longer the one read or written last (another window, another copy of
// the program or an editor replaced or changed it), so a save never drops
// what someone else wrote in between.
#include "core/SafeFileSave.h"

#include <QString>

#include <memory>

class TIniFile;

class TSettingsFileCache {
public:
    TSettingsFileCache();
    ~TSettingsFileCache();
    TSettingsFileCache(const TSettingsFileCache&) = delete;
    TSettingsFileCache& operator=(const TSettingsFileCache&) = delete;

    // The file's content (empty for a missing file; LoadOk false for one
    // that could not be read).
    const TIniFile& Read(const QString& fileName);
    // The same content, to change and then Save.
    TIniFile& ForUpdate(const QString& fileName);
    // Writes the changed content. False with the reason when that fails; the
    // changes are then dropped, and the next ask reads the file as it is.
    bool Save(QString* why, TSafeSaveAccess access = TSafeSaveAccess::NewOwnerOnly);
    // What a new start finds: nothing kept.
    void Forget() { Drop(); }
    // How many times a file was read and parsed.
    int Reads() const { return FReads; }

private:
    struct TStamp {
        bool Exists = false;
        quint64 Device = 0, Inode = 0;
        qint64 Size = 0, ModifiedNs = 0, ChangedNs = 0;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& fileName);
    void Drop();

    QString FFileName;
    std::unique_ptr<TIniFile> FIni;
    TStamp FStamp;
    int FReads = 0;
};

// The program's one copy of its settings file.
TSettingsFileCache& KeptSettingsFile();
