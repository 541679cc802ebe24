/*
 * Holds settings of sections, keys and values in memory and writes them back along with comments
 * and other lines it cannot interpret. SetText cuts a text into lines and collects names and
 * values in text_; records refer to them by position, each section chains its entries by number in
 * file order, and two hash tables lead from a name to its record. Writes append text and records,
 * while erasing only marks a record, so numbers stay valid until Clear. Sizes are counted along
 * the way for Writable, and WriteText applies the limits before UpdateFile replaces the file.
 */
#include "core/IniFile.h"

#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "core/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <array>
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

// The ASCII characters a name never holds as they are, wherever they stand.
constexpr std::array<bool, 0x80> EscapedEverywhere(bool section)
{
    // A name has to survive being cut out of its line again: '=' would end a key early, a control
    // character could break the line, and a literal "%20" would be taken for an escape.
    std::array<bool, 0x80> escaped {};
    for (int c = 0; c < 0x20; ++c)
        escaped[c] = true;
    escaped[0x7F] = true;
    for (const char c : { '%', '/', '\\', '=', ':' })
        escaped[uchar(c)] = true;
    // The first ']' closes a header, so a section "a]b" would come back as "a"; in a key, brackets
    // past the first character do no harm, and "a[1]" is written plainly.
    if (section)
        escaped['['] = escaped[']'] = true;
    return escaped;
}
constexpr std::array<bool, 0x80> kEscapedInKey = EscapedEverywhere(false);
constexpr std::array<bool, 0x80> kEscapedInSection = EscapedEverywhere(true);

bool NeedsEscape(QStringView name, int i, bool section)
{
    const char16_t c = name[i].unicode();
    if (c < 0x80 && (section ? kEscapedInSection : kEscapedInKey)[c])
        return true;
    // At the start of a key '[' would make the line a header, and ';' or '#' a comment; a blank or
    // a BOM there would be trimmed away on reading.
    if (i == 0 && (c == '[' || c == ';' || c == '#' || IsBlank(name[i]) || name[i] == kBom))
        return true;
    // A blank before '=' or ']' is trimmed on reading, so a final one is escaped: "a " becomes
    // "a%20", while "a b" stays as it is.
    return i == name.size() - 1 && IsBlank(name[i]);
}

// The bytes the writer's UTF-8 takes for a text (a lone surrogate becomes the
// replacement character).
qsizetype Utf8Bytes(QStringView text)
{
    // Has to agree with the encoder in WriteText, because the size count rests on it. "é€" gives 2
    // + 3 = 5; a surrogate pair is one character of 4 bytes and uses up both units.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// What escaping adds to a name: each byte escaped is written as three ("%2F").
qsizetype EscapeBytes(QStringView name, bool section)
{
    if (name.isEmpty())
        return 0;
    // Counts only the surplus over Utf8Bytes, two for each escaped byte: '/' grows from 1 byte to
    // 3 and adds 2, a leading BOM grows from 3 to 9 and adds 6.
    const auto escaped = [&](qsizetype i) {
        return NeedsEscape(name, int(i), section) ? 2 * (name[i].unicode() < 0x80 ? 1 : Utf8Bytes(name.mid(i, 1))) : 0;
    };
    // The first and the last character have rules of their own.
    qsizetype bytes = escaped(0) + (name.size() > 1 ? escaped(name.size() - 1) : 0);
    const std::array<bool, 0x80>& everywhere = section ? kEscapedInSection : kEscapedInKey;
    // Both ends are left out here, as they are counted above and would otherwise count twice.
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        bytes += c < 0x80 && everywhere[c] ? 2 : 0;
    }
    return bytes;
}

// The bytes a name takes as the writer writes it.
qsizetype NameBytes(QStringView name, bool section)
{
    return Utf8Bytes(name) + EscapeBytes(name, section);
}

bool IsPlainName(QStringView name, bool section)
{
    for (int i = 0; i < name.size(); ++i)
        if (NeedsEscape(name, i, section))
            return false;
    return true;
}

// Undone by Decode. "a/b" becomes "a%2Fb" and a leading BOM "%EF%BB%BF", one escape for each UTF-8
// byte. The length must match NameBytes, on which the line limit in WriteString and the size count
// rest.
QString Encode(QStringView name, bool section)
{
    if (IsPlainName(name, section))
        return name.toString();
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(3 * name.size());
    const auto escaped = [&out](uchar byte) {
        out += QLatin1Char('%');
        out += QLatin1Char(kHex[byte >> 4]);
        out += QLatin1Char(kHex[byte & 15]);
    };
    for (int i = 0; i < name.size(); ++i) {
        if (!NeedsEscape(name, i, section))
            out += name[i];
        else if (name[i].unicode() < 0x80)
            escaped(uchar(name[i].unicode()));
        else
            for (const char byte : name.mid(i, 1).toUtf8())
                escaped(uchar(byte));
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
// Text without '%' comes back as it is; decoded text is kept in buffer.
QStringView Decode(QStringView text, QString& buffer)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both digits must be there: "50%", a final "%2" and "%zz" are copied as they stand.
        const int hi = in[i] == '%' && i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
        const int lo = hi >= 0 ? HexValue(in[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    // Turned into text only once all bytes are together, since one character may be spread over
    // several escapes: "%C3%A9" is a single é. A buffer that is still null tells SetText that
    // nothing was decoded.
    buffer = FromUtf8KeepingBom(out);
    return buffer;
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A BOM at a line start is dropped like a blank, so text we write (which may
// start with that line) reads back the same.
QStringView TrimmedLine(QStringView raw)
{
    // Trimmed again after each BOM, so any mix of blanks and BOMs at the start goes completely.
    QStringView line = raw.trimmed();
    while (line.startsWith(kBom))
        line = line.mid(1).trimmed();
    return line;
}

// A hash that names equal without regard to case (as QString::compare with
// Qt::CaseInsensitive finds them: code point by code point, case-folded) share.
size_t FoldedHash(QStringView name, size_t seed = 0)
{
    // Must agree with SameName: two names it finds equal have to get the same hash, or a lookup
    // would miss the record.
    size_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            // ASCII folds only its capitals, as toCaseFolded does.
            c += c >= 'A' && c <= 'Z' ? 'a' - 'A' : 0;
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ull;
    }
    // Every bit of the result from every bit of h (the table takes its low bits).
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first line that is a section header: '[' and a ']' after it, once trimmed.
bool LooksLikeSection(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // Asks for at least one character between the brackets. SetText uses the answer only to
    // reserve room, so a difference from its own test, as for "[]", costs no more than a table
    // that has to grow.
    return i < line.size() && line[i] == '[' && line.indexOf(']', i + 1) > i + 1;
}

QString TrIniFile(const char* s)
{
    return QCoreApplication::translate("IniFile", s);
}

// A fragment without capital or full stop, because UpdateFile sets it into its own sentence after
// "was not saved:". The same goes for TooLargeWhy.
QString LineTooLongWhy(qsizetype maxLineBytes)
{
    return TrIniFile("a line of it would be longer than %1, more than a settings file may hold")
        .arg(ByteLimitText(maxLineBytes));
}

QString TooLargeWhy(qint64 maxBytes)
{
    return TrIniFile("it would be larger than %1, more than a settings file may hold").arg(ByteLimitText(maxBytes));
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    if (!fileName_.isEmpty())
        Load();
}

TIniFile::~TIniFile()
{
    // Saves changes that no UpdateFile call has written yet. A file whose loading failed is left
    // alone, since writing would replace contents that were not read. A failure can only be logged
    // here.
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
    // A missing file is no error: the settings start out empty and no message is kept.
    case TFileReadRefusal::Missing: error_.clear(); return;
    default: loadOk_ = false; return;
    }
}

// Text, records and tables have to go together: the records hold positions in text_ and the cells
// hold record numbers, so one kept without the other would point at nothing.
void TIniFile::Clear()
{
    writtenBytes_ = 0;
    longestLine_ = 0;
    text_.clear();
    prelude_ = Section{};
    sections_.clear();
    entries_.clear();
    sectionIndex_ = Index{};
    entryIndex_ = Index{};
}

// Sets at to the start of the new piece, or leaves it alone on failure. A replaced or erased text
// stays behind unused until Clear. Appending may move the buffer, so a view into text_ must not be
// kept across this call.
bool TIniFile::AddText(QStringView piece, quint32& at)
{
    // The records count in 32 bits; no settings file comes near.
    if (text_.size() + piece.size() >= qsizetype(kNone))
        return false;
    at = quint32(text_.size());
    text_.append(piece);
    return true;
}

void TIniFile::Index::Reset(qsizetype items)
{
    // A power of two, because probing masks with the size less one, and at least twice the items
    // plus one, so that free cells remain to end a search: 10 items need 22 cells and get 32.
    qsizetype size = 16;
    while (size < 2 * (items + 1))
        size *= 2;
    cells.assign(size_t(size), 0);
    tags.assign(size_t(size), 0);
    used = 0;
}

void TIniFile::Index::Insert(size_t hash, quint32 number)
{
    size_t i = hash & (cells.size() - 1);
    // Takes the next free cell, wrapping round at the end. With no free cell this would not end,
    // which is why IndexSection and IndexEntry ask Full first.
    while (cells[i] != 0)
        i = (i + 1) & (cells.size() - 1);
    // 0 marks a free cell, so record 0 is stored as 1.
    cells[i] = number + 1;
    // The top byte is used because the low bits already chose the cell; a differing tag spares
    // Find the comparison of names.
    tags[i] = quint8(hash >> 56);
    ++used;
}

// Walks from the cell of the hash to the first free one. That is enough because no cell is emptied
// between rebuilds; a gap would hide the records behind it. match gets a record number and decides
// whether it is the one wanted.
template <class Match>
quint32 TIniFile::Index::Find(size_t hash, Match match) const
{
    if (cells.empty())
        return kNone;
    const quint8 tag = quint8(hash >> 56);
    for (size_t i = hash & (cells.size() - 1); cells[i] != 0; i = (i + 1) & (cells.size() - 1))
        if (tags[i] == tag && match(cells[i] - 1))
            return cells[i] - 1;
    return kNone;
}

// Rebuilding drops the erased records that pile up in a table. Raw lines, which have no value,
// stay out as well, since no lookup may find them.
void TIniFile::Reindex(Index& index, qsizetype items, bool sections)
{
    index.Reset(items);
    if (sections) {
        for (quint32 n = 0; n < quint32(sections_.size()); ++n)
            if (sections_[n].nameAt != kNone)
                index.Insert(SectionHash(NameOf(sections_[n])), n);
    } else {
        for (quint32 n = 0; n < quint32(entries_.size()); ++n)
            if (const Entry& e = entries_[n]; e.keyAt != kNone && e.valueAt != kNone && e.section != kNone)
                index.Insert(EntryHash(e.section, KeyOf(e)), n);
    }
}

size_t TIniFile::SectionHash(QStringView name)
{
    return FoldedHash(name);
}

// The section number goes into the hash, so that a key repeated in many sections does not crowd
// into one run of cells.
size_t TIniFile::EntryHash(quint32 section, QStringView key)
{
    return FoldedHash(key, section + 1);
}

void TIniFile::IndexSection(quint32 number, size_t hash)
{
    if (sectionIndex_.Full())
        Reindex(sectionIndex_, qsizetype(sections_.size()), true); // the new table holds it
    else
        sectionIndex_.Insert(hash, number);
}

// The record must be in entries_ already: when the table is full, the rebuild picks it up from
// there and hash is not used.
void TIniFile::IndexEntry(quint32 number, size_t hash)
{
    if (entryIndex_.Full())
        Reindex(entryIndex_, qsizetype(entries_.size()), false);
    else
        entryIndex_.Insert(hash, number);
}

quint32 TIniFile::FindSection(QStringView name, size_t hash) const
{
    // Erased sections stay in the table until it is rebuilt; they match nothing.
    return sectionIndex_.Find(hash, [&](quint32 n) {
        return sections_[n].nameAt != kNone && SameName(NameOf(sections_[n]), name);
    });
}

quint32 TIniFile::FindEntry(quint32 section, QStringView key) const
{
    return section == kNone ? kNone : FindEntry(section, key, EntryHash(section, key));
}

quint32 TIniFile::FindEntry(quint32 section, QStringView key, size_t hash) const
{
    if (section == kNone)
        return kNone;
    // Different keys may share a hash, so section and name are compared too. An erased entry has
    // lost its keyAt and is passed over.
    return entryIndex_.Find(hash, [&](quint32 n) {
        const Entry& e = entries_[n];
        return e.keyAt != kNone && e.section == section && SameName(KeyOf(e), key);
    });
}

// Returns the number by which entries refer to their section, or kNone when there is no room.
// Because entries keep that number, sections_ only grows until Clear and an erased section keeps
// its place.
quint32 TIniFile::AddSection(QStringView name, size_t hash)
{
    Section s;
    s.nameSize = quint32(name.size());
    if (sections_.size() >= size_t(kNone - 1) || !AddText(name, s.nameAt))
        return kNone;
    sections_.push_back(s);
    const quint32 number = quint32(sections_.size() - 1);
    IndexSection(number, hash);
    return number;
}

// Leaves out the line end, unlike EntryBytes, which includes it: "[A]" gives 3, "x=1" gives 3 + 1
// = 4.
qsizetype TIniFile::SectionLineBytes(const Section& s) const
{
    return 2 + NameBytes(NameOf(s), true);
}

qsizetype TIniFile::EntryBytes(const Entry& e) const
{
    // A raw line is written without escaping, so it is measured without it.
    if (e.valueAt == kNone)
        return Utf8Bytes(KeyOf(e)) + 1;
    return NameBytes(KeyOf(e), false) + 1 + Utf8Bytes(ValueOf(e)) + 1;
}

// bytes may be negative when a value gets shorter. longestLine_ does not shrink when a long line
// goes: it tells Writable when a full check is needed, not how long the lines are now.
void TIniFile::CountWritten(qint64 bytes, qsizetype line)
{
    writtenBytes_ += bytes;
    longestLine_ = std::max(longestLine_, line);
}

// Chains the entry behind the last one of owner, which keeps the file's order. With line set, key
// holds a whole raw line, valueAt stays unset and nothing is indexed. owner may refer into
// sections_, so no section may be added in here.
bool TIniFile::AddEntry(Section& owner, quint32 section, QStringView key, QStringView value, bool line, size_t hash)
{
    Entry e;
    e.section = section;
    e.keySize = quint32(key.size());
    e.valueSize = line ? 0 : quint32(value.size());
    if (entries_.size() >= size_t(kNone - 1) || !AddText(key, e.keyAt) || (!line && !AddText(value, e.valueAt)))
        return false;
    const quint32 number = quint32(entries_.size());
    entries_.push_back(e);
    if (owner.last == kNone)
        owner.first = number;
    else
        entries_[owner.last].next = number;
    owner.last = number;
    if (!line && section != kNone)
        IndexEntry(number, hash);
    return true;
}

template <class Visit>
void TIniFile::ForEachEntry(const Section& s, Visit visit) const
{
    // Erased entries stay linked, as the chain to the later ones runs through them; they are only
    // skipped.
    for (quint32 n = s.first; n != kNone; n = entries_[n].next)
        if (entries_[n].keyAt != kNone)
            visit(entries_[n]);
}

bool TIniFile::SetText(const QByteArray& text)
{
    Clear();
    // Taking in a text is no change: the destructor writes only what is altered afterwards.
    modified_ = false;
    const TTextLines lines(text, { kMaxLineBytes, false, true });
    loadOk_ = lines.Ok();
    error_ = lines.RefusalText(fileName_);
    // Room for every record at once: no copy of a large table while it grows.
    qsizetype sectionLines = 0;
    qsizetype otherLines = 0;
    for (const TTextLines::TLine& raw : lines)
        (LooksLikeSection(raw.Bytes) ? sectionLines : otherLines)++;
    sections_.reserve(size_t(sectionLines));
    entries_.reserve(size_t(otherLines));
    text_.reserve(text.size());
    sectionIndex_.Reset(sectionLines);
    entryIndex_.Reset(otherLines);
    const bool utf8 = lines.Utf8();
    quint32 current = kNone;
    bool blank = false; // since the last line that was not blank
    QString decoded; // each line in turn, in one buffer
    for (const TTextLines::TLine& raw : lines) {
        // Views of the one decoded line: no string per line, name or value.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        decoded.resize(decoder.requiredSpace(raw.Bytes.size()));
        decoded.resize(decoder.appendToBuffer(decoded.data(), raw.Bytes) - decoded.constData());
        const QStringView line = TrimmedLine(decoded);
        QString buffer;
        // What a piece of the line takes when written: a line of ASCII alone,
        // a byte a character; a name decoded from escapes is measured.
        const bool ascii = utf8 && decoded.size() == raw.Bytes.size();
        // Equal counts prove ASCII, since a longer UTF-8 sequence gives fewer units than it has
        // bytes: 2 or 3 bytes give one unit, 4 give two.
        const auto bytes = [&](QStringView piece) { return ascii ? piece.size() : Utf8Bytes(piece); };
        const auto nameBytes = [&](QStringView name, bool section) {
            return (buffer.isNull() ? bytes(name) : Utf8Bytes(name)) + EscapeBytes(name, section);
        };
        if (line.isEmpty()) {
            // All that is kept of blank lines is whether one stood before a new section's header.
            // Several shrink to one, and those before other lines are not written again.
            blank = true;
            continue;
        }
        const bool blankBefore = std::exchange(blank, false);
        // The first ']' ends the name, and what follows it is ignored. The name is trimmed before
        // it is decoded, so an escaped blank at its edge survives: "[a%20 ]" names "a ".
        const int close = line.indexOf(QLatin1Char(']'));
        if (line.startsWith(QLatin1Char('[')) && close > 0) {
            // A later section of the same name merges into the first one.
            const QStringView name = Decode(line.mid(1, close - 1).trimmed(), buffer);
            const size_t hash = SectionHash(name);
            current = FindSection(name, hash);
            if (current == kNone && (current = AddSection(name, hash)) != kNone) {
                sections_[current].blankBefore = blankBefore;
                const qsizetype header = 2 + nameBytes(name, true);
                // "[A]" after a blank line counts 1 + 3 + 1 = 5 bytes. A repeated header counts
                // nothing, as its section is written once.
                CountWritten((blankBefore ? 1 : 0) + header + 1, header);
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        const QStringView key = eq > 0 && !comment ? Decode(line.left(eq).trimmed(), buffer) : QStringView();
        Section& owner = current == kNone ? prelude_ : sections_[current];
        // Comments, lines without '=' and lines starting with it are kept raw. So is everything
        // before the first header, even "a=1": it is written back as it stood, but no read finds
        // it.
        if (current == kNone || key.isEmpty()) {
            if (AddEntry(owner, current, line, QStringView(), true))
                CountWritten(bytes(line) + 1, bytes(line));
            continue;
        }
        const size_t hash = EntryHash(current, key);
        const QStringView value = line.mid(eq + 1).trimmed();
        // Only the first of a key was ever read.
        if (FindEntry(current, key, hash) == kNone && AddEntry(owner, current, key, value, false, hash)) {
            const qsizetype written = nameBytes(key, false) + 1 + bytes(value);
            CountWritten(written + 1, written);
        }
    }
    return loadOk_;
}

// Fills out with the whole text, or empties it and returns false with the reason in why. A
// negative maxBytes lifts both limits, so that nothing is refused.
bool TIniFile::WriteText(QByteArray& out, qint64 maxBytes, QString* why) const
{
    out.clear();
    // Each piece is encoded by itself, so half a surrogate pair at its end is not held back for
    // the next piece.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const auto append = [&](QStringView piece) {
        const qsizetype from = out.size();
        out.resize(from + encoder.requiredSpace(piece.size()));
        out.resize(encoder.appendToBuffer(out.data() + from, piece) - out.constData());
    };
    const auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        out.clear();
        return false;
    };
    // Each line without its end, checked against what the reader takes.
    const auto endLine = [&](qsizetype lineFrom) {
        if (maxBytes >= 0 && out.size() - lineFrom > kMaxLineBytes)
            return refuse(LineTooLongWhy(kMaxLineBytes));
        out += '\n';
        if (maxBytes >= 0 && out.size() > maxBytes)
            return refuse(TooLargeWhy(maxBytes));
        return true;
    };
    const auto appendName = [&](QStringView name, bool section) {
        if (IsPlainName(name, section))
            append(name);
        else
            append(Encode(name, section));
    };
    bool ok = true;
    const auto writeEntry = [&](const Entry& e) {
        // After a refusal the remaining entries must do nothing: a further line would go into the
        // emptied out and could set ok to true again.
        if (!ok)
            return;
        const qsizetype from = out.size();
        if (e.valueAt == kNone) {
            append(KeyOf(e));
        } else {
            appendName(KeyOf(e), false);
            out += '=';
            append(ValueOf(e));
        }
        ok = endLine(from);
    };
    ForEachEntry(prelude_, writeEntry);
    for (const Section& s : sections_) {
        if (!ok)
            return false;
        if (s.nameAt == kNone)
            continue;
        // Asks whether anything was written, not which section this is, so no blank line opens the
        // text even after the sections before it were erased. WrittenSize has to make the same
        // correction.
        if (!out.isEmpty() && s.blankBefore)
            out += '\n';
        const qsizetype from = out.size();
        out += '[';
        appendName(NameOf(s), true);
        out += ']';
        ok = endLine(from);
        ForEachEntry(s, writeEntry);
    }
    return ok;
}

QByteArray TIniFile::Text() const
{
    QByteArray out;
    WriteText(out, -1, nullptr);
    return out;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const quint32 e = FindEntry(FindSection(section), ident);
    return e == kNone ? defaultValue : ValueOf(entries_[e]).toString();
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // A line break in a value would start a new line in the file and read back as something else.
    // Names may hold one, since it is escaped there.
    if (section.trimmed().isEmpty() || ident.isEmpty() || HasLineBreak(value)) {
        qWarning() << "Refused INI entry" << section << ident << "(empty name or line break)";
        return false;
    }
    // Stored trimmed, so it reads back the same before and after a save.
    const QString v = value.trimmed();
    // A line the file could not be read back with is never written.
    const qsizetype lineBytes = std::max(NameBytes(section, true) + 2, NameBytes(ident, false) + 1 + Utf8Bytes(v));
    if (lineBytes > kMaxLineBytes) {
        qWarning() << "Refused INI entry" << section << ident << "(longer than a settings line may be)";
        return false;
    }
    quint32 s = FindSection(section);
    if (s == kNone) {
        if ((s = AddSection(section, SectionHash(section))) == kNone) {
            qWarning() << "Refused INI entry" << section << ident << "(more than the settings may hold)";
            return false;
        }
        // A new section stands after a blank line.
        CountWritten(1 + SectionLineBytes(sections_[s]) + 1, SectionLineBytes(sections_[s]));
    }
    const size_t hash = EntryHash(s, ident);
    const quint32 e = FindEntry(s, ident, hash);
    // An equal value leaves modified_ alone, so setting what is already there causes no save.
    if (e != kNone && ValueOf(entries_[e]) == v)
        return true;
    // Measured first, because AddText below moves valueAt to the new text while valueSize still
    // holds the old length.
    const qsizetype oldValueBytes = e == kNone ? 0 : Utf8Bytes(ValueOf(entries_[e]));
    const bool stored = e == kNone ? AddEntry(sections_[s], s, ident, v, false, hash) : AddText(v, entries_[e].valueAt);
    if (!stored) {
        qWarning() << "Refused INI entry" << section << ident << "(more than the settings may hold)";
        return false;
    }
    if (e != kNone) {
        entries_[e].valueSize = quint32(v.size());
        // Only the change of the value counts: "x=1" turned into "x=100" adds 2. EntryBytes less
        // the line end is the length of the line.
        CountWritten(Utf8Bytes(v) - oldValueBytes, EntryBytes(entries_[e]) - 1);
    } else {
        const qsizetype added = EntryBytes(entries_.back());
        CountWritten(added, added - 1);
    }
    modified_ = true;
    return true;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    int v = 0;
    // A missing key reaches the conversion as an empty text, and whenever the conversion fails the
    // default is returned.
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
    // Besides the two words a number is taken, where everything but 0 is true; WriteBool itself
    // writes 1 or 0.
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
    if (const quint32 s = FindSection(section); s != kNone)
        ForEachEntry(sections_[s], [&](const Entry& e) {
            // Comments and other raw lines have no value and are left out.
            if (e.valueAt != kNone)
                keys << KeyOf(e).toString();
        });
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : sections_)
        if (s.nameAt != kNone)
            names << NameOf(s).toString();
    return names;
}

// The names stand decoded here, so a line can differ from the one in the file: "a%2Fb=1" there is
// "a/b=1" here.
QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList lines;
    if (const quint32 s = FindSection(section); s != kNone)
        ForEachEntry(sections_[s], [&](const Entry& e) {
            if (e.valueAt != kNone)
                lines << KeyOf(e).toString().append(QLatin1Char('=')).append(ValueOf(e));
        });
    return lines;
}

bool TIniFile::SectionExists(const QString& section) const
{
    // True also for a section without keys, such as one whose last key was deleted.
    return FindSection(section) != kNone;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FindEntry(FindSection(section), ident) != kNone;
}

void TIniFile::EraseSection(const QString& section)
{
    const quint32 s = FindSection(section);
    if (s == kNone)
        return;
    // The entries are marked too, comments included, but keep their links and table cells. A
    // section of the same name written later is a new one with its own number, placed last.
    for (quint32 n = sections_[s].first; n != kNone; n = entries_[n].next) {
        if (entries_[n].keyAt != kNone)
            writtenBytes_ -= EntryBytes(entries_[n]);
        entries_[n].keyAt = kNone;
    }
    // Takes back what was counted when the section came in: for "[A]" after a blank line with
    // "x=1" in it, 4 + 5 = 9 bytes.
    writtenBytes_ -= (sections_[s].blankBefore ? 1 : 0) + SectionLineBytes(sections_[s]) + 1;
    sections_[s].nameAt = kNone;
    modified_ = true;
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    const quint32 e = FindEntry(FindSection(section), ident);
    if (e == kNone)
        return;
    writtenBytes_ -= EntryBytes(entries_[e]);
    // The section stays even when this was its last key. Writing the key again adds a new entry at
    // the section's end, not in the old place.
    entries_[e].keyAt = kNone;
    modified_ = true;
}

qint64 TIniFile::WrittenSize() const
{
    qint64 size = writtenBytes_;
    // No blank line opens the text: the first section written has none when nothing stands before it.
    const auto first = std::find_if(sections_.begin(), sections_.end(), [](const Section& s) { return s.nameAt != kNone; });
    bool before = false;
    for (quint32 n = prelude_.first; n != kNone && !before; n = entries_[n].next)
        before = entries_[n].keyAt != kNone;
    // A lone section "[A]" with "x=1" and a blank line before it was counted as 9 bytes, but is
    // written as 8. Later sections need no correction, since the first one stands before them.
    if (first != sections_.end() && first->blankBefore && !before)
        size -= 1;
    return size;
}

bool TIniFile::Writable(QString* why) const
{
    // Only a file that had a line near the line limit is measured by writing it out.
    if (longestLine_ > kMaxLineBytes) {
        // Such a line can come from a file that was read, since escaping lengthens names: "a:b" is
        // written as "a%3Ab". The line may have been erased since, so the written text decides.
        QByteArray text;
        return WriteText(text, kMaxFileBytes, why);
    }
    if (WrittenSize() <= kMaxFileBytes)
        return true;
    if (why)
        *why = TooLargeWhy(kMaxFileBytes);
    return false;
}

bool TIniFile::UpdateFile(TSafeSaveAccess access)
{
    QByteArray text;
    // What the reader would refuse is never written: the old file stays.
    if (QString why; !WriteText(text, kMaxFileBytes, &why)) {
        error_ = TrIniFile("\"%1\" was not saved: %2. The file there is unchanged.")
                     .arg(QDir::toNativeSeparators(fileName_), why);
        return false;
    }
    if (!SaveFileSafely(fileName_, text, &error_, access))
        return false;
    // Reached only after a successful save; otherwise the changes still count as unsaved and the
    // destructor can try again.
    modified_ = false;
    return true;
}
