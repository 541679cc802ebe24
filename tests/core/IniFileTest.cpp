#include "common/PythonRunner.h"
#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void WriteAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
};

TEST_F(IniFileTest, KeepsSectionAndKeyOrderThroughSave)
{
    const QString path = PathOf(QStringLiteral("order.ini"));
    {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("b"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("Alpha"), QStringLiteral("z"), QStringLiteral("26"));
        ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("a"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Alpha"), QStringLiteral("y"), QStringLiteral("25"));
        ini.WriteString(QStringLiteral("zeta"), QStringLiteral("B"), QStringLiteral("3")); // same key, any case
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile back(path);
    EXPECT_EQ(back.ReadSections(), QStringList({QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
    EXPECT_EQ(back.ReadSection(QStringLiteral("ZETA")), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(back.ReadSectionValues(QStringLiteral("Alpha")), QStringList({QStringLiteral("z=26"), QStringLiteral("y=25")}));
    EXPECT_EQ(back.ReadString(QStringLiteral("Zeta"), QStringLiteral("b"), QString()), QStringLiteral("3"));
    EXPECT_EQ(ReadAll(path), QByteArray("[Zeta]\nb=3\na=1\n\n[Alpha]\nz=26\ny=25\n"));
}

TEST_F(IniFileTest, EscapedNamesRoundTrip)
{
    const QString path = PathOf(QStringLiteral("escape.ini"));
    const QStringList keys = {
        QStringLiteral("COM/1"), QStringLiteral("C:\\dev\\ttyUSB0"), QStringLiteral("a=b"), QStringLiteral("100%"),
        QStringLiteral("%41"), QStringLiteral("[x]"), QStringLiteral(";not a comment"), QStringLiteral(" padded "),
        QStringLiteral("line\nbreak"), QStringLiteral("Größe"), QChar(0xFEFF) + QStringLiteral("bom"),
    };
    const QString section = QStringLiteral("Ports [main] 50%");
    {
        TIniFile ini(path);
        for (int i = 0; i < keys.size(); ++i)
            ASSERT_TRUE(ini.WriteInteger(section, keys[i], i));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile back(path);
    EXPECT_EQ(back.ReadSections(), QStringList({section}));
    EXPECT_EQ(back.ReadSection(section), keys);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(back.ReadInteger(section, keys[i], -1), i) << keys[i].toStdString();
}

TEST_F(IniFileTest, TypedValues)
{
    TIniFile ini;
    ini.SetText("[S]\nb1=1\nb0=0\nbt=True\nbf=false\nb7=7\nbx=yes\n"
                "i=-12\nh=$1F\nbad=12a\n"
                "f1=2.5\nf2=2,5\nf3=1E-3\nf4=abc\n");
    const QString s = QStringLiteral("S");
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("b1"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("b0"), true));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bt"), false));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("bf"), true));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("b7"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bx"), true));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("bx"), false));
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("i"), 0), -12);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("h"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("bad"), 5), 5);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("missing"), 6), 6);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("f1"), 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("f3"), 0), 0.001);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("f4"), 9), 9);

    ini.WriteBool(s, QStringLiteral("w"), true);
    ini.WriteFloat(s, QStringLiteral("x"), 0.1);
    ini.WriteFloat(s, QStringLiteral("y"), 2.5E-7);
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("w"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("x"), QString()), QStringLiteral("0.1"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("y"), QString()), QStringLiteral("2.5E-7"));
}

TEST_F(IniFileTest, ParsingKeepsCommentsAndMergesDuplicates)
{
    TIniFile ini;
    ini.SetText("\xEF\xBB\xBF; header comment\r\n[A]\r\nk = v \r\n# note\r\nK=second\r\n\r\n[b]\rx=1\r[a]\nm=2\n");
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")), QStringList({QStringLiteral("k"), QStringLiteral("m")}));
    EXPECT_EQ(ini.Text(), QByteArray("; header comment\n[A]\nk=v\n# note\nm=2\n\n[b]\nx=1\n"));
}

TEST_F(IniFileTest, EraseDeleteAndExistence)
{
    TIniFile ini;
    ini.SetText("[A]\nk=1\nj=2\n[B]\nx=1\n");
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("J")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("k"));
    ini.EraseSection(QStringLiteral("B"));
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.Text(), QByteArray("[A]\nj=2\n"));
}

TEST_F(IniFileTest, RefusesValuesThatWouldSplitTheFile)
{
    TIniFile ini;
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\n[Evil]\nx=1")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QString(), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral(" "), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, DestructorWritesPendingChanges)
{
    const QString path = PathOf(QStringLiteral("auto.ini"));
    {
        TIniFile ini(path);
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("n"), 4);
    }
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("S"), QStringLiteral("n"), 0), 4);
}

// Settings files may hold PINs and password digests: a new one is its owner's
// alone. An existing one keeps the mode its owner gave it, as every other
// saved file does, unless the save narrows it (a written password does).
TEST_F(IniFileTest, NewFileIsItsOwnersAloneAnExistingOneKeepsItsMode)
{
    const mode_t oldMask = ::umask(022);
    const QString fresh = PathOf(QStringLiteral("fresh.ini"));
    const QString shared = PathOf(QStringLiteral("shared.ini"));
    const QString narrowed = PathOf(QStringLiteral("narrowed.ini"));
    for (const QString& path : { shared, narrowed }) {
        WriteAll(path, "[S]\nkeep=1\n");
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const struct {
        QString path;
        TSafeSaveAccess access;
        mode_t mode;
    } cases[] = {
        { fresh, TSafeSaveAccess::NewOwnerOnly, 0600 },
        { shared, TSafeSaveAccess::NewOwnerOnly, 0644 },
        { narrowed, TSafeSaveAccess::OwnerOnly, 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TIniFile ini(c.path);
        ini.WriteString(QStringLiteral("PIN"), QStringLiteral("Code"), QStringLiteral("1234"));
        EXPECT_TRUE(ini.UpdateFile(c.access));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
    // The destructor's save keeps the mode too.
    {
        TIniFile ini(shared);
        ini.WriteString(QStringLiteral("PIN"), QStringLiteral("Code"), QStringLiteral("5678"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(TIniFile(shared).ReadInteger(QStringLiteral("S"), QStringLiteral("keep"), 0), 1);
    ::umask(oldMask);
}

TEST_F(IniFileTest, FailedSaveKeepsOldFile)
{
    const QString path = PathOf(QStringLiteral("missing-dir/x.ini"));
    TIniFile ini(path);
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("n"), 1);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.ErrorString().isEmpty());

    // A file that exists but cannot be loaded (here: far too large for a settings
    // file) is never replaced behind the caller's back.
    const QString big = PathOf(QStringLiteral("big.ini"));
    WriteAll(big, "[S]\nkeep=1\n");
    const qint64 bigSize = 17 * 1024 * 1024;
    ASSERT_TRUE(QFile::resize(big, bigSize));
    {
        TIniFile bad(big);
        EXPECT_FALSE(bad.LoadOk());
        // The file and the limit, not a bare "File too large".
        EXPECT_EQ(bad.ErrorString(), QStringLiteral("\"%1\" is larger than 16 MB, more than such a file ever holds: it was not read.").arg(big));
        EXPECT_FALSE(bad.SectionExists(QStringLiteral("S")));
        bad.WriteInteger(QStringLiteral("S"), QStringLiteral("n"), 2);
    }
    EXPECT_EQ(QFileInfo(big).size(), bigSize);
    QFile kept(big);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.read(11), QByteArray("[S]\nkeep=1\n"));
}

// A line longer than any the program writes is a damaged or foreign file: it
// is refused with a text naming the file and the line, and never replaced.
TEST_F(IniFileTest, LineLongerThanAnySettingIsRefusedAndTheFileKept)
{
    const QString path = PathOf(QStringLiteral("long.ini"));
    const QByteArray text = "[S]\nkeep=1\nlong=" + QByteArray(TIniFile::kMaxLineBytes + 1, 'x') + "\n[T]\nn=2\n";
    WriteAll(path, text);
    {
        TIniFile bad(path);
        EXPECT_FALSE(bad.LoadOk());
        EXPECT_TRUE(bad.ErrorString().contains(QStringLiteral("long.ini"))) << bad.ErrorString().toStdString();
        EXPECT_TRUE(bad.ErrorString().contains(QStringLiteral("line 3:"))) << bad.ErrorString().toStdString();
        EXPECT_FALSE(bad.SectionExists(QStringLiteral("S")));
        bad.WriteInteger(QStringLiteral("S"), QStringLiteral("n"), 2);
    }
    EXPECT_EQ(ReadAll(path), text);

    // The longest line the program may write still reads.
    const QByteArray longest = "[S]\nlong=" + QByteArray(TIniFile::kMaxLineBytes - 5, 'y') + "\n";
    WriteAll(path, longest);
    TIniFile ok(path);
    EXPECT_TRUE(ok.LoadOk()) << ok.ErrorString().toStdString();
    EXPECT_EQ(ok.ReadString(QStringLiteral("S"), QStringLiteral("long"), QString()).size(), TIniFile::kMaxLineBytes - 5);

    // Nor does the program write a line it could not read back.
    TIniFile fresh;
    EXPECT_FALSE(fresh.WriteString(QStringLiteral("S"), QStringLiteral("long"), QString(TIniFile::kMaxLineBytes, 'z')));
    EXPECT_FALSE(fresh.ValueExists(QStringLiteral("S"), QStringLiteral("long")));
    EXPECT_TRUE(fresh.WriteString(QStringLiteral("S"), QStringLiteral("long"), QString(TIniFile::kMaxLineBytes - 5, 'z')));
    TIniFile again;
    EXPECT_TRUE(again.SetText(fresh.Text()));
    EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("long"), QString()).size(), TIniFile::kMaxLineBytes - 5);
}

// Files the reader takes but whose text as the writer would write it is more
// than the reader takes: the names of many sections, escaped, take the file
// past its limit; escaped names and bytes that are no UTF-8 take a line past
// its own. Such a save fails and says why; the file stays as it was,
// readable. A file whose written text fits is saved and reads back.
TEST_F(IniFileTest, NeverWritesWhatTheReaderWouldRefuse)
{
    // Long names, so that tens of thousands of sections, not millions, reach
    // the limit (the test has to keep within its time under the sanitizers).
    const QByteArray slashes(250, '/');
    QByteArray manySections;
    manySections.reserve(TIniFile::kMaxFileBytes);
    for (int i = 0; manySections.size() < TIniFile::kMaxFileBytes - 300; ++i)
        manySections += "[S" + QByteArray::number(i, 36) + slashes + "]\n";
    const QByteArray letters(250, 'x');
    QByteArray spacedSections;
    spacedSections.reserve(TIniFile::kMaxFileBytes);
    for (int i = 0; spacedSections.size() < TIniFile::kMaxFileBytes - 300; ++i)
        spacedSections += "[S" + QByteArray::number(i, 36) + letters + "]\r\n\r\n";
    const qsizetype third = TIniFile::kMaxLineBytes / 3 + 10;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason; // nullptr: the save goes through
    } cases[] = {
        { "many sections named with a '/', escaped", manySections, "larger than 16 MB" },
        { "a key of slashes, escaped to three times its length", "[S]\n" + QByteArray(third, '/') + "=1\n",
          "longer than 1 MB" },
        { "a section name of '=', escaped", "[" + QByteArray(third, '=') + "]\n", "longer than 1 MB" },
        { "a comment of bytes that are no UTF-8", "[S]\n;" + QByteArray(third, '\xFF') + "\n", "longer than 1 MB" },
        { "many sections with blank lines between, written shorter", spacedSections, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("limit.ini"));
        WriteAll(path, c.bytes);
        qsizetype sections = 0;
        {
            TIniFile ini(path);
            ASSERT_TRUE(ini.LoadOk()) << ini.ErrorString().toStdString();
            // Known before anything is changed.
            QString why;
            EXPECT_EQ(ini.Writable(&why), c.reason == nullptr);
            if (c.reason) {
                EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
            }
            ASSERT_TRUE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v")));
            sections = ini.ReadSections().size();
            EXPECT_EQ(ini.UpdateFile(), c.reason == nullptr);
            if (c.reason) {
                EXPECT_TRUE(ini.ErrorString().contains(path) && ini.ErrorString().contains(QLatin1String(c.reason)))
                    << ini.ErrorString().toStdString();
            }
        } // nor does the destructor write it
        if (c.reason) {
            EXPECT_EQ(ReadAll(path), c.bytes); // as it was read
        } else {
            const TIniFile again(path);
            EXPECT_TRUE(again.LoadOk()) << again.ErrorString().toStdString();
            EXPECT_EQ(again.ReadSections().size(), sections);
            EXPECT_EQ(again.ReadString(QStringLiteral("Main"), QStringLiteral("Key"), QString()), QStringLiteral("v"));
            EXPECT_LT(QFileInfo(path).size(), c.bytes.size());
        }
    }
}

// A section keeps the blank line before it as the file had it, or its lack of
// one: a file read just under the size limit (many sections, none after a
// blank line, as the earlier program wrote them) is written back no larger
// than it was read, apart from what was changed, and reads back whole.
TEST_F(IniFileTest, AFileReadJustUnderTheLimitIsWrittenBackNoLarger)
{
    TIniFile small;
    const QByteArray mixed = "; first\n[A]\nk=1\n[B]\nk=2\n\n[C]\n\nk=3\n[D]\n";
    small.SetText(mixed);
    EXPECT_EQ(small.Text(), QByteArray("; first\n[A]\nk=1\n[B]\nk=2\n\n[C]\nk=3\n[D]\n"));
    small.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("4"));
    EXPECT_TRUE(small.Text().endsWith("[D]\n\n[New]\nk=4\n")) << "a new section stands after a blank line";

    // Long values keep the sections to some ten thousands (time under the
    // sanitizers), still more than the room left for a blank line each.
    const QByteArray tail(250, 'v');
    QByteArray text = "[Main]\nKey=old\n";
    for (int i = 0; text.size() < TIniFile::kMaxFileBytes - 4096; ++i)
        text += "[S" + QByteArray::number(i, 36) + "]\nk=" + QByteArray::number(i) + tail + "\n";
    const QString path = PathOf(QStringLiteral("full.ini"));
    WriteAll(path, text);
    {
        TIniFile ini(path);
        ASSERT_TRUE(ini.LoadOk()) << ini.ErrorString().toStdString();
        QString why;
        EXPECT_TRUE(ini.Writable(&why)) << why.toStdString();
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("new")));
        EXPECT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
    }
    // Byte for byte what was read, so it reads back as it did.
    QByteArray expected = text;
    expected.replace("Key=old", "Key=new");
    EXPECT_TRUE(ReadAll(path) == expected);
}

// What the text will take when written is known as it is read and changed,
// without writing it, byte for byte: names that must be escaped or were read
// escaped, bytes that are no UTF-8, characters of two, three and four bytes,
// a lone surrogate, blank lines, comments, duplicates, erased sections and keys.
TEST_F(IniFileTest, TheWrittenSizeIsKnownWithoutWritingIt)
{
    const QByteArray pieces[] = { "a", "B", "7", "_", "/", "%2F", "%", ":", "\\", "\xC3\xA9", "\xFF", "\xEF\xBB\xBF",
                                  "%EF%BB%BF", " ", "\t", "[", "]", ";", "#", "\xF0\x9F\x98\x80", "%41", "%C3", "\x7F" };
    QRandomGenerator random(20261217);
    const auto name = [&] {
        QByteArray n;
        for (int i = int(random.bounded(1, 5)); i > 0; --i)
            n += pieces[random.bounded(int(std::size(pieces)))];
        return n;
    };
    const auto text = [&](const QByteArray& bytes) { return QString::fromUtf8(bytes); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        QByteArray file;
        const QByteArray end = round % 3 == 0 ? "\r\n" : "\n";
        for (int line = int(random.bounded(0, 30)); line > 0; --line) {
            switch (random.bounded(6)) {
            case 0: file += "[" + name() + "]" + (random.bounded(4) == 0 ? " after" : "") + end; break;
            case 1: file += end; break;
            case 2: file += ";" + name() + end; break;
            case 3: file += name() + end; break; // no entry: kept as it is
            default: file += " " + name() + " = " + name() + " " + end; break;
            }
        }
        TIniFile ini;
        ini.SetText(file);
        ASSERT_EQ(ini.WrittenSize(), ini.Text().size()) << file.toStdString();
        const QStringList sections = ini.ReadSections();
        for (int change = 0; change < 12; ++change) {
            QString section = !sections.isEmpty() && random.bounded(2) == 0
                ? sections[random.bounded(int(sections.size()))].toUpper()
                : text(name());
            if (section.trimmed().isEmpty())
                section = QStringLiteral("S"); // a name no entry may have
            const QStringList keys = ini.ReadSection(section);
            const QString key = !keys.isEmpty() && random.bounded(2) == 0 ? keys[random.bounded(int(keys.size()))] : text(name());
            switch (random.bounded(5)) {
            case 0: ini.EraseSection(section); break;
            case 1: ini.DeleteKey(section, key); break;
            case 2: ini.WriteString(section, key, text(name()) + QChar(0xD800) + text(name())); break;
            default: ini.WriteString(section, key, text(name())); break;
            }
            ASSERT_EQ(ini.WrittenSize(), ini.Text().size()) << file.toStdString() << "\nchange " << change;
        }
    }
}

// Whether the text can be saved is said without writing it, exactly at the
// size limit: a text that fills it is saved, one byte more is not.
TEST_F(IniFileTest, WritableIsExactAtTheSizeLimit)
{
    QByteArray text = "[S]\n";
    const QByteArray value(1000, 'v');
    for (int i = 0; text.size() + 2000 < TIniFile::kMaxFileBytes; ++i)
        text += "k" + QByteArray::number(i) + "=" + value + "\n";
    text += "last=" + QByteArray(TIniFile::kMaxFileBytes - text.size() - 6, 'v') + "\n";
    ASSERT_EQ(text.size(), TIniFile::kMaxFileBytes);
    const QString path = PathOf(QStringLiteral("full.ini"));
    TIniFile ini(path);
    ASSERT_TRUE(ini.SetText(text));
    QString why;
    EXPECT_TRUE(ini.Writable(&why)) << why.toStdString();
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("last"), QString::fromLatin1(text.mid(text.lastIndexOf('=') + 1).trimmed())));
    EXPECT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
    EXPECT_EQ(ReadAll(path), text);
    // One byte more: said before, and the save refuses it alike.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("k0"), QString::fromLatin1(value + 'v')));
    EXPECT_FALSE(ini.Writable(&why));
    EXPECT_TRUE(why.contains(QLatin1String("larger than 16 MB"))) << why.toStdString();
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.ErrorString().contains(why)) << ini.ErrorString().toStdString();
    // A key erased makes room again.
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("k1"));
    EXPECT_TRUE(ini.Writable(&why)) << why.toStdString();
    EXPECT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
    EXPECT_EQ(QFileInfo(path).size(), ini.WrittenSize());
    ini.DeleteKey(QStringLiteral("Nowhere"), QStringLiteral("k1")); // keep the destructor from saving again
}

// Later duplicates merge into the first section and key whatever the case of
// their names, also in a file of many sections; CR alone ends a line too.
TEST_F(IniFileTest, DuplicatesMergeInFilesOfManySectionsAndCrLineEnds)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "[S" + QByteArray::number(i) + "]\rk=" + QByteArray::number(i) + "\r";
    text += "[s7]\nK=late\nother=1\n";
    TIniFile ini;
    ini.SetText(text);
    EXPECT_EQ(ini.ReadSections().size(), 2000);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S7"), QStringLiteral("k"), QString()), QStringLiteral("7"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("S7")), (QStringList { QStringLiteral("k"), QStringLiteral("other") }));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S1999"), QStringLiteral("k"), 0), 1999);
}

TEST_F(IniFileTest, PythonConfigParserReadsOurFile)
{
    const QString path = PathOf(QStringLiteral("py.ini"));
    {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Port:/dev/ttyUSB0"), QStringLiteral("1200"));
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("Level 50% = ok"));
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("#hash"), QStringLiteral("x"));
        ini.WriteFloat(QStringLiteral("Other [2]"), QStringLiteral("Gain"), 0.1);
        ini.WriteBool(QStringLiteral("Other [2]"), QStringLiteral("On"), true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QString script = QStringLiteral(
        "import configparser, sys, urllib.parse as u\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "for s in c.sections():\n"
        "    for k, v in c.items(s):\n"
        "        print(u.unquote(s) + '|' + u.unquote(k) + '|' + v)\n");
    QProcess py;
    py.start(testsupport::PythonExecutable(), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("Main|Port:/dev/ttyUSB0|1200\nMain|Name|Level 50% = ok\nMain|#hash|x\n"
                             "Other [2]|Gain|0.1\nOther [2]|On|1\n"));
}

} // namespace
