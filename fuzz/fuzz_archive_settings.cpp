// Any archive settings, as the settings dialog passes them through the
// setters: date and time format, decimal, list, date and time separator (one
// line each), a sample's time and value from the first bytes. Settings that
// pass the consistency check give an archive whose header and records split
// into exactly their columns at the list separator and that recording reopens;
// settings that fail it never create a file.
#include "FuzzFiles.h"
#include "TrendFuzzCommon.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The dialog's Ok: each text through its setter, which keeps the old value
// for a text it refuses; an empty separator line leaves that separator.
void ApplyFields(TCSV_FileSettings* csv, const QStringList& fields)
{
    auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    csv->SetDateFormat(field(0));
    csv->SetTimeFormat(field(1));
    for (int i = 2; i < 6; ++i) {
        if (field(i).isEmpty())
            continue;
        const QChar c = field(i).at(0);
        if (i == 2)
            csv->SetDecimalSeparator(c);
        else if (i == 3)
            csv->SetListItemSeparator(c);
        else if (i == 4)
            csv->SetDateSeparator(c);
        else
            csv->SetTimeSeparator(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = FuzzFilePath(QStringLiteral("archive.csv"));
    QuietMessages();
    if (size < 6)
        return 0;
    // A time stamp from 1899-12-30 to 2079 and a value.
    const double day = double(data[0] | (data[1] << 8));
    const double second = double((data[2] | (data[3] << 8) | ((data[4] & 1) << 16)) % 86400);
    const TDateTime when = day + second / 86400.0;
    const double value = double(int8_t(data[5])) * 1.25;
    const QStringList fields = QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6))
                                   .split(QLatin1Char('\n'));

    QFile::remove(path);
    TTrendArchiveWorld world(path, true);
    ApplyFields(world.Csv(), fields);
    const bool consistent = world.Csv()->SeparatorsAreConsistent();
    const bool started = world.archive->StartRecording();
    if (started != consistent || (!consistent && QFile::exists(path)))
        std::abort();
    if (!started)
        return 0;
    world.Sample(when, value, -value);
    if (!world.archive->AppendLastRecord(false))
        std::abort();
    world.archive->CloseArchiveFile();

    // Header and record split into their three columns.
    const QStringList lines = QString::fromUtf8(ReadFuzzFile(path)).split(QStringLiteral("\r\n"));
    const QChar sep = world.Csv()->ListItemSeparator();
    if (lines.size() != 3 || !lines[2].isEmpty() || lines[0].count(sep) != 2 || lines[1].count(sep) != 2)
        std::abort();
    // Recording reopens its own archive (a header beyond the 1024 bytes read never matches).
    TTrendArchiveWorld reopened(path, true);
    ApplyFields(reopened.Csv(), fields);
    if (reopened.archive->StartRecording() != (lines[0].toUtf8().size() <= 1024))
        std::abort();
    return 0;
}
