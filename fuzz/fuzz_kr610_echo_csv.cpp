// Any bytes as the KR610's echo CSV file, through the engine's own load: the
// map holds exactly the samples the report counts (at least one), each a whole
// AD value, and the copy with distances gets the header and every numbered
// line, nothing else.
#include "FuzzFiles.h"

#include "devices/HARTZorKR610.h"
#include "devices/KR610EchoCsvFile.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static THART_ZorKR610 engine;
    static const QString path = FuzzFilePath(QStringLiteral("echo.csv"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!WriteFuzzFile(path, bytes))
        return 0;
    TEchoMapItems* map = engine.EchoInfoStorageHolder()->LFEchoMap();
    const int before = map->Count();
    const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(path, 20, 0.01, 0.5);
    if (!r.MapLoaded()) {
        if (map->Count() != before)
            std::abort();
        return 0;
    }
    // A load never leaves an empty echo.
    if (map->Count() != r.SampleCount || r.SampleCount == 0)
        std::abort();
    // The copy: the header and one line per line that starts with a sample index.
    QStringList lines, copied;
    QString error;
    if (!kr610csv::ReadLines(path, lines, error))
        std::abort();
    int numbered = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = kr610csv::SplitFields(lines[i]);
        int64_t index = 0;
        numbered += !fields.isEmpty() && kr610csv::TruncToRange(fields[0], INT32_MAX, index) ? 1 : 0;
    }
    if (r.Result == TEchoCsvLoadResult::ecl_Ok) {
        if (!kr610csv::ReadLines(r.OutputFileName, copied, error) || copied.size() != 1 + numbered)
            std::abort();
        QFile::remove(r.OutputFileName);
    }
    if (r.SampleCount > numbered)
        std::abort();
    return 0;
}
