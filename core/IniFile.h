#pragma once
// INI file kept in memory in its own section and key order (QSettings reorders
// keys and takes '/' as a group separator, so it cannot keep our files as they are).
//
// - Section and key names compare without regard to case, as the Windows INI
//   functions did; the spelling first written is kept.
// - Names are percent-encoded where they hold '%', '/', '\', '=', ':', control
//   characters, or characters that would start a section or a comment or be trimmed
//   (leading '[', ';', '#', blanks); section names also for '[' and ']'. Reading
//   decodes them, so every name round-trips and Python's configparser reads the file.
// - Values are written as they are and read back trimmed; a value holding a line
//   break is refused (it would split the file).
// - Comments and lines that are no entry are kept; later duplicates of a key or a
//   section are merged into the first one (only the first was ever read).
// - Changes stay in memory until UpdateFile(); the destructor also writes pending
//   changes, as Delphi's TIniFile wrote at once. A file that existed but could not be
//   read is never overwritten by the destructor.
// - UTF-8 (a BOM is skipped), LF line ends on write, CR LF or CR accepted on read.
// - Finding a section or key takes the same time however many the file holds.
// - A line longer than kMaxLineBytes is no line of a settings file: the file is
//   refused (LoadOk false, ErrorString names the file and the line).
// - A section read from a file keeps the blank line before it, or its lack of
//   one, so a file read just under kMaxFileBytes is not written back over it.
// - The size of the text UpdateFile writes is kept as the file is read and
//   changed (what each section, name and value adds when written), so whether
//   it could be saved is known without writing it out.
#include "core/SafeFileSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class TIniFile {
public:
    // Far longer than any line the program writes (the longest, a window
    // layout in Base64, takes a few kilobytes).
    static constexpr qsizetype kMaxLineBytes = 1024 * 1024;
    // A settings file is never near this: a larger one is refused.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    explicit TIniFile(const QString& fileName = QString());
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // False when the file exists but could not be read (content then empty).
    bool LoadOk() const { return loadOk_; }
    const QString& ErrorString() const { return error_; }
    bool Modified() const { return modified_; }

    // Replaces the content with the parsed text; false (content empty, LoadOk
    // false) when a line is too long. Text() gives the text UpdateFile writes.
    bool SetText(const QByteArray& text);
    QByteArray Text() const;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    bool WriteString(const QString& section, const QString& ident, const QString& value);
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    bool WriteInteger(const QString& section, const QString& ident, int value);
    // "1"/"0" (any non-zero integer is true), also "true"/"false".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    bool WriteBool(const QString& section, const QString& ident, bool value);
    // Reads '.' or the locale's decimal separator; writes the general float text with '.'.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    bool WriteFloat(const QString& section, const QString& ident, double value);

    QStringList ReadSection(const QString& section) const;       // key names in file order
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

    // Writes through SaveFileSafely; the old file stays whole when anything fails.
    // Nothing is written that the reader would refuse (a file over kMaxFileBytes,
    // a line over kMaxLineBytes): the save fails and says so. A new file is its
    // owner's alone; an existing one keeps its mode and access list unless
    // access narrows it (OwnerOnly).
    bool UpdateFile(TSafeSaveAccess access = TSafeSaveAccess::NewOwnerOnly);
    // Whether UpdateFile could write the content as it stands; false with the
    // reason (what it would refuse) otherwise. Costs nothing like a write.
    bool Writable(QString* why = nullptr) const;
    // The bytes UpdateFile writes for the content as it stands (Text().size()).
    qint64 WrittenSize() const;

private:
    // Names, values and kept lines are pieces of one text (text_), each decoded
    // once; sections and entries are small records over it, found through two
    // hash tables of their numbers. A file of many short sections or keys so
    // costs a few times its size, not a string object per name.
    static constexpr quint32 kNone = 0xFFFFFFFFu;
    struct Section {
        quint32 nameAt = kNone; // kNone: erased
        quint32 nameSize = 0;
        quint32 first = kNone; // entries in file order, chained by Entry::next
        quint32 last = kNone;
        bool blankBefore = true; // as the file read had it; a new section has one
    };
    struct Entry {
        quint32 keyAt = kNone; // the decoded key, or the whole kept line; kNone: erased
        quint32 keySize = 0;
        quint32 valueAt = kNone; // kNone: a kept line (a comment), no key
        quint32 valueSize = 0;
        quint32 section = kNone; // kNone: a line before the first section
        quint32 next = kNone;
    };
    // Open addressing over item numbers, at most half full.
    struct Index {
        std::vector<quint32> cells; // number + 1, 0 free
        // A byte of each cell's hash: the names of most other cells probed are never looked at.
        std::vector<quint8> tags;
        qsizetype used = 0;

        void Reset(qsizetype items);
        bool Full() const { return 2 * (used + 1) > qsizetype(cells.size()); }
        void Insert(size_t hash, quint32 number);
        template <class Match>
        quint32 Find(size_t hash, Match match) const;
    };

    QStringView View(quint32 at, quint32 size) const { return QStringView(text_).mid(at, size); }
    QStringView NameOf(const Section& s) const { return View(s.nameAt, s.nameSize); }
    QStringView KeyOf(const Entry& e) const { return View(e.keyAt, e.keySize); }
    QStringView ValueOf(const Entry& e) const { return View(e.valueAt, e.valueSize); }
    bool AddText(QStringView piece, quint32& at);
    // A name's hash is worked out once for its look-up and its place in the index.
    static size_t SectionHash(QStringView name);
    static size_t EntryHash(quint32 section, QStringView key);
    quint32 FindSection(QStringView name) const { return FindSection(name, SectionHash(name)); }
    quint32 FindSection(QStringView name, size_t hash) const;
    quint32 FindEntry(quint32 section, QStringView key) const;
    quint32 FindEntry(quint32 section, QStringView key, size_t hash) const;
    quint32 AddSection(QStringView name, size_t hash);
    // hash: of a key (not of a kept line), with its section.
    bool AddEntry(Section& owner, quint32 section, QStringView key, QStringView value, bool line, size_t hash = 0);
    void IndexSection(quint32 number, size_t hash);
    void IndexEntry(quint32 number, size_t hash);
    // What WriteText writes for a section's line (without its line end) and
    // for an entry (with its line end), and keeps count of it.
    qsizetype SectionLineBytes(const Section& s) const;
    qsizetype EntryBytes(const Entry& e) const;
    void CountWritten(qint64 bytes, qsizetype line);
    void Reindex(Index& index, qsizetype items, bool sections);
    void Clear();
    template <class Visit>
    void ForEachEntry(const Section& s, Visit visit) const;
    // The text UpdateFile writes; false (why says what would be too large) once
    // it grows past maxBytes or a line past kMaxLineBytes.
    bool WriteText(QByteArray& out, qint64 maxBytes, QString* why) const;
    void Load();

    QString fileName_;
    QString text_;
    Section prelude_; // lines before the first section
    std::vector<Section> sections_;
    std::vector<Entry> entries_;
    Index sectionIndex_;
    Index entryIndex_;
    QString error_;
    // What WriteText writes, each section counted with its blank line (the
    // first one written has none), and at least its longest line: a line that
    // was removed still counts, so a file of one over-long line checks that way.
    qint64 writtenBytes_ = 0;
    qsizetype longestLine_ = 0;
    bool loadOk_ = true;
    bool modified_ = false;
};
