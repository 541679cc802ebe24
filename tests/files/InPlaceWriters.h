#pragma once
// The files written in place rather than replaced: the log's append file
// (overwritten or continued), the trend archive and the bare in-place open
// they go through. Each opens a name and says why when it does not; existing
// is what such a file may hold before.
#include "comm/ComLog.h"
#include "core/InPlaceFile.h"
#include "windows/TrendArchive.h"

#include <QFile>
#include <functional>
#include <vector>

namespace inplacetest {

struct TInPlaceWriters {
    struct TWriter {
        const char* name;
        QByteArray existing;
        std::function<bool(const QString& path, QString& why)> open;
    };
    TInPlaceWriters()
    {
        log.Add_Log(QStringLiteral("SYS"), QStringLiteral("our row"), LogClass_AutoByClassName);
        settings.SetFileSaveMode(sfMode_CSV);
        settings.SetIncludeDateFieldHeader(false);
    }
    std::vector<TWriter> All()
    {
        const QByteArray logFile = "System Time\tClass\tMessage\r\ntheir secret\r\n";
        return {
            { "log append file, overwritten", logFile,
              [this](const QString& p, QString& why) { return Closed(log.OpenAutoAppendFile(p, true, &why)); } },
            { "log append file, continued", logFile,
              [this](const QString& p, QString& why) { return Closed(log.OpenAutoAppendFile(p, false, &why)); } },
            { "trend archive", QByteArray(),
              [this](const QString& p, QString& why) {
                  TTrendArchive archive(&settings, &samples);
                  archive.SetAktFilePath(p);
                  const int opened = archive.OpenArchiveFile();
                  why = TTrendArchive::GetArchiveErrorText(opened);
                  return opened == arc_Ok;
              } },
            { "in-place open", QByteArray(),
              [](const QString& p, QString& why) {
                  QFile f;
                  return OpenInPlace(f, p, QIODevice::ReadWrite, &why) == TInPlaceOpen::Opened;
              } },
        };
    }
    bool Closed(bool opened)
    {
        log.CloseAutoAppendFile();
        return opened;
    }
    TComLog log;
    TArchiveSettings settings;
    TTrendSamples samples;
};

} // namespace inplacetest
