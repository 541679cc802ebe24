#pragma once
// The program's own user levels and the service-mode login that raises them.
// No password is built into the program: each level's salted digest is a key
// of the settings file, written by the command-line option below. A level
// without a digest cannot be unlocked. Wrong entries in a row lock the login
// for a growing time, kept in the settings file so that neither reopening the
// dialog nor restarting the program resets it.
#include "core/PasswordDigest.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QTextStream;
class TIniFile;

inline constexpr uint8_t kNormalUserLevel = 17;
inline constexpr uint8_t kSuperUserLevel = 51;
inline constexpr uint8_t kCalUserLevel = 119;
inline constexpr uint8_t kServiceUserLevel = 127;

enum TServiceLevelUser { slu_SuperUser, slu_CalUser, slu_ServiceUser };
inline constexpr int kServiceLevelUserCount = 3;

uint8_t ServiceLevelOf(TServiceLevelUser user);
// The digits a level's password must end with: 4 for the super user, else 5.
int ServiceLevelNumberDigits(TServiceLevelUser user);
QString ServiceLevelUserName(TServiceLevelUser user);
// 51, 119, 127 or the settings key names; false for anything else.
bool ServiceLevelUserFromText(const QString& text, TServiceLevelUser& user);

// The number formed by the last k characters, without leading zeros, or "-1"
// when there are fewer than k characters or they are not all digits.
QString ServiceLevelNumberText(const QString& password, int k);

// Settings file section and the key of each level.
QString ServiceLevelPasswordSection();
QString ServiceLevelPasswordKey(TServiceLevelUser user);

// The configured digests; empty or malformed ones count as not configured.
class TServiceLevelPasswords {
public:
    void ReadFromIni(const TIniFile& ini);
    static TServiceLevelPasswords ReadFromFile(const QString& settingsFile);

    void SetDigest(TServiceLevelUser user, const QString& digest) { FDigest[user] = digest; }
    const QString& Digest(TServiceLevelUser user) const { return FDigest[user]; }
    bool IsConfigured(TServiceLevelUser user) const;

private:
    QString FDigest[kServiceLevelUserCount];
};

struct TServiceLevelPossible {
    bool SuperUser = true;
    bool CalUser = false;
    bool ServiceUser = false;
    bool Of(TServiceLevelUser user) const;
};

// The granted level, or kNormalUserLevel when the entry unlocks none. Levels
// are tried super, calibration, service; the first whose digest matches
// decides: granted when the entry ends with that level's digits, else refused.
uint8_t CheckServiceLevelPassword(const QString& password, const TServiceLevelPossible& possible,
                                  const TServiceLevelPasswords& passwords);

// Levels the caller allows but no digest is configured for.
QStringList UnconfiguredServiceLevels(const TServiceLevelPossible& possible, const TServiceLevelPasswords& passwords);
bool AnyServiceLevelUnlockable(const TServiceLevelPossible& possible, const TServiceLevelPasswords& passwords);

// The longest password the service-mode dialog takes.
inline constexpr int kServiceLevelPasswordMaxLength = 32;

enum TSetServiceLevelPasswordResult {
    sslp_Ok,
    sslp_Empty,
    sslp_TooLong,
    sslp_NoNumberEnding,
    sslp_FileUnreadable,
    sslp_WriteFailed
};

// Writes the level's new salted digest into the settings file (other keys
// stay as they are) and narrows the file to its owner. An empty password
// clears the level. A failed read or write gives why: the file and the reason.
TSetServiceLevelPasswordResult SetServiceLevelPassword(const QString& settingsFile, TServiceLevelUser user,
                                                       const QString& password,
                                                       int iterations = kPasswordDigestIterations,
                                                       QString* why = nullptr);
TSetServiceLevelPasswordResult ClearServiceLevelPassword(const QString& settingsFile, TServiceLevelUser user,
                                                         QString* why = nullptr);
// why: the reason, added to sslp_FileUnreadable's and sslp_WriteFailed's text.
QString SetServiceLevelPasswordResultText(TSetServiceLevelPasswordResult result, TServiceLevelUser user,
                                          const QString& why = QString());
// A written digest narrows the settings file to its owner (0600, no access
// list), unlike the program's other saves, which keep a file's mode: said
// after every set or removed password.
QString ServiceLevelFileNarrowedText();

// Consecutive wrong service logins. From the fourth on, each one locks the
// login: 30 s, doubled for every further one, at most 15 minutes. A granted
// login clears the count. With a settings file the count and the lock's end
// are kept there, so neither a new dialog nor a restart of the program
// starts with fresh tries.
class TServiceLevelLoginGuard {
public:
    // Milliseconds of the wall clock: a lock's end outlives the run.
    using TClock = std::function<qint64()>;
    explicit TServiceLevelLoginGuard(TClock clock = {});

    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kLongestLockMs = 15 * 60 * 1000;
    static qint64 LockoutMsAfter(int failuresInRow);

    // Reads the kept state from the file (none: the run's own state only).
    void SetSettingsFile(const QString& settingsFile);
    // The same from the file's content already read (the start reads it once).
    void SetSettingsFile(const QString& settingsFile, const TIniFile& read);
    // Takes the state of the file again: another window or copy may have counted.
    void Reload();

    qint64 RemainingLockMs() const;
    bool Locked() const { return RemainingLockMs() > 0; }
    int FailuresInRow() const { return FFailures; }
    void RegisterFailure();
    void RegisterSuccess();

private:
    void Store();
    void TakeState(const TIniFile& ini);

    TClock FClock;
    QString FSettingsFile;
    // False after a failed write: the file then misses failures this guard
    // counted, so the run goes on counting by itself.
    bool FFileUpToDate = true;
    int FFailures = 0;
    qint64 FLockedUntil = 0;
};

// Settings file section and keys of the kept login state.
QString ServiceLevelLoginSection();

// The one guard of the running program.
TServiceLevelLoginGuard& ProgramServiceLevelLoginGuard();

// Command-line form: "--set-level-password=<level>" reads the new password
// twice from the input and writes its digest; "--clear-level-password=<level>"
// removes it. <level> is 51, 119, 127, SuperUser, CalibrationUser or
// ServiceUser. Returns the exit code, or nothing when neither option is given.
std::optional<int> RunServiceLevelPasswordCommand(const QStringList& arguments, const QString& settingsFile,
                                                  QTextStream& in, QTextStream& out,
                                                  int iterations = kPasswordDigestIterations);
// The same on the process's console; the typed password is not echoed.
std::optional<int> RunServiceLevelPasswordCommandOnConsole(const QStringList& arguments, const QString& settingsFile);
