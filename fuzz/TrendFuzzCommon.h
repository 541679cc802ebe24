#pragma once
// What the trend archive targets share: a trend window's archive over two
// series (PV in m, Current in mA) writing CSV to a file of its own, and a
// scripted message service that forgets what it was told between inputs.
#include "core/MessageService.h"
#include "windows/TrendArchive.h"

#include <memory>

inline void QuietMessages()
{
    static TScriptedMessageService messages;
    static TMessageServiceScope scope(messages);
    messages.Asked.clear();
}

struct TTrendArchiveWorld {
    TTrendArchiveWorld(const QString& path, bool currentActive)
    {
        settings.SetFileSaveMode(sfMode_CSV);
        settings.AddMappingItem(QStringLiteral("PV"), QStringLiteral("PV"), true, QStringLiteral("Series_PV"))
            ->SetMeasureUnit(QStringLiteral("m"));
        settings.AddMappingItem(QStringLiteral("Current"), QStringLiteral("Current"), currentActive,
                                QStringLiteral("Series_Current"))
            ->SetMeasureUnit(QStringLiteral("mA"));
        samples.AddSeries();
        samples.AddSeries();
        archive = std::make_unique<TTrendArchive>(&settings, &samples);
        archive->PVSeriesName = QStringLiteral("Series_PV");
        archive->FreeSpaceSource = [](const QString&) { return qint64(1) << 30; };
        archive->SetAktFilePath(path);
    }
    TCSV_FileSettings* Csv() const { return settings.CSV_FileSettings(); }
    // One sample of both series at time t.
    void Sample(TDateTime t, double pv, double current)
    {
        samples.MarkNewSample();
        samples.AddPoint(0, t, pv);
        samples.AddPoint(1, t, current);
    }

    TArchiveSettings settings;
    TTrendSamples samples;
    std::unique_ptr<TTrendArchive> archive;
};
