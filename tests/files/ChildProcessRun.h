#pragma once
// A piece of a test run in a child process: as another user (setresuid, so a
// save meets the permissions a second local user would), under a file-size
// limit (RLIMIT_FSIZE, as `ulimit -f` sets it), or only to survive a hang.
// What the piece returns comes back through a pipe; a child that dies by a
// signal or hangs says so.
#include "FullDiskSaveCases.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace childrun {

// A second local user for the child; no account needs to exist for it.
constexpr uid_t kSaverUid = 4343;
constexpr gid_t kSaverGid = 4343;
// The owner of "another user's" files.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

struct TChildSetup {
    long Uid = -1;           // run as this user (and Gid), -1: as we are
    long Gid = -1;
    long FileSizeLimit = -1; // RLIMIT_FSIZE soft limit in bytes, -1: as it is
    // RLIMIT_AS in bytes, -1: as it is. Not set under AddressSanitizer, whose
    // shadow memory alone is far larger than any such limit.
    long AddressSpaceLimit = -1;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TChildResult {
    bool Exited = false;   // ended by itself (not by a signal, not killed as hung)
    int ExitCode = -1;
    int Signal = 0;        // the signal that ended it
    bool TimedOut = false; // killed after the time allowed
    QByteArray Out;        // what the piece returned
};

inline bool SetUpChild(const TChildSetup& setup)
{
    if (setup.Gid >= 0) {
        const gid_t g = gid_t(setup.Gid);
        if (::setgroups(1, &g) != 0 || ::setresgid(g, g, g) != 0)
            return false;
    }
    if (setup.Uid >= 0 && ::setresuid(uid_t(setup.Uid), uid_t(setup.Uid), uid_t(setup.Uid)) != 0)
        return false;
    if (setup.AddressSpaceLimit >= 0 && !kAddressSanitizer) {
        const struct rlimit rl { rlim_t(setup.AddressSpaceLimit), rlim_t(setup.AddressSpaceLimit) };
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            return false;
    }
    if (setup.FileSizeLimit >= 0) {
        struct rlimit rl {};
        if (::getrlimit(RLIMIT_FSIZE, &rl) != 0)
            return false;
        rl.rlim_cur = rlim_t(setup.FileSizeLimit);
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            return false;
    }
    return true;
}

// Exit codes of a child that could not be set up.
constexpr int kSetupFailed = 101;

inline TChildResult RunInChild(const TChildSetup& setup, const std::function<QByteArray()>& piece,
                               int timeoutSeconds = 60)
{
    TChildResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (!SetUpChild(setup))
            ::_exit(kSetupFailed);
        const QByteArray out = piece();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const time_t deadline = ::time(nullptr) + timeoutSeconds;
    char buf[4096];
    for (;;) {
        const time_t left = deadline - ::time(nullptr);
        if (left <= 0) {
            result.TimedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p { fds[0], POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(left) * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.Out.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Exited = !result.TimedOut && WIFEXITED(status);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// What a child reports of each saver it ran: its name, whether it saved and
// what it said.
struct TSaveReport {
    QString Name;
    bool Saved = false;
    QString Error;
};

inline QByteArray EncodeReports(const QList<TSaveReport>& reports)
{
    QJsonArray a;
    for (const TSaveReport& r : reports)
        a.append(QJsonObject { { QStringLiteral("name"), r.Name }, { QStringLiteral("saved"), r.Saved },
                               { QStringLiteral("error"), r.Error } });
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

inline QList<TSaveReport> DecodeReports(const QByteArray& bytes)
{
    QList<TSaveReport> reports;
    for (const QJsonValue& v : QJsonDocument::fromJson(bytes).array()) {
        const QJsonObject o = v.toObject();
        reports << TSaveReport { o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("saved")).toBool(),
                                 o.value(QStringLiteral("error")).toString() };
    }
    return reports;
}

// Runs every saver on its pathOf in a child set up so and gives back what
// each reported, in the savers' order; result says how the child ended.
inline QList<TSaveReport> RunSavesInChild(const TChildSetup& setup, const std::vector<fulldisk::TSaverCase>& savers,
                                          const std::function<QString(const fulldisk::TSaverCase&)>& pathOf,
                                          TChildResult& result)
{
    result = RunInChild(setup, [&] {
        QList<TSaveReport> reports;
        for (const fulldisk::TSaverCase& s : savers) {
            const bool saved = s.Save(pathOf(s));
            reports << TSaveReport { QLatin1String(s.name), saved, s.LastError ? s.LastError() : QString() };
        }
        return EncodeReports(reports);
    });
    return DecodeReports(result.Out);
}

// How the child ended, for a failed expectation.
inline std::string Describe(const TChildResult& r)
{
    if (r.TimedOut)
        return "the child hung and was killed";
    if (r.Signal != 0)
        return "the child was killed by signal " + std::to_string(r.Signal);
    if (r.ExitCode == kSetupFailed)
        return "the child could not become the other user or set its limit";
    return "the child ended with code " + std::to_string(r.ExitCode);
}

} // namespace childrun
