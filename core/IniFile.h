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
// - A line longer than kMaxLineBytes is no line of a settings file: the file is
//   refused (LoadOk false, ErrorString names the file and the line).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
    bool UpdateFile();

private:
    struct Entry {
        QString key;      // decoded key, or the whole line for a kept comment
        QString value;
        bool line = false;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    static const Entry* FindEntry(const Section& s, const QString& key);
    void Load();

    QString fileName_;
    QStringList prelude_; // lines before the first section
    QList<Section> sections_;
    QString error_;
    bool loadOk_ = true;
    bool modified_ = false;
};
