/*
 * Checks the CRC of one INI section, which folds its "key=value" lines in file order as UTF-16
 * text and leaves out the line that stores the CRC itself. The expected value comes from zlib
 * through Python, over the same lines written out by hand. Absent input has to give 0 and not an
 * error.
 */
#include "core/CRC32GeneratorV2.h"
#include "core/IniFile.h"

#include "common/PythonRunner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The lines are joined without separators, because line ends are not part of the CRC. They travel
// as UTF-8 and are turned into UTF-16 on the Python side.
uint32_t PythonUtf16Crc(const QStringList& lines)
{
    const auto r = testsupport::RunPython(
        QStringLiteral("import sys,zlib;print(zlib.crc32(sys.stdin.buffer.read().decode('utf-8').encode('utf-16-le')))"),
        {}, lines.join(QString()).toUtf8());
    return r.out.trimmed().toUInt();
}

} // namespace

TEST(CRC32IniSection, FoldsSectionLinesWithoutTheCrcLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    {
        TIniFile ini(path);
        // A key in a foreign section, which must not affect the result.
        ini.WriteString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Dev"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
        // Placed between the two other keys, so skipping it has to join Port directly to Name.
        ini.WriteString(QStringLiteral("Dev"), QStringLiteral("CRC"), QStringLiteral("0BADF00D"));
        ini.WriteString(QStringLiteral("Dev"), QStringLiteral("Name"), QStringLiteral("Tartály €"));
        // Writes the entries to disk; the calls below read the file by its path, not this object.
        ASSERT_TRUE(ini.UpdateFile());
    }
    const uint32_t expected = PythonUtf16Crc({QStringLiteral("Port=/dev/ttyUSB0"), QStringLiteral("Name=Tartály €")});
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32(path, QStringLiteral("Dev"), QStringLiteral("crc")), expected)
        << "the CRC key is found regardless of case and left out";
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32InHex(path, QStringLiteral("Dev"), QStringLiteral("$"), QStringLiteral("CRC")),
              QStringLiteral("$") + TCRC_GeneratorV2::LongwordToHex(expected));
}

TEST(CRC32IniSection, MissingFileOrSectionGivesZero)
{
    QTemporaryDir dir;
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Dev"),
                                                QStringLiteral("CRC")),
              0u);
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32(QString(), QStringLiteral("Dev"), QStringLiteral("CRC")), 0u);
    // Has no file and no entries, so the section lookup itself comes up empty.
    TIniFile ini;
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32(&ini, QStringLiteral("Dev"), QStringLiteral("CRC")), 0u);
    EXPECT_EQ(TCRC_GeneratorV2::GetIniFileCRC32(nullptr, QStringLiteral("Dev"), QStringLiteral("CRC")), 0u);
}
