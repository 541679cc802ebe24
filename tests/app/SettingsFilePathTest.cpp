/*
 * Checks where the program keeps its settings file: which name it takes from the hardware
 * addresses, which folder it goes to, and what happens to a file under the older fallback name.
 * Each test arranges folders and files below a temporary home, calls ResolveSettingsFilePath and
 * then looks at both the returned path and the disk. The resolver changes the disk as well as
 * computing a path, so files have to be written before it is called.
 */
#include "app/SettingsFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A failed assertion here leaves this helper but not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a comparison with non-empty content also
    // proves that the file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder and a per-user config folder below one temp "home".
class SettingsFilePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("opt/tarvo2")));
        location.ProgramFolder = home.filePath(QStringLiteral("opt/tarvo2"));
        // This folder is only named here, not created; the resolver has to make it when it falls
        // back to it.
        location.UserConfigFolder = home.filePath(QStringLiteral(".config/Tessamount/Tarvo2"));
        location.MacAddresses = {QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("AA-BB-CC-DD-EE-FF")};
    }
    void TearDown() override
    {
        // Gives write permission back, since the temporary home cannot be removed while a folder
        // inside it refuses deletions.
        QFile::setPermissions(location.ProgramFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Makes the program folder read-only. Root writes there anyway, so then
    // the probe is told the truth a normal user would see.
    void MakeProgramFolderReadOnly()
    {
        QFile::setPermissions(location.ProgramFolder, QFile::ReadOwner | QFile::ExeOwner);
        if (IsFolderWritable(location.ProgramFolder)) {
            const QString readOnly = location.ProgramFolder;
            // The path is captured by value because the function is kept in location and called
            // after this method has returned. Other folders still get the real probe, so the
            // config folder is judged as usual.
            location.FolderWritable = [readOnly](const QString& folder) { return folder != readOnly && IsFolderWritable(folder); };
        }
    }
    QString InProgram(const char* name) const { return QDir(location.ProgramFolder).filePath(QString::fromLatin1(name)); }
    QString InConfig(const char* name) const { return QDir(location.UserConfigFolder).filePath(QString::fromLatin1(name)); }

    QTemporaryDir home;
    TSettingsFileLocation location;
    const QString fallback = QStringLiteral("tarvo2.ini");
};

TEST_F(SettingsFilePathTest, NameFromFirstHardwareAddress)
{
    // The first of the two addresses is used, its dashes are dropped and .ini is added.
    EXPECT_EQ(SettingsFileNameFromMacList(location.MacAddresses, fallback), QStringLiteral("001A2B3C4D5E.ini"));
    EXPECT_EQ(SettingsFileNameFromMacList({}, fallback), fallback);
    // An empty first entry counts the same as having no address.
    EXPECT_EQ(SettingsFileNameFromMacList({QString()}, fallback), fallback);
    // These are the real addresses of the machine running the test. Where there are none, the loop
    // checks nothing and the test still passes.
    for (const QString& mac : LocalMacAddressList())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch()) << mac.toStdString();
}

TEST_F(SettingsFilePathTest, WritableProgramFolderIsUsedAndNoProbeIsLeft)
{
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InProgram("001A2B3C4D5E.ini"));
    // Hidden files are included so that a probe left under a dotted name would be noticed too.
    EXPECT_TRUE(QDir(location.ProgramFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    location.MacAddresses.clear();
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InProgram("tarvo2.ini"));
}

TEST_F(SettingsFilePathTest, StrayProbeFileDoesNotMakeFolderReadOnly)
{
    // A file already bearing this name must not make the write probe fail.
    WriteFile(InProgram("chk.tmp"), "left over");
    EXPECT_TRUE(IsFolderWritable(location.ProgramFolder));
    EXPECT_FALSE(IsFolderWritable(home.filePath(QStringLiteral("missing"))));
}

TEST_F(SettingsFilePathTest, OldFileIsMovedOnceToTheNewName)
{
    WriteFile(InProgram("tarvo2.ini"), "[MainForm]\nNode_Log_Visible=1\n");
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InProgram("001A2B3C4D5E.ini"));
    // The old name has to be gone: a copy left behind would give two files with the same settings.
    EXPECT_FALSE(QFile::exists(InProgram("tarvo2.ini")));
    EXPECT_EQ(ReadFile(InProgram("001A2B3C4D5E.ini")), QByteArray("[MainForm]\nNode_Log_Visible=1\n"));
}

TEST_F(SettingsFilePathTest, BothPresentNothingIsMoved)
{
    WriteFile(InProgram("tarvo2.ini"), "old");
    WriteFile(InProgram("001A2B3C4D5E.ini"), "new");
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InProgram("001A2B3C4D5E.ini"));
    // With both files there, neither may be overwritten, so the contents are compared and not just
    // the path.
    EXPECT_EQ(ReadFile(InProgram("tarvo2.ini")), QByteArray("old"));
    EXPECT_EQ(ReadFile(InProgram("001A2B3C4D5E.ini")), QByteArray("new"));
}

TEST_F(SettingsFilePathTest, ReadOnlyProgramFolderUsesUserConfigFolderSeededFromProgramFile)
{
    WriteFile(InProgram("tarvo2.ini"), "[MainForm]\nOnly_be_start_once=0\n");
    // The source file is read-only on purpose. A plain copy would take over its permissions, and
    // the user's settings could then not be saved.
    QFile::setPermissions(InProgram("tarvo2.ini"), QFile::ReadOwner);
    MakeProgramFolderReadOnly();
    const QString path = ResolveSettingsFilePath(location, fallback);
    EXPECT_EQ(path, InConfig("001A2B3C4D5E.ini"));
    EXPECT_EQ(ReadFile(path), QByteArray("[MainForm]\nOnly_be_start_once=0\n"));
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner) << "the seeded copy must be writable";
    EXPECT_TRUE(QFile::exists(InProgram("tarvo2.ini"))) << "the program folder is left alone";

    // The user's own file, once there, wins over the program folder's.
    WriteFile(path, "mine");
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), path);
    EXPECT_EQ(ReadFile(path), QByteArray("mine"));
}

TEST_F(SettingsFilePathTest, UnwritableProgramFolderEvenForRoot)
{
    // /proc accepts no new files from anyone.
    location.ProgramFolder = QStringLiteral("/proc/self");
    // A precondition for the rest: if this folder took files, the fallback would not be tested at
    // all.
    ASSERT_FALSE(IsFolderWritable(location.ProgramFolder));
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InConfig("001A2B3C4D5E.ini"));
    // The resolver has created the missing config folder on its way, along with its parents.
    EXPECT_TRUE(QFileInfo(location.UserConfigFolder).isDir());
    location.MacAddresses.clear();
    EXPECT_EQ(ResolveSettingsFilePath(location, fallback), InConfig("tarvo2.ini"));
}

} // namespace
