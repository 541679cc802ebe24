// Saves in a folder that other local users may write to (a sticky, world-
// writable folder such as /tmp): a link planted there by someone else must
// not turn a save into an overwrite of the file it points to. A killed save
// leaves a temporary file beside its target; the next save of that file
// removes it.
#include "comm/ComLog.h"
#include "core/InPlaceFile.h"
#include "core/SafeFileSave.h"
#include "windows/TrendArchive.h"

#include "FilesTestSupport.h"
#include "InPlaceWriters.h"
#include "SaverWorld.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace filestest;
using fulldisk::TSaverCase;
using inplacetest::TInPlaceWriters;
using fulldisk::TSaverWorld;

namespace {

constexpr uid_t kFolderOwner = 4242;
constexpr uid_t kOtherUser = 5151;
const QByteArray kVictimBytes = QByteArrayLiteral("export PATH=$HOME/bin:$PATH\n");

bool Root()
{
    return ::geteuid() == 0;
}

// Who owns a link or file in a folder of the given mode, and whether our
// writing through it (a link) or into it (a file) is refused. Links follow
// the kernel's protected_symlinks rule (world-writable sticky folders);
// files its protected_regular rule at its stricter setting, which also
// counts sticky folders that only a group may write.
struct TOwnerCase {
    const char* name;
    mode_t folderMode;
    uid_t owner;
    bool linkRefused;
    bool fileRefused;
    bool needsRoot;
};

std::vector<TOwnerCase> OwnerCases()
{
    return {
        { "another user's, in a shared folder", 01777, kOtherUser, true, true, false },
        { "our own, in a shared folder", 01777, ::geteuid(), false, false, false },
        { "the folder owner's", 01777, kFolderOwner, false, false, true },
        { "another user's, in a folder that is not sticky", 0777, kOtherUser, false, false, false },
        { "another user's, in a sticky folder its group may write", 01775, kOtherUser, false, true, false },
        { "another user's, in a sticky folder only its group may enter and write", 01770, kOtherUser, false, true, false },
        { "the folder owner's, in a sticky folder its group may write", 01770, kFolderOwner, false, false, true },
        { "another user's, in a sticky folder only its owner may write", 01755, kOtherUser, false, false, false },
    };
}

// A shared folder (mode 1777 unless told, owned by kFolderOwner where we may
// chown) and, outside it, the file a planted link aims at.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shared = dir.filePath(QStringLiteral("shared"));
        home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(home));
        ASSERT_NO_FATAL_FAILURE(SetFolderMode(01777));
        if (Root()) {
            ASSERT_EQ(::chown(Native(shared), kFolderOwner, gid_t(-1)), 0);
        }
        victim = QDir(home).filePath(QStringLiteral(".bashrc"));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(victim, kVictimBytes));
    }
    void SetFolderMode(mode_t mode) { ASSERT_EQ(::chmod(Native(shared), mode), 0); }
    static QByteArray Native(const QString& path) { return QFile::encodeName(path); }

    // A link made by owner: chowned where we may, else the link-owner seam
    // stands in for it while the returned scope lives.
    std::unique_ptr<TSaveLinkOwnerScope> PlantLink(const QString& link, const QString& target, uid_t owner)
    {
        EXPECT_EQ(::symlink(Native(target).constData(), Native(link).constData()), 0);
        if (Root()) {
            EXPECT_EQ(::lchown(Native(link), owner, gid_t(-1)), 0);
            return nullptr;
        }
        return std::make_unique<TSaveLinkOwnerScope>(owner == kOtherUser ? kOtherUser : ::geteuid());
    }

    QTemporaryDir dir;
    QString shared, home, victim;
};

// The kernel's rule, case by case, through the one save every file goes through.
TEST_F(SharedFolder, ALinkIsFollowedOnlyWhereTheKernelsRuleAllowsIt)
{
    int n = 0;
    for (const TOwnerCase& c : OwnerCases()) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !Root())
            continue;
        ASSERT_NO_FATAL_FAILURE(SetFolderMode(c.folderMode));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(victim, kVictimBytes));
        const QString link = QDir(shared).filePath(QStringLiteral("report%1.par").arg(++n));
        const auto owner = PlantLink(link, victim, c.owner);
        QString error;
        EXPECT_EQ(SaveFileSafely(link, "<Parameter_Settings_File/>", &error), !c.linkRefused) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (c.linkRefused) {
            EXPECT_EQ(FileBytes(victim), kVictimBytes);
            EXPECT_TRUE(error.contains(link) && error.contains(victim)) << error.toStdString();
        } else {
            EXPECT_EQ(FileBytes(victim), QByteArray("<Parameter_Settings_File/>"));
        }
    }
    // A planted link to a folder of ours refuses a save below it just as well.
    ASSERT_NO_FATAL_FAILURE(SetFolderMode(01777));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(victim, kVictimBytes));
    const QString folderLink = QDir(shared).filePath(QStringLiteral("work"));
    const auto owner = PlantLink(folderLink, home, kOtherUser);
    QString why;
    EXPECT_TRUE(SaveTargetRefused(folderLink + QStringLiteral("/.bashrc"), &why));
    EXPECT_FALSE(SaveFileSafely(folderLink + QStringLiteral("/.bashrc"), "x"));
    EXPECT_EQ(FileBytes(victim), kVictimBytes);
}

// Parameter files, tables, threshold files, the settings file and every other
// saver refuse the planted link and leave the linked file as it was.
TEST_F(SharedFolder, EverySaverRefusesAnotherUsersLink)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    for (const TSaverCase& c : world.Cases()) {
        SCOPED_TRACE(c.name);
        const QString link = QDir(shared).filePath(QLatin1String(c.fileName));
        const auto owner = PlantLink(link, victim, kOtherUser);
        EXPECT_FALSE(c.Save(link));
        EXPECT_EQ(FileBytes(victim), kVictimBytes);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    }
    // The savers say why.
    const QString par = QDir(shared).filePath(QStringLiteral("p.par"));
    const auto owner = PlantLink(QDir(shared).filePath(QStringLiteral("settings2.ini")), victim, kOtherUser);
    EXPECT_EQ(world.paramSaver.SaveToFile(par, true), 0);
    EXPECT_EQ(world.paramSaver.LastErrorCodeATSave(), slerr::LinkRefused);
    TIniFile ini(QDir(shared).filePath(QStringLiteral("settings2.ini")));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("value"));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.ErrorString().contains(victim)) << ini.ErrorString().toStdString();
}

// Files written in place keep the link rule of our saves.
TEST_F(SharedFolder, FilesWrittenInPlaceRefuseAnotherUsersLink)
{
    TInPlaceWriters writers;
    int n = 0;
    for (const auto& w : writers.All()) {
        SCOPED_TRACE(w.name);
        ASSERT_NO_FATAL_FAILURE(WriteBytes(victim, kVictimBytes));
        const QString link = QDir(shared).filePath(QStringLiteral("append%1.txt").arg(++n));
        const auto owner = PlantLink(link, victim, kOtherUser);
        QString why;
        EXPECT_FALSE(w.open(link, why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(FileBytes(victim), kVictimBytes);
    }
}

// Another local user makes "att.log" (mode 0666) in the shared folder before
// us: writing our log or archive into it would let that user read them, so
// it is refused with the reason, as the kernel's protected_regular rule would
// refuse it. Our own file, the folder owner's, and any in a folder that is not
// shared are written.
TEST_F(SharedFolder, FilesWrittenInPlaceRefuseAnotherUsersFile)
{
    TInPlaceWriters writers;
    int n = 0;
    for (const TOwnerCase& o : OwnerCases()) {
        if (o.needsRoot && !Root())
            continue;
        ASSERT_NO_FATAL_FAILURE(SetFolderMode(o.folderMode));
        for (const auto& w : writers.All()) {
            SCOPED_TRACE(testing::Message() << o.name << ", " << w.name);
            const QString path = QDir(shared).filePath(QStringLiteral("att%1.log").arg(++n));
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, w.existing));
            ASSERT_EQ(::chmod(Native(path), 0666), 0);
            std::unique_ptr<TInPlaceOwnerScope> seam;
            if (Root())
                ASSERT_EQ(::chown(Native(path), o.owner, gid_t(-1)), 0);
            else if (o.owner != ::geteuid())
                seam = std::make_unique<TInPlaceOwnerScope>(o.owner);
            QString why;
            EXPECT_EQ(w.open(path, why), !o.fileRefused) << why.toStdString();
            if (o.fileRefused) {
                EXPECT_EQ(FileBytes(path), w.existing);
                EXPECT_TRUE(why.contains(QStringLiteral("another user"))) << why.toStdString();
            }
        }
    }
}

// Replaced rather than written in place, another user's file in a shared
// folder is refused just the same: the save would make that user's name ours.
TEST_F(SharedFolder, EverySaverRefusesAnotherUsersFileInASharedFolder)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    int n = 0;
    for (const TOwnerCase& o : OwnerCases()) {
        if (!o.fileRefused || (o.needsRoot && !Root()))
            continue;
        ASSERT_NO_FATAL_FAILURE(SetFolderMode(o.folderMode));
        for (const TSaverCase& c : world.Cases()) {
            SCOPED_TRACE(testing::Message() << o.name << ", " << c.name);
            const QString path = QDir(shared).filePath(QStringLiteral("%1-").arg(++n) + QLatin1String(c.fileName));
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kVictimBytes));
            ASSERT_EQ(::chmod(Native(path), 0666), 0);
            std::unique_ptr<TInPlaceOwnerScope> seam;
            if (Root()) {
                ASSERT_EQ(::chown(Native(path), o.owner, gid_t(-1)), 0);
            } else {
                seam = std::make_unique<TInPlaceOwnerScope>(o.owner);
            }
            EXPECT_FALSE(c.Save(path));
            EXPECT_EQ(FileBytes(path), kVictimBytes);
            EXPECT_TRUE(c.LastError().contains(QStringLiteral("another user")) && c.LastError().contains(path))
                << c.LastError().toStdString();
        }
    }
}

// The save checks its path and then opens it: a user who swaps a folder of
// theirs in the shared folder for a link to our home between the two steps
// must not make the save write our file. The walk opens every folder without
// following a link and looks again at what it finds; the hook stands where
// the swap would land.
TEST_F(SharedFolder, AFolderSwappedForALinkWhileASaveWalksIsRefused)
{
    const QString theirs = QDir(shared).filePath(QStringLiteral("att"));
    const QString moved = QDir(shared).filePath(QStringLiteral("att-moved"));
    auto makeTheirFolder = [&] {
        QFile::remove(theirs); // the link of the last swap
        QDir(moved).removeRecursively();
        ASSERT_TRUE(QDir().mkdir(theirs));
        ASSERT_EQ(::chmod(Native(theirs), 0777), 0);
        if (Root()) {
            ASSERT_EQ(::chown(Native(theirs), kOtherUser, gid_t(-1)), 0);
        }
    };
    // Links found count as the other user's where we cannot chown one.
    std::unique_ptr<TSaveLinkOwnerScope> linkOwner;
    if (!Root())
        linkOwner = std::make_unique<TSaveLinkOwnerScope>(kOtherUser);
    int swaps = 0;
    const TSaveWalkHookScope hook([&](const QString& folder) {
        if (folder != theirs || !QFileInfo(theirs).isDir() || QFileInfo(theirs).isSymLink())
            return;
        ++swaps;
        EXPECT_EQ(::rename(Native(theirs), Native(moved)), 0);
        EXPECT_EQ(::symlink(Native(home).constData(), Native(theirs).constData()), 0);
        if (Root()) {
            EXPECT_EQ(::lchown(Native(theirs), kOtherUser, gid_t(-1)), 0);
        }
    });

    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    std::vector<TSaverCase> writers = world.Cases();
    writers.push_back({ "one safe save", ".bashrc",
                        [](const QString& p) { return SaveFileSafely(p, "export PATH=/tmp/theirs:$PATH\n"); }, {} });
    TInPlaceWriters inPlace;
    for (const auto& w : inPlace.All())
        writers.push_back({ w.name, ".bashrc", [open = w.open](const QString& p) {
                               QString why;
                               return open(p, why);
                           }, {} });
    for (const TSaverCase& c : writers) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(makeTheirFolder());
        // Our own file of that name in our home: what the swap aims at.
        const QString ours = QDir(home).filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(ours, kVictimBytes));
        const int before = swaps;
        EXPECT_FALSE(c.Save(QDir(theirs).filePath(QLatin1String(c.fileName))));
        EXPECT_EQ(swaps, before + 1) << "the folder was swapped while the save walked";
        EXPECT_EQ(FileBytes(ours), kVictimBytes);
        if (c.LastError) {
            EXPECT_TRUE(c.LastError().contains(theirs)) << c.LastError().toStdString();
        }
    }
}

TEST_F(SharedFolder, TheOverwriteQuestionNamesALinksRealTarget)
{
    const QString question = QStringLiteral("The file already exists!\r\nOverwrite?");
    const QString plain = QDir(home).filePath(QStringLiteral("plain.par"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(plain, "x"));
    EXPECT_EQ(OverwriteQuestionText(question, plain), question);
    const QString link = QDir(home).filePath(QStringLiteral("report.par"));
    ASSERT_EQ(::symlink(Native(victim).constData(), Native(link).constData()), 0);
    const QString asked = OverwriteQuestionText(question, link);
    EXPECT_TRUE(asked.startsWith(question));
    EXPECT_TRUE(asked.contains(victim)) << asked.toStdString();
    // A dangling link counts as a file: saving would create its target.
    const QString dangling = QDir(home).filePath(QStringLiteral("dangling.par"));
    ASSERT_EQ(::symlink(Native(home + QStringLiteral("/new.par")).constData(), Native(dangling).constData()), 0);
    EXPECT_TRUE(SaveTargetExists(dangling));
    EXPECT_TRUE(OverwriteQuestionText(question, dangling).contains(home + QStringLiteral("/new.par")));
}

// What a save killed between writing and renaming leaves:
// .<name>.tarvo2-save-XXXXXX. Files the user named beside it stay, whatever
// their suffix (QSaveFile's <name>.XXXXXX was once taken for ours).
TEST(StaleSaveTemporaries, TheNextSaveOfAFileRemovesOnlyItsOwnStaleTemporaries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    const time_t hourAgo = ::time(nullptr) - 3600;
    auto make = [&](const QString& name, bool old) {
        const QString path = dir.filePath(name);
        WriteBytes(path, "partial");
        if (old) {
            const utimbuf times { hourAgo, hourAgo };
            EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
        }
        return path;
    };
    for (const TSaverCase& c : world.Cases()) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.fileName);
        const QString ours = QLatin1Char('.') + name + QStringLiteral(".tarvo2-save-");
        const QStringList stale { make(ours + QStringLiteral("aBcD12"), true), make(ours + QStringLiteral("XyZwvU"), true) };
        const QStringList kept {
            make(name + QStringLiteral(".backup"), true), // the user's own files
            make(name + QStringLiteral(".151225"), true),
            make(name + QStringLiteral(".ABCDEF"), true),
            make(name + QStringLiteral(".aBcD12"), true),
            make(name + QStringLiteral(".bak"), true),
            make(ours + QStringLiteral("QrStUv"), false), // a save running now
            make(ours + QStringLiteral("aBcD123"), true),
            make(ours + QStringLiteral("aB-D12"), true),
            make(QStringLiteral(".x") + name + QStringLiteral(".tarvo2-save-aBcD12"), true), // another file's
        };
        EXPECT_TRUE(c.Save(dir.filePath(name)));
        for (const QString& p : stale)
            EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
        for (const QString& p : kept)
            EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    }
}

// A name near the longest a folder takes: the temporary file's name is cut to
// fit, and the save still finds its own stale ones.
TEST(StaleSaveTemporaries, ALongNameSavesAndItsStaleTemporaryIsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QString(250, QLatin1Char('n')) + QStringLiteral(".par"));
    ASSERT_TRUE(SaveFileSafely(target, "first"));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { QFileInfo(target).fileName() }) << "no temporary file stays";
    const QString stale = dir.filePath(QLatin1Char('.') + QString(235, QLatin1Char('n')) + QStringLiteral(".tarvo2-save-aBcD12"));
    WriteBytes(stale, "partial");
    const utimbuf old { ::time(nullptr) - 3600, ::time(nullptr) - 3600 };
    ASSERT_EQ(::utime(QFile::encodeName(stale).constData(), &old), 0);
    EXPECT_EQ(StaleSaveTemporaries(target), QStringList { stale });
    ASSERT_TRUE(SaveFileSafely(target, "second"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(FileBytes(target), QByteArray("second"));
}

// Never a link, a folder or another user's file, even under our naming.
TEST(StaleSaveTemporaries, OnlyOurOwnPlainFilesCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("report.par"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    WriteBytes(elsewhere, "keep");
    const QString ours = dir.filePath(QStringLiteral(".report.par.tarvo2-save-"));
    const QString link = ours + QStringLiteral("LnKaaa");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(ours + QStringLiteral("DiRaaa")));
    const QString foreign = ours + QStringLiteral("OtHeRs");
    WriteBytes(foreign, "theirs");
    const utimbuf old { ::time(nullptr) - 3600, ::time(nullptr) - 3600 };
    for (const QString& p : { elsewhere, foreign, ours + QStringLiteral("DiRaaa") })
        ASSERT_EQ(::utime(QFile::encodeName(p).constData(), &old), 0);
    if (Root()) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kOtherUser, gid_t(-1)), 0);
    }
    ASSERT_TRUE(SaveFileSafely(target, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(elsewhere), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(ours + QStringLiteral("DiRaaa")).isDir());
    EXPECT_EQ(QFileInfo::exists(foreign), Root()) << "another user's file stays; ours (as non-root) is stale";
}

} // namespace
