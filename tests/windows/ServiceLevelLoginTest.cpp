#include "windows/ServiceLevelLogin.h"

#include "core/IniFile.h"
#include "core/SafeFileSave.h"

#include <QFile>
#include <cerrno>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Few rounds keep the tests quick; the rounds are part of each digest text.
constexpr int kTestRounds = 50;

TServiceLevelPasswords AllConfigured()
{
    TServiceLevelPasswords p;
    p.SetDigest(slu_SuperUser, MakePasswordDigest(QStringLiteral("super-0042"), kTestRounds));
    p.SetDigest(slu_CalUser, MakePasswordDigest(QStringLiteral("cal-12345"), kTestRounds));
    p.SetDigest(slu_ServiceUser, MakePasswordDigest(QStringLiteral("svc-00777"), kTestRounds));
    return p;
}

TEST(ServiceLevelLogin, NumberTextOfTheLastCharacters)
{
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("abc0042"), 4), QStringLiteral("42"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("0000"), 4), QStringLiteral("0"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("x12345"), 5), QStringLiteral("12345"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("123"), 4), QStringLiteral("-1"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("ab-123"), 4), QStringLiteral("-1"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("ab 123"), 4), QStringLiteral("-1"));
    EXPECT_EQ(ServiceLevelNumberText(QStringLiteral("abc12x"), 4), QStringLiteral("-1"));
}

struct TLoginCase {
    const char* Password;
    bool Super, Cal, Service;
    uint8_t Level;
};

TEST(ServiceLevelLogin, LevelPerPasswordAndAllowedLevels)
{
    const TServiceLevelPasswords passwords = AllConfigured();
    const TLoginCase cases[] = {
        {"super-0042", true, false, false, kSuperUserLevel},
        {"cal-12345", true, false, false, kNormalUserLevel}, // only the super user allowed
        {"svc-00777", true, false, false, kNormalUserLevel},
        {"cal-12345", true, true, false, kCalUserLevel},
        {"svc-00777", true, true, false, kNormalUserLevel},
        {"svc-00777", true, true, true, kServiceUserLevel},
        {"super-0042", false, true, true, kNormalUserLevel},
        {"SUPER-0042", true, true, true, kNormalUserLevel}, // case counts
        {"super-004", true, true, true, kNormalUserLevel},
        {"", true, true, true, kNormalUserLevel},
    };
    for (const TLoginCase& c : cases) {
        TServiceLevelPossible possible;
        possible.SuperUser = c.Super;
        possible.CalUser = c.Cal;
        possible.ServiceUser = c.Service;
        EXPECT_EQ(CheckServiceLevelPassword(QString::fromUtf8(c.Password), possible, passwords), c.Level) << c.Password;
    }
}

TEST(ServiceLevelLogin, MatchingDigestWithoutTheNumberEndingIsRefused)
{
    // A digest put into the file by hand for a password without the digits.
    TServiceLevelPasswords passwords;
    passwords.SetDigest(slu_SuperUser, MakePasswordDigest(QStringLiteral("letters-only"), kTestRounds));
    passwords.SetDigest(slu_CalUser, MakePasswordDigest(QStringLiteral("letters-only"), kTestRounds));
    const TServiceLevelPossible all{true, true, true};
    // The super user's digest matches first and decides: no other level is tried.
    EXPECT_EQ(CheckServiceLevelPassword(QStringLiteral("letters-only"), all, passwords), kNormalUserLevel);
}

TEST(ServiceLevelLogin, LevelWithoutDigestCannotBeUnlocked)
{
    TServiceLevelPasswords passwords;
    const TServiceLevelPossible all{true, true, true};
    EXPECT_FALSE(AnyServiceLevelUnlockable(all, passwords));
    EXPECT_EQ(UnconfiguredServiceLevels(all, passwords).size(), 3);
    // A bare MD5 text left from elsewhere is no digest either.
    passwords.SetDigest(slu_CalUser, QStringLiteral("0CC175B9C0F1B6A831C399E269772661"));
    EXPECT_FALSE(passwords.IsConfigured(slu_CalUser));
    EXPECT_EQ(CheckServiceLevelPassword(QStringLiteral("a"), all, passwords), kNormalUserLevel);
    passwords.SetDigest(slu_ServiceUser, MakePasswordDigest(QStringLiteral("svc-00777"), kTestRounds));
    EXPECT_TRUE(AnyServiceLevelUnlockable(all, passwords));
    EXPECT_EQ(UnconfiguredServiceLevels(all, passwords), QStringList({ServiceLevelUserName(slu_SuperUser), ServiceLevelUserName(slu_CalUser)}));
    EXPECT_FALSE(AnyServiceLevelUnlockable(TServiceLevelPossible{true, true, false}, passwords));
}

TEST(ServiceLevelLogin, LockoutGrowsAndOutlivesTheDialog)
{
    qint64 now = 1000;
    TServiceLevelLoginGuard guard([&now] { return now; });
    for (int i = 0; i < 3; ++i) {
        guard.RegisterFailure();
        EXPECT_FALSE(guard.Locked()) << i;
    }
    guard.RegisterFailure(); // the fourth
    EXPECT_EQ(guard.RemainingLockMs(), 30000);
    now += 29999;
    EXPECT_TRUE(guard.Locked());
    now += 1;
    EXPECT_FALSE(guard.Locked());
    guard.RegisterFailure();
    EXPECT_EQ(guard.RemainingLockMs(), 60000);
    now += 60000;
    guard.RegisterFailure();
    EXPECT_EQ(guard.RemainingLockMs(), 120000);
    guard.RegisterSuccess();
    EXPECT_FALSE(guard.Locked());
    EXPECT_EQ(guard.FailuresInRow(), 0);

    EXPECT_EQ(TServiceLevelLoginGuard::LockoutMsAfter(3), 0);
    EXPECT_EQ(TServiceLevelLoginGuard::LockoutMsAfter(8), 480000);
    EXPECT_EQ(TServiceLevelLoginGuard::LockoutMsAfter(9), 900000); // at most 15 minutes
    EXPECT_EQ(TServiceLevelLoginGuard::LockoutMsAfter(500), 900000);
}

class ServiceLevelPasswordFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("settings.ini"));
        QFile f(FFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[MainForm]\nTop=10\n");
    }
    int Run(const QStringList& args, const QString& input, QString* output = nullptr)
    {
        QString in = input;
        QString out;
        QTextStream inStream(&in);
        QTextStream outStream(&out);
        const std::optional<int> rc = RunServiceLevelPasswordCommand(args, FFile, inStream, outStream, kTestRounds);
        outStream.flush();
        if (output)
            *output = out;
        return rc ? *rc : -100;
    }
    QTemporaryDir FDir;
    QString FFile;
};

TEST_F(ServiceLevelPasswordFile, SetByCommandLineThenLogIn)
{
    QString out;
    // The one save that narrows a file others could read, and says so.
    const auto ownerOnly = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(FFile).constData(), &st) == 0 && (st.st_mode & 07777) == 0600;
    };
    ASSERT_TRUE(QFile::setPermissions(FFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=119")}, QStringLiteral("Cal-Pass-24680\nCal-Pass-24680\n"), &out), 0) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("Cal-Pass"))); // never echoed back
    EXPECT_TRUE(ownerOnly());
    EXPECT_TRUE(out.contains(ServiceLevelFileNarrowedText())) << qPrintable(out);
    const TIniFile ini(FFile);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 0), 10); // other keys kept
    const QString digest = ini.ReadString(ServiceLevelPasswordSection(), QStringLiteral("CalibrationUser"), QString());
    EXPECT_TRUE(digest.startsWith(QStringLiteral("PBKDF2-SHA256$"))) << qPrintable(digest);
    EXPECT_FALSE(digest.contains(QStringLiteral("Cal-Pass")));

    const TServiceLevelPasswords passwords = TServiceLevelPasswords::ReadFromFile(FFile);
    EXPECT_TRUE(passwords.IsConfigured(slu_CalUser));
    EXPECT_FALSE(passwords.IsConfigured(slu_SuperUser));
    EXPECT_EQ(CheckServiceLevelPassword(QStringLiteral("Cal-Pass-24680"), {true, true, false}, passwords), kCalUserLevel);

    ASSERT_TRUE(QFile::setPermissions(FFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(Run({QStringLiteral("--clear-level-password=CalibrationUser")}, QString(), &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("is removed"))) << qPrintable(out);
    EXPECT_TRUE(ownerOnly());
    EXPECT_TRUE(out.contains(ServiceLevelFileNarrowedText())) << qPrintable(out);
    EXPECT_FALSE(TServiceLevelPasswords::ReadFromFile(FFile).IsConfigured(slu_CalUser));

    // A second clear finds nothing to remove and says so.
    EXPECT_EQ(Run({QStringLiteral("--clear-level-password=CalibrationUser")}, QString(), &out), 0);
    EXPECT_FALSE(out.contains(QStringLiteral("is removed"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("has no password"))) << qPrintable(out);
}

TEST_F(ServiceLevelPasswordFile, RefusedInputsLeaveTheFileAlone)
{
    QString out;
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=51")}, QStringLiteral("abc-1234\nabc-1235\n"), &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("do not match")));
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=51")}, QStringLiteral("no-digits\nno-digits\n"), &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("4 digits"))) << qPrintable(out);
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=127")}, QStringLiteral("x-1234\nx-1234\n"), &out), 1); // needs five
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=127")}, QStringLiteral("\n\n"), &out), 1);
    // Longer than the dialog's entry takes: it could never be typed there.
    const QString longest = QString(27, QLatin1Char('x')) + QStringLiteral("12345");
    EXPECT_EQ(SetServiceLevelPassword(FFile, slu_ServiceUser, longest + QLatin1Char('6'), kTestRounds), sslp_TooLong);
    EXPECT_EQ(Run({QStringLiteral("--set-level-password=52")}, QStringLiteral("a-1234\na-1234\n"), &out), 2);
    EXPECT_FALSE(TIniFile(FFile).SectionExists(ServiceLevelPasswordSection()));
    EXPECT_EQ(SetServiceLevelPassword(FFile, slu_ServiceUser, longest, kTestRounds), sslp_Ok);
    EXPECT_EQ(Run({QStringLiteral("other.par")}, QString()), -100); // not our option: the program goes on
}

// A settings file that cannot be written: the command says which and why.
TEST_F(ServiceLevelPasswordFile, AFailedWriteNamesTheFileAndTheReason)
{
    QString out;
    {
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        EXPECT_EQ(Run({QStringLiteral("--set-level-password=119")}, QStringLiteral("Cal-Pass-24680\nCal-Pass-24680\n"), &out), 1);
    }
    EXPECT_TRUE(out.contains(QStringLiteral("The settings file could not be written.\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(FFile) && out.contains(SystemErrorText(ENOSPC))) << qPrintable(out);
    EXPECT_FALSE(TIniFile(FFile).SectionExists(ServiceLevelPasswordSection()));
}

} // namespace

// The count of wrong passwords and the lock's end live in the settings file:
// a guard made later (a new dialog, a new run) goes on from them; the other
// settings stay; a granted login takes the section away.
TEST_F(ServiceLevelPasswordFile, LoginGuardKeepsItsStateInTheSettingsFile)
{
    qint64 now = 1'700'000'000'000;
    const auto clock = [&now] { return now; };
    const QFileDevice::Permissions mode = QFile::permissions(FFile);
    TServiceLevelLoginGuard first(clock);
    first.SetSettingsFile(FFile);
    for (int i = 0; i < 4; ++i)
        first.RegisterFailure();
    ASSERT_EQ(first.RemainingLockMs(), 30000);

    TServiceLevelLoginGuard restarted(clock);
    restarted.SetSettingsFile(FFile);
    EXPECT_EQ(restarted.FailuresInRow(), 4);
    EXPECT_EQ(restarted.RemainingLockMs(), 30000);
    now += 30000;
    restarted.RegisterFailure(); // the fifth: twice as long
    first.Reload();
    EXPECT_EQ(first.FailuresInRow(), 5);
    EXPECT_EQ(first.RemainingLockMs(), 60000);
    // The count is no secret: the file keeps the mode its owner gave it.
    EXPECT_EQ(QFile::permissions(FFile), mode);
    EXPECT_EQ(TIniFile(FFile).ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 0), 10);

    // A lock's end that lies beyond the longest lock (a clock set back, an
    // edited file) counts as the longest lock from now.
    {
        TIniFile ini(FFile);
        ini.WriteString(ServiceLevelLoginSection(), QStringLiteral("LockedUntil"), QString::number(now + 86'400'000));
        ASSERT_TRUE(ini.UpdateFile());
    }
    first.Reload();
    EXPECT_EQ(first.RemainingLockMs(), TServiceLevelLoginGuard::kLongestLockMs);

    first.RegisterSuccess();
    EXPECT_FALSE(TIniFile(FFile).SectionExists(ServiceLevelLoginSection()));
    restarted.Reload();
    EXPECT_EQ(restarted.FailuresInRow(), 0);
    EXPECT_FALSE(restarted.Locked());
}

// A settings file that cannot be written keeps no state, but the run still
// counts and locks by itself.
TEST_F(ServiceLevelPasswordFile, LoginGuardLocksAlsoWhenTheFileCannotBeWritten)
{
    qint64 now = 1'700'000'000'000;
    TServiceLevelLoginGuard guard([&now] { return now; });
    guard.SetSettingsFile(FFile);
    TSafeSaveFailureScope fullDisk(TSafeSaveStage::Flush);
    for (int i = 0; i < 4; ++i)
        guard.RegisterFailure();
    EXPECT_EQ(guard.FailuresInRow(), 4);
    EXPECT_EQ(guard.RemainingLockMs(), 30000);
    EXPECT_FALSE(TIniFile(FFile).SectionExists(ServiceLevelLoginSection()));
}
