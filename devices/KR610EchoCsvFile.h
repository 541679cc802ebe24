#pragma once
// The KR610's echo CSV file: sample index and AD value per line after a
// header line, separated by ';'. Reading is done whole before anything is
// changed; the copy with the computed distances goes to a new file that never
// replaces an existing one.
#include "core/TextLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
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
    // Larger than any echo could be (kr610csv::kMaxFileBytes or
    // kMaxSampleLines): nothing changed.
    ecl_FileTooLarge,
    // A line longer than any echo line, or the file cut off in the middle of
    // a line (kr610csv::kLineRules): nothing changed.
    ecl_FileDamaged,
    // No line after the first gives a sample (an index and an AD value): nothing changed.
    ecl_NoSample,
};

struct TEchoCsvLoadReport {
    TEchoCsvLoadResult Result = TEchoCsvLoadResult::ecl_NoFileName;
    int SampleCount = 0;
    QString OutputFileName;
    QString ErrorText;
    bool MapLoaded() const { return Result == TEchoCsvLoadResult::ecl_Ok || Result == TEchoCsvLoadResult::ecl_OutputNotWritten; }
};

namespace kr610csv {

// The largest file read, as the other file readers allow.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
// A device's echo map counts its samples in 16 bits: a file with more sample
// lines is no echo of ours, and each would cost a map sample's memory.
constexpr int kMaxSampleLines = 65535;
QString TooManySamplesText();
// An echo line is an index, an AD value and perhaps a few more fields: a far
// longer line is no echo line. A last line without its line end (as an editor
// may leave it) is taken when it holds both numbers, else it was cut off.
inline constexpr TTextLineRules kLineRules { 4096, false, false };
QString NoSampleText(const QString& fileName);
QString EmptyFileText(const QString& fileName);

// The whole file. False with a text when it cannot be read; tooLarge is set
// when it holds more than kMaxFileBytes.
bool ReadFile(const QString& fileName, QByteArray& data, QString& error, bool* tooLarge = nullptr);
// The lines of a file read through ReadFile and TTextLines; a copy with
// distances is read too (its lines are longer by the distance field).
bool ReadLines(const QString& fileName, QStringList& lines, QString& error);
// Field 0 before the first ';', field k between the k-th and the next; no ';': no fields.
QStringList SplitFields(const QString& line);
// Fields 0 and 1 of a line as SplitFields gives them (field 1 empty when the
// line has one ';'); false without a ';'.
bool FirstTwoFields(QByteArrayView line, QByteArrayView& field0, QByteArrayView& field1);
// A whole sample index or AD value: false for text, NaN, infinities and values outside [0, max].
bool TruncToRange(const QString& text, int64_t max, int64_t& value);
// "new_" + the file name + ".csv" in the same folder; when taken, "_2", "_3", ... before ".csv".
QString OutputFileNameFor(const QString& fileName, int attempt);

// The copy with distances, written line by line to a name that did not exist.
class TNewFileWriter {
public:
    // Creates the first free output name for fileName; false with a text.
    bool Create(const QString& fileName, QString& error);
    // Adds the line and CR LF.
    void WriteLine(QByteArrayView line);
    // Written, synced and closed: true with the name written; else the file is
    // removed and error names it and the system's reason.
    bool Finish(QString& writtenName, QString& error);

private:
    QFile FFile;
    QByteArray FBytes;
};

} // namespace kr610csv
