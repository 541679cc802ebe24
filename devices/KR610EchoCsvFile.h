#pragma once
// The KR610's echo CSV file: sample index and AD value per line after a
// header line, separated by ';'. Reading is done whole before anything is
// changed; the copy with the computed distances goes to a new file that never
// replaces an existing one.
#include <QString>
#include <QStringList>
#include <cstdint>

enum class TEchoCsvLoadResult {
    ecl_Ok,
    ecl_NoFileName,
    ecl_NoEchoStorage,
    ecl_FileNotReadable,
    ecl_FileEmpty,
    // The map was loaded; the copy with distances could not be written.
    ecl_OutputNotWritten,
};

struct TEchoCsvLoadReport {
    TEchoCsvLoadResult Result = TEchoCsvLoadResult::ecl_NoFileName;
    int SampleCount = 0;
    QString OutputFileName;
    QString ErrorText;
    bool MapLoaded() const { return Result == TEchoCsvLoadResult::ecl_Ok || Result == TEchoCsvLoadResult::ecl_OutputNotWritten; }
};

namespace kr610csv {

// The whole file as lines (UTF-8, CR LF or LF). False with a text when it cannot be read.
bool ReadLines(const QString& fileName, QStringList& lines, QString& error);
// Field 0 before the first ';', field k between the k-th and the next; no ';': no fields.
QStringList SplitFields(const QString& line);
// A whole sample index or AD value: false for text, NaN, infinities and values outside [0, max].
bool TruncToRange(const QString& text, int64_t max, int64_t& value);
// "new_" + the file name + ".csv" in the same folder; when taken, "_2", "_3", ... before ".csv".
QString OutputFileNameFor(const QString& fileName, int attempt);
// Writes the lines (CR LF) to a name that does not exist yet; the chosen name comes back.
bool WriteToNewFile(const QString& fileName, const QStringList& lines, QString& writtenName, QString& error);

} // namespace kr610csv
