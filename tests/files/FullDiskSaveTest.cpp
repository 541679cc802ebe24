// Every saver of the program on a disk that fills up while it writes: the save
// fails and the old file stays byte-identical. The injected failures run
// everywhere; the real small file system runs where the test may mount one.
#include "comm/ComLog.h"
#include "core/IniFile.h"
#include "core/MSpecUnitCodeTable.h"
#include "core/SafeFileSave.h"
#include "core/parametercontener.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "core/HARTDeviceCodes.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include "FilesTestSupport.h"
#include "FullDiskSaveCases.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using namespace filestest;
using fulldisk::TSaverCase;

namespace {

const QByteArray kOldBytes = QByteArrayLiteral("old file: must survive a failed save\n");

// Everything the savers need, alive for the whole test.
struct TSaverWorld {
    TSaverWorld()
    {
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);

        for (int n = 1; n <= 4; ++n) {
            TParameterItem* it = params.Parameters()->AddUsed();
            it->SetParameterNumberID(n);
            it->SetValueType(t_pvalue_single);
            it->SetValue(float(n) * 1.5f);
            it->ValueChangeOK();
        }
        paramSaver.SetSaveLoadParameterHolder(&params);
        paramSaver.SetDeviceInfo(&ident);
        paramSaver.SetLocalSettings(&ls);
        paramSaver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_param);

        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (int i = 0; i < 3; ++i)
            table.AddNewItem(float(i), float(i * 10), QString());
        table.ReNumbering();
        vmtSaver.SetSavingVMTHolder(&table);
        vmtSaver.SetDeviceInfo(&ident);
        vmtSaver.SetLocalSettings(&ls);

        modelCases = fulldisk::ParameterModelV3Cases();
        modelOk = !modelCases.empty();
        for (int i = 0; i < 5; ++i)
            log.Add_Log(QStringLiteral("SYS"), QStringLiteral("row %1").arg(i), LogClass_AutoByClassName);
    }

    std::vector<TSaverCase> Cases()
    {
        auto saverCase = [](TSaveAndLoader* s) {
            return [s](const QString& path) { return s->SaveToFile(path, true) > 0; };
        };
        std::vector<TSaverCase> cases {
            { "parameter file, own form", "p.par", saverCase(&paramSaver) },
            { "parameter file, XML", "p.xml", saverCase(&paramSaver) },
            { "parameter file, CSV", "p.csv", saverCase(&paramSaver) },
            { "parameter file, text", "p.txt", saverCase(&paramSaver) },
            { "table, first generation, own form", "t.lin", saverCase(&vmtSaver) },
            { "table, first generation, XML", "t.xml", saverCase(&vmtSaver) },
            { "table, first generation, CSV", "t.csv", saverCase(&vmtSaver) },
            { "older parameter list", "list.xml", [this](const QString& path) { return params.SaveToFile(path, true) > 0; } },
            { "unit table", "units.xml", [this](const QString& path) { return units.SaveToFile(path, true) > 0; } },
            { "settings file", "settings.ini",
              [](const QString& path) {
                  TIniFile ini(path);
                  ini.SetText(QByteArray());
                  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("value"));
                  return ini.UpdateFile();
              } },
            { "communication log", "log.txt", [this](const QString& path) { return log.SaveComLogToFile(path); } },
            { "threshold curve descriptor", "th.xml",
              [this](const QString& path) { return threshold.SaveToFile(path, 0, true, true) > 0; } },
        };
        cases.insert(cases.end(), modelCases.begin(), modelCases.end());
        return cases;
    }

    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TParameterHolder params;
    TParameterSaveAndLoader paramSaver;
    TVMTHolder table;
    TVMTSaveAndLoader vmtSaver;
    std::vector<TSaverCase> modelCases;
    bool modelOk = false;
    TZorDefHMSUnitCodeTableOneDevice units;
    TComLog log;
    TThresholdCurveDescriptorSettings threshold;
};

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(FullDiskSave, EverySaverWorksOnAHealthyDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    for (const TSaverCase& c : world.Cases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        EXPECT_TRUE(c.Save(path));
        const QByteArray now = FileBytes(path);
        EXPECT_FALSE(now.isEmpty());
        EXPECT_NE(now, kOldBytes);
    }
}

// A write, the final flush, fsync or the rename fails: nothing is replaced and
// no temporary file is left behind.
TEST(FullDiskSave, InjectedFailureAtEveryStageKeepsTheOldFile)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    const TSafeSaveStage stages[] = { TSafeSaveStage::Open, TSafeSaveStage::Write, TSafeSaveStage::Flush,
                                      TSafeSaveStage::Sync, TSafeSaveStage::Commit };
    for (const TSafeSaveStage stage : stages) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const TSaverCase& c : world.Cases()) {
            SCOPED_TRACE(testing::Message() << c.name << ", stage " << int(stage));
            const QString path = dir.filePath(QLatin1String(c.fileName));
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
            const QStringList before = FolderEntries(dir.path());
            {
                const TSafeSaveFailureScope full(stage);
                EXPECT_FALSE(c.Save(path));
            }
            EXPECT_EQ(FileBytes(path), kOldBytes);
            EXPECT_EQ(FolderEntries(dir.path()), before);
        }
    }
}

TEST(FullDiskSave, FailedSaverReportsTheWriteError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    const QString path = dir.filePath(QStringLiteral("p.par"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
    const TSafeSaveFailureScope full(TSafeSaveStage::Flush);
    EXPECT_EQ(world.paramSaver.SaveToFile(path, true), 0);
    EXPECT_EQ(world.paramSaver.LastErrorCodeATSave(), slerr::WriteFailed);

    TIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.ErrorString().isEmpty());
}

// A small tmpfs filled to the last block: the write of a file smaller than the
// write buffer fails only at the final flush.
class SmallFullFileSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mountPoint = dir.filePath(QStringLiteral("fs"));
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root; the injected failures cover the savers";
        if (::mount("tarvo-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }
    // Fills every free block with one filler file.
    void FillUp()
    {
        QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
    }

    QTemporaryDir dir;
    QString mountPoint;
    bool mounted = false;
};

TEST_F(SmallFullFileSystem, EverySaverFailsAndKeepsTheOldFile)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    const std::vector<TSaverCase> cases = world.Cases();
    for (const TSaverCase& c : cases) {
        const QString path = QDir(mountPoint).filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        ASSERT_EQ(FileBytes(path), kOldBytes) << c.name;
    }
    ASSERT_NO_FATAL_FAILURE(FillUp());
    for (const TSaverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(mountPoint).filePath(QLatin1String(c.fileName));
        EXPECT_FALSE(c.Save(path));
        EXPECT_EQ(FileBytes(path), kOldBytes);
    }
}

} // namespace
