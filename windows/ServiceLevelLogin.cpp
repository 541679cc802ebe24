/*
 * Stores, checks and removes the passwords that unlock the service levels, and slows down repeated
 * wrong entries. Passwords are kept as digests in one section of the settings file;
 * CheckServiceLevelPassword turns a typed password into a level by comparing it with them.
 * TServiceLevelLoginGuard counts wrong entries in a row and keeps the count and the end of the
 * lock in another section, so both outlast a restart. The guard does not check passwords itself:
 * its caller asks RemainingLockMs and reports each outcome. The command-line functions at the end
 * set or clear a password through the same writing path.
 */
#include "windows/ServiceLevelLogin.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The order matters to CheckServiceLevelPassword, which stops at the first digest that matches: a
// password stored for two levels gives the one listed earlier here.
constexpr TServiceLevelUser kUsers[] = {slu_SuperUser, slu_CalUser, slu_ServiceUser};

QString TrServiceLevelLogin(const char* text)
{
    return QCoreApplication::translate("ServiceLevelLogin", text);
}

// While alive, the terminal does not echo what is typed.
class TEchoOff {
public:
    TEchoOff()
    {
        // When input is a pipe or a file there is no echo to switch off; FActive then stays false
        // and the destructor leaves the terminal settings alone.
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &FSaved) != 0)
            return;
        termios quiet = FSaved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        FActive = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~TEchoOff()
    {
        if (FActive)
            tcsetattr(STDIN_FILENO, TCSANOW, &FSaved);
    }
    // A copy would put the saved settings back when it dies, while the first object still needs
    // the echo off.
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;
    bool Active() const { return FActive; }

private:
    termios FSaved{};
    bool FActive = false;
};

QString ReadSecretLine(QTextStream& in, QTextStream& out, const QString& prompt, bool echoOff)
{
    out << prompt << Qt::flush;
    QString line = in.readLine();
    // With the echo off the user's Enter does not show either, so the line break is written here;
    // otherwise the next text would continue on the prompt's line.
    if (echoOff)
        out << '\n' << Qt::flush;
    return line;
}

} // namespace

uint8_t ServiceLevelOf(TServiceLevelUser user)
{
    // The switches over the user have no default, so a compiler can warn when a new enumerator is
    // not handled; the return after the switch serves the service user.
    switch (user) {
    case slu_SuperUser: return kSuperUserLevel;
    case slu_CalUser: return kCalUserLevel;
    case slu_ServiceUser: break;
    }
    return kServiceUserLevel;
}

int ServiceLevelNumberDigits(TServiceLevelUser user)
{
    return user == slu_SuperUser ? 4 : 5;
}

QString ServiceLevelUserName(TServiceLevelUser user)
{
    switch (user) {
    case slu_SuperUser: return TrServiceLevelLogin("Super user");
    case slu_CalUser: return TrServiceLevelLogin("Calibration user");
    case slu_ServiceUser: break;
    }
    return TrServiceLevelLogin("Service user");
}

// Accepts the level's number or its settings key, the key in any case: "calibrationuser" gives
// slu_CalUser. When nothing fits, user is left as it was.
bool ServiceLevelUserFromText(const QString& text, TServiceLevelUser& user)
{
    for (TServiceLevelUser u : kUsers) {
        if (text == QString::number(ServiceLevelOf(u)) || text.compare(ServiceLevelPasswordKey(u), Qt::CaseInsensitive) == 0) {
            user = u;
            return true;
        }
    }
    return false;
}

// Gives the number in the last k characters without its leading zeros, or "-1" when there is none.
// With k = 5, "abc00123" gives "123"; with k = 4, "ab12" gives "-1" because its tail holds
// letters, and so does a password shorter than k.
QString ServiceLevelNumberText(const QString& password, int k)
{
    if (k < 1 || password.size() < k)
        return QStringLiteral("-1");
    const QString tail = password.right(k);
    // Compared with '0' to '9' directly, since QChar::isDigit would also take the digits of other
    // scripts. At the four or five digits used here the number fits an unsigned int.
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("-1");
    return QString::number(tail.toUInt());
}

QString ServiceLevelPasswordSection()
{
    return QStringLiteral("ServiceLevelPasswords");
}

QString ServiceLevelPasswordKey(TServiceLevelUser user)
{
    switch (user) {
    case slu_SuperUser: return QStringLiteral("SuperUser");
    case slu_CalUser: return QStringLiteral("CalibrationUser");
    case slu_ServiceUser: break;
    }
    return QStringLiteral("ServiceUser");
}

// A missing key reads as an empty digest, which replaces what an earlier read had put there.
void TServiceLevelPasswords::ReadFromIni(const TIniFile& ini)
{
    for (TServiceLevelUser u : kUsers)
        FDigest[u] = ini.ReadString(ServiceLevelPasswordSection(), ServiceLevelPasswordKey(u), QString());
}

TServiceLevelPasswords TServiceLevelPasswords::ReadFromFile(const QString& settingsFile)
{
    TServiceLevelPasswords passwords;
    if (settingsFile.isEmpty())
        return passwords;
    const TIniFile ini(settingsFile);
    passwords.ReadFromIni(ini);
    return passwords;
}

bool TServiceLevelPasswords::IsConfigured(TServiceLevelUser user) const
{
    // Text in the settings file that does not have the form of a digest counts as no password.
    return IsPasswordDigest(FDigest[user]);
}

bool TServiceLevelPossible::Of(TServiceLevelUser user) const
{
    switch (user) {
    case slu_SuperUser: return SuperUser;
    case slu_CalUser: return CalUser;
    case slu_ServiceUser: break;
    }
    return ServiceUser;
}

// Returns the level the password unlocks, or the normal level when it is empty or fits none.
// Levels that are not possible or have no digest are passed over before the password is compared.
uint8_t CheckServiceLevelPassword(const QString& password, const TServiceLevelPossible& possible,
                                  const TServiceLevelPasswords& passwords)
{
    if (password.isEmpty())
        return kNormalUserLevel;
    for (TServiceLevelUser u : kUsers) {
        if (!possible.Of(u) || !passwords.IsConfigured(u))
            continue;
        // A matching digest alone is not enough: the password must also end in the level's digits,
        // the rule SetServiceLevelPassword applies when storing. The first match decides, so a
        // password that fails this rule gives the normal level without a look at the remaining
        // levels.
        if (PasswordMatchesDigest(password, passwords.Digest(u)))
            return ServiceLevelNumberText(password, ServiceLevelNumberDigits(u)) != QLatin1String("-1") ? ServiceLevelOf(u)
                                                                                                           : kNormalUserLevel;
    }
    return kNormalUserLevel;
}

QStringList UnconfiguredServiceLevels(const TServiceLevelPossible& possible, const TServiceLevelPasswords& passwords)
{
    QStringList names;
    for (TServiceLevelUser u : kUsers)
        if (possible.Of(u) && !passwords.IsConfigured(u))
            names << ServiceLevelUserName(u);
    return names;
}

bool AnyServiceLevelUnlockable(const TServiceLevelPossible& possible, const TServiceLevelPasswords& passwords)
{
    return std::any_of(std::begin(kUsers), std::end(kUsers),
                       [&](TServiceLevelUser u) { return possible.Of(u) && passwords.IsConfigured(u); });
}

namespace {

// Setting and clearing share this path; an empty digest means that the key is deleted. The changes
// reach the disk only with UpdateFile, so every return before it leaves the file as it was.
TSetServiceLevelPasswordResult WriteLevelDigest(const QString& settingsFile, TServiceLevelUser user, const QString& digest,
                                                QString* why)
{
    TIniFile ini(settingsFile);
    if (!ini.LoadOk()) {
        if (why)
            *why = ini.ErrorString();
        return sslp_FileUnreadable;
    }
    if (digest.isEmpty())
        ini.DeleteKey(ServiceLevelPasswordSection(), ServiceLevelPasswordKey(user));
    else if (!ini.WriteString(ServiceLevelPasswordSection(), ServiceLevelPasswordKey(user), digest))
        return sslp_WriteFailed;
    // The digests are the owner's alone: the file is narrowed to its owner,
    // whatever mode and access list it had (the message says so).
    if (ini.UpdateFile(TSafeSaveAccess::OwnerOnly))
        return sslp_Ok;
    if (why)
        *why = ini.ErrorString();
    return sslp_WriteFailed;
}

} // namespace

TSetServiceLevelPasswordResult SetServiceLevelPassword(const QString& settingsFile, TServiceLevelUser user,
                                                       const QString& password, int iterations, QString* why)
{
    if (password.isEmpty())
        return sslp_Empty;
    if (password.size() > kServiceLevelPasswordMaxLength)
        return sslp_TooLong;
    // Without this check a password could be stored that CheckServiceLevelPassword would match and
    // still answer with the normal level.
    if (ServiceLevelNumberText(password, ServiceLevelNumberDigits(user)) == QLatin1String("-1"))
        return sslp_NoNumberEnding;
    const QString digest = MakePasswordDigest(password, iterations);
    // An empty digest must not go further: WriteLevelDigest would take it as the order to delete
    // the password already stored.
    if (digest.isEmpty())
        return sslp_WriteFailed;
    return WriteLevelDigest(settingsFile, user, digest, why);
}

TSetServiceLevelPasswordResult ClearServiceLevelPassword(const QString& settingsFile, TServiceLevelUser user, QString* why)
{
    return WriteLevelDigest(settingsFile, user, QString(), why);
}

QString SetServiceLevelPasswordResultText(TSetServiceLevelPasswordResult result, TServiceLevelUser user, const QString& why)
{
    switch (result) {
    case sslp_Ok:
        return TrServiceLevelLogin("The password of level %1 (%2) is stored.").arg(ServiceLevelOf(user)).arg(ServiceLevelUserName(user))
            + QLatin1Char('\n') + ServiceLevelFileNarrowedText();
    case sslp_Empty: return TrServiceLevelLogin("The password can not be empty.");
    case sslp_TooLong: return TrServiceLevelLogin("The password can be at most %1 characters long.").arg(kServiceLevelPasswordMaxLength);
    case sslp_NoNumberEnding:
        return TrServiceLevelLogin("The password of level %1 must end with %2 digits.").arg(ServiceLevelOf(user)).arg(ServiceLevelNumberDigits(user));
    case sslp_FileUnreadable:
    case sslp_WriteFailed: break;
    }
    // Only the two file failures get here, and only they carry the reason in why, on a line of its
    // own when there is one.
    const QString text = result == sslp_FileUnreadable
        ? TrServiceLevelLogin("The settings file exists but can not be read; it was left unchanged.")
        : TrServiceLevelLogin("The settings file could not be written.");
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

QString ServiceLevelFileNarrowedText()
{
    return TrServiceLevelLogin("The settings file is now readable and writable by its owner only; a group or an access "
                               "list that let others read it no longer does.");
}

QString ServiceLevelLoginSection()
{
    return QStringLiteral("ServiceLevelLogin");
}

namespace {

const QString kWrongInRowKey = QStringLiteral("WrongPasswordsInRow");
const QString kLockedUntilKey = QStringLiteral("LockedUntil");
// Far beyond the point where the lock stops growing, so the cap changes no waiting time; it bounds
// the counter and what is accepted from the file.
constexpr int kMostCountedFailures = 1000;

} // namespace

TServiceLevelLoginGuard::TServiceLevelLoginGuard(TClock clock) : FClock(std::move(clock))
{
    // The default clock counts from the epoch because the end of a lock is stored in the file and
    // compared again by a later run. A caller can pass its own clock instead.
    if (!FClock)
        FClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// The first failure past the free ones locks for 30 s, and each further one doubles that: 60 s,
// 120 s and so on, never above kLongestLockMs.
qint64 TServiceLevelLoginGuard::LockoutMsAfter(int failuresInRow)
{
    constexpr qint64 kFirstMs = 30 * 1000;
    if (failuresInRow <= kFreeFailures)
        return 0;
    // Ten doublings at most (30 s * 1024, about 8.5 hours before the cap), which also keeps the
    // shift within 64 bits for a large count.
    const int doublings = std::min(failuresInRow - kFreeFailures - 1, 10);
    return std::min(kFirstMs << doublings, kLongestLockMs);
}

void TServiceLevelLoginGuard::SetSettingsFile(const QString& settingsFile)
{
    FSettingsFile = settingsFile;
    // Set before Reload, which would otherwise refuse to read after an earlier failed write.
    FFileUpToDate = true;
    Reload();
}

// For a caller that has already read the settings: the state comes from that object and the file
// is not opened again. An empty path leaves the count and the lock as they are.
void TServiceLevelLoginGuard::SetSettingsFile(const QString& settingsFile, const TIniFile& read)
{
    FSettingsFile = settingsFile;
    FFileUpToDate = true;
    if (!settingsFile.isEmpty())
        TakeState(read);
}

void TServiceLevelLoginGuard::Reload()
{
    // After a failed write the file is behind what this run counted; reading it then would bring
    // back an older count or lock.
    if (FSettingsFile.isEmpty() || !FFileUpToDate)
        return;
    TakeState(TIniFile(FSettingsFile));
}

void TServiceLevelLoginGuard::TakeState(const TIniFile& ini)
{
    if (!ini.LoadOk())
        return; // keep what the run knows
    // A negative or huge number in the file is brought into the range the counter itself keeps.
    FFailures = std::clamp(ini.ReadInteger(ServiceLevelLoginSection(), kWrongInRowKey, 0), 0, kMostCountedFailures);
    bool ok = false;
    // A missing or unreadable time leaves ok false and so means no lock.
    const qint64 until = ini.ReadString(ServiceLevelLoginSection(), kLockedUntilKey, QString()).toLongLong(&ok);
    // A lock never reaches further than the longest one from now, whatever
    // the clock or the file says.
    FLockedUntil = ok ? std::min(until, FClock() + kLongestLockMs) : 0;
}

// Each call opens the file afresh and sets FFileUpToDate from that, so one successful store after
// a failure lets Reload read again.
void TServiceLevelLoginGuard::Store()
{
    if (FSettingsFile.isEmpty())
        return;
    TIniFile ini(FSettingsFile);
    // A file that could not be read is never overwritten.
    FFileUpToDate = ini.LoadOk();
    if (!FFileUpToDate)
        return;
    // The state after a success is the same as having no entry, so the section is removed instead
    // of holding zeros.
    if (FFailures == 0 && FLockedUntil == 0) {
        ini.EraseSection(ServiceLevelLoginSection());
    } else {
        ini.WriteInteger(ServiceLevelLoginSection(), kWrongInRowKey, FFailures);
        ini.WriteString(ServiceLevelLoginSection(), kLockedUntilKey, QString::number(FLockedUntil));
    }
    // An unchanged file is not written again. When the write fails the guard goes on with its
    // state in memory.
    if (ini.Modified() && !ini.UpdateFile()) {
        FFileUpToDate = false;
        qWarning("The service-level login state could not be written to the settings file: %s",
                 qPrintable(ini.ErrorString()));
    }
}

qint64 TServiceLevelLoginGuard::RemainingLockMs() const
{
    return std::max<qint64>(0, FLockedUntil - FClock());
}

void TServiceLevelLoginGuard::RegisterFailure()
{
    // Read first, so that failures another running program has stored in the same file are counted
    // too and not overwritten by a smaller number.
    Reload();
    if (FFailures < kMostCountedFailures)
        ++FFailures;
    const qint64 lock = LockoutMsAfter(FFailures);
    // The lock runs from this failure, not from the end of an earlier one. Within the free
    // failures the earlier end is left untouched.
    if (lock > 0)
        FLockedUntil = FClock() + lock;
    Store();
}

void TServiceLevelLoginGuard::RegisterSuccess()
{
    FFailures = 0;
    FLockedUntil = 0;
    Store();
}

TServiceLevelLoginGuard& ProgramServiceLevelLoginGuard()
{
    // One guard for the whole program, made at the first call, so all places that ask for a
    // password share one count. Until SetSettingsFile gives it a path it counts in memory only.
    static TServiceLevelLoginGuard guard;
    return guard;
}

namespace {

const QString kSetOption = QStringLiteral("--set-level-password=");
const QString kClearOption = QStringLiteral("--clear-level-password=");

bool HasServiceLevelPasswordOption(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a.startsWith(kSetOption) || a.startsWith(kClearOption); });
}

// Returns no value when neither option is present, so that the program starts normally; otherwise
// the exit code: 0 for done or nothing to do, 1 for a failure, 2 for an unknown level.
std::optional<int> RunCommand(const QStringList& arguments, const QString& settingsFile, QTextStream& in,
                              QTextStream& out, int iterations, bool echoOff)
{
    if (!HasServiceLevelPasswordOption(arguments))
        return std::nullopt;
    QString levelText;
    bool clear = false;
    // The last option given wins: a set followed by a clear only clears, and for the level named
    // by the clear.
    for (const QString& a : arguments) {
        if (a.startsWith(kSetOption)) {
            levelText = a.mid(kSetOption.size());
            clear = false;
        } else if (a.startsWith(kClearOption)) {
            levelText = a.mid(kClearOption.size());
            clear = true;
        }
    }
    TServiceLevelUser user;
    if (!ServiceLevelUserFromText(levelText, user)) {
        out << TrServiceLevelLogin("Unknown level \"%1\": use 51, 119 or 127.").arg(levelText) << '\n';
        return 2;
    }
    if (settingsFile.isEmpty()) {
        out << TrServiceLevelLogin("The settings file is not known.") << '\n';
        return 1;
    }
    TSetServiceLevelPasswordResult result;
    QString why;
    if (clear && !TServiceLevelPasswords::ReadFromFile(settingsFile).IsConfigured(user)) {
        // Nothing to remove: say so and leave the file as it is.
        out << TrServiceLevelLogin("Level %1 has no password; nothing was changed.").arg(ServiceLevelOf(user)) << '\n';
        return 0;
    }
    if (clear) {
        result = ClearServiceLevelPassword(settingsFile, user, &why);
    } else {
        out << TrServiceLevelLogin("Settings file: %1").arg(settingsFile) << '\n';
        const QString first = ReadSecretLine(in, out, TrServiceLevelLogin("New password of level %1: ").arg(ServiceLevelOf(user)), echoOff);
        const QString second = ReadSecretLine(in, out, TrServiceLevelLogin("The same password again: "), echoOff);
        // If the input ends early both lines are empty and equal; SetServiceLevelPassword then
        // refuses them with sslp_Empty.
        if (first != second) {
            out << TrServiceLevelLogin("The two passwords do not match; nothing was stored.") << '\n';
            return 1;
        }
        result = SetServiceLevelPassword(settingsFile, user, first, iterations, &why);
    }
    // A successful clear needs its own text, since the one for sslp_Ok speaks of a stored
    // password.
    out << (clear && result == sslp_Ok
                ? TrServiceLevelLogin("The password of level %1 is removed.").arg(ServiceLevelOf(user)) + QLatin1Char('\n')
                    + ServiceLevelFileNarrowedText()
                : SetServiceLevelPasswordResultText(result, user, why))
        << '\n';
    return result == sslp_Ok ? 0 : 1;
}

} // namespace

std::optional<int> RunServiceLevelPasswordCommand(const QStringList& arguments, const QString& settingsFile,
                                                  QTextStream& in, QTextStream& out, int iterations)
{
    // The caller's streams need not be a terminal, so no echo is switched off and no line break is
    // added after the prompts.
    return RunCommand(arguments, settingsFile, in, out, iterations, false);
}

std::optional<int> RunServiceLevelPasswordCommandOnConsole(const QStringList& arguments, const QString& settingsFile)
{
    // Asked before the terminal is touched, so a normal start leaves its settings alone.
    if (!HasServiceLevelPasswordOption(arguments))
        return std::nullopt;
    QTextStream in(stdin);
    QTextStream out(stdout);
    // Lives until the command has returned, so the echo comes back on every way out of RunCommand.
    // Active tells whether the prompts need their own line break.
    TEchoOff echoOff;
    return RunCommand(arguments, settingsFile, in, out, kPasswordDigestIterations, echoOff.Active());
}
