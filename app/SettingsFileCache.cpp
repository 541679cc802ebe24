/*
 * Holds one parsed settings file together with a stamp of the file on disk. Each ForUpdate or Read
 * compares that stamp with the present one and parses again on a difference, which discards
 * unsaved changes and ends references handed out earlier. Save writes the copy and renews the
 * stamp, so the program's own write causes no second read.
 */
#include "app/SettingsFileCache.h"

#include "core/IniFile.h"

#include <QFile>

#include <sys/stat.h>

TSettingsFileCache::TSettingsFileCache() = default;

TSettingsFileCache::~TSettingsFileCache()
{
    Drop();
}

TSettingsFileCache::TStamp TSettingsFileCache::StampOf(const QString& fileName)
{
    TStamp s;
    struct stat st {};
    // A file that stat cannot reach gets the default stamp; two such stamps are equal, so a
    // missing file is not parsed anew on each ask.
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return s;
    s.Exists = true;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    s.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

void TSettingsFileCache::Drop()
{
    // Changes that were never saved are not written by the way out.
    if (FIni && FIni->Modified())
        FIni->SetText(QByteArray());
    FIni.reset();
}

TIniFile& TSettingsFileCache::ForUpdate(const QString& fileName)
{
    // Taken before the read: a change during the read shows at the next ask.
    const TStamp now = StampOf(fileName);
    if (!FIni || fileName != FFileName || now != FStamp || !FIni->LoadOk()) {
        Drop();
        FFileName = fileName;
        FStamp = now;
        FIni = std::make_unique<TIniFile>(fileName);
        if (!fileName.isEmpty() && now.Exists)
            ++FReads;
    }
    return *FIni;
}

const TIniFile& TSettingsFileCache::Read(const QString& fileName)
{
    return ForUpdate(fileName);
}

bool TSettingsFileCache::Save(QString* why, TSafeSaveAccess access)
{
    if (!FIni || FFileName.isEmpty())
        return false;
    if (!FIni->UpdateFile(access)) {
        // Copied out first, since Drop destroys the object holding the text.
        if (why)
            *why = FIni->ErrorString();
        Drop();
        return false;
    }
    // What we wrote is what we hold.
    FStamp = StampOf(FFileName);
    return true;
}

TSettingsFileCache& KeptSettingsFile()
{
    static TSettingsFileCache cache;
    return cache;
}
