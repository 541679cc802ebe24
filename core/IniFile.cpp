#include "core/IniFile.h"

#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "core/TextLines.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace {

// QString::fromUtf8 drops a leading BOM; inside names and lines it is data.
QString FromUtf8KeepingBom(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

constexpr QChar kBom(0xFEFF);

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool NeedsEscape(const QString& name, int i, bool section)
{
    const QChar c = name[i];
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("%/\\=:").contains(c))
        return true;
    if (section && (c == QLatin1Char('[') || c == QLatin1Char(']')))
        return true;
    if (i == 0 && (QStringLiteral("[;#").contains(c) || IsBlank(c) || c == kBom))
        return true;
    return i == name.size() - 1 && IsBlank(c);
}

QString Encode(const QString& name, bool section)
{
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        if (NeedsEscape(name, i, section)) {
            for (const char byte : QString(name[i]).toUtf8())
                out += QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
        } else
            out += name[i];
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte XX; a '%' without two hex digits stays as it is.
QString Decode(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const int hi = in[i] == '%' && i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
        const int lo = hi >= 0 ? HexValue(in[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return FromUtf8KeepingBom(out);
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A BOM at a line start is dropped like a blank, so text we write (which may
// start with that line) reads back the same.
QString TrimmedLine(const QString& raw)
{
    QString line = raw.trimmed();
    while (line.startsWith(kBom))
        line = line.mid(1).trimmed();
    return line;
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    if (!fileName_.isEmpty())
        Load();
}

TIniFile::~TIniFile()
{
    if (modified_ && loadOk_ && !fileName_.isEmpty() && !UpdateFile())
        qWarning() << "Settings could not be written to" << fileName_ << ":" << error_;
}

void TIniFile::Load()
{
    QByteArray bytes;
    // Never waits on a named pipe put in the settings file's place; the
    // refusal names the file and why (its limit, for one too large).
    switch (ReadFileWhole(fileName_, kMaxFileBytes, bytes, &error_)) {
    case TFileReadRefusal::None: SetText(bytes); return;
    case TFileReadRefusal::Missing: error_.clear(); return;
    default: loadOk_ = false; return;
    }
}

bool TIniFile::SetText(const QByteArray& text)
{
    prelude_.clear();
    sections_.clear();
    modified_ = false;
    const TTextLines lines(text, { kMaxLineBytes, false, true });
    loadOk_ = lines.Ok();
    error_ = lines.RefusalText(fileName_);
    // The names read so far, folded as the case-insensitive compare folds them:
    // a duplicate is found at once, so a file of many sections reads in linear time.
    QHash<QString, qsizetype> sectionAt;
    QSet<std::pair<qsizetype, QString>> keysSeen; // (section, key)
    qsizetype current = -1;
    for (const TTextLines::TLine& raw : lines) {
        const QString line = TrimmedLine(FromUtf8KeepingBom(raw.Bytes));
        if (line.isEmpty())
            continue;
        const int close = line.indexOf(QLatin1Char(']'));
        if (line.startsWith(QLatin1Char('[')) && close > 0) {
            const QString name = Decode(line.mid(1, close - 1).trimmed());
            const auto seen = sectionAt.constFind(name.toCaseFolded());
            if (seen != sectionAt.cend()) {
                current = *seen;
            } else {
                current = sections_.size();
                sectionAt.insert(name.toCaseFolded(), current);
                sections_.append(Section{name, {}});
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        const QString key = eq > 0 && !comment ? Decode(line.left(eq).trimmed()) : QString();
        if (current < 0)
            prelude_ << line;
        else if (key.isEmpty())
            sections_[current].entries.append(Entry{line, QString(), true});
        else if (auto seen = std::pair(current, key.toCaseFolded()); !keysSeen.contains(seen)) {
            keysSeen.insert(std::move(seen));
            sections_[current].entries.append(Entry{key, line.mid(eq + 1).trimmed(), false});
        }
    }
    return loadOk_;
}

QByteArray TIniFile::Text() const
{
    QString out;
    for (const QString& line : prelude_)
        out += line + QLatin1Char('\n');
    for (const Section& s : sections_) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + Encode(s.name, true) + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += (e.line ? e.key : Encode(e.key, false) + QLatin1Char('=') + e.value) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const
{
    for (const Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

const TIniFile::Entry* TIniFile::FindEntry(const Section& s, const QString& key)
{
    for (const Entry& e : s.entries)
        if (!e.line && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Section* s = FindSection(section);
    const Entry* e = s ? FindEntry(*s, ident) : nullptr;
    return e ? e->value : defaultValue;
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    if (section.trimmed().isEmpty() || ident.isEmpty() || HasLineBreak(value)) {
        qWarning() << "Refused INI entry" << section << ident << "(empty name or line break)";
        return false;
    }
    // A line the file could not be read back with is never written.
    const qsizetype lineBytes = std::max(Encode(section, true).toUtf8().size() + 2,
                                         Encode(ident, false).toUtf8().size() + 1 + value.trimmed().toUtf8().size());
    if (lineBytes > kMaxLineBytes) {
        qWarning() << "Refused INI entry" << section << ident << "(longer than a settings line may be)";
        return false;
    }
    Section* s = FindSection(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    // Stored trimmed, so it reads back the same before and after a save.
    const QString v = value.trimmed();
    Entry* e = const_cast<Entry*>(FindEntry(*s, ident));
    if (!e) {
        s->entries.append(Entry{ident, v, false});
        modified_ = true;
    } else if (e->value != v) {
        e->value = v;
        modified_ = true;
    }
    return true;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int v = 0;
    return TryTextToInt(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

bool TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    const QString text = ReadString(section, ident, QString());
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    int v = 0;
    return TryTextToInt(text, v) ? v != 0 : defaultValue;
}

bool TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    double v = 0;
    return TryTextToFloat(ReadString(section, ident, QString()), v) ? v : defaultValue;
}

bool TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    return WriteString(section, ident, FloatToStr(value));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (!e.line)
                keys << e.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (!e.line)
                lines << e.key + QLatin1Char('=') + e.value;
    return lines;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = FindSection(section);
    return s && FindEntry(*s, ident);
}

void TIniFile::EraseSection(const QString& section)
{
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        if (sections_[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.removeAt(i);
            modified_ = true;
            return;
        }
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const auto removed = s->entries.removeIf([&](const Entry& e) {
        return !e.line && e.key.compare(ident, Qt::CaseInsensitive) == 0;
    });
    modified_ = modified_ || removed > 0;
}

bool TIniFile::UpdateFile()
{
    // Settings may hold PINs and digests: only the owner reads them.
    if (!SaveFileSafely(fileName_, Text(), &error_, TSafeSaveAccess::OwnerOnly))
        return false;
    modified_ = false;
    return true;
}
