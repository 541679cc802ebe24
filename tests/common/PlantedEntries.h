#pragma once
// Entries of the kinds no reader or saver may take for a file, planted where
// a test wants them.
#include <QFile>
#include <QString>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

// A Unix socket bound at path (nothing listens on it).
inline bool PlantSocket(const QString& path)
{
    QByteArray p = QFile::encodeName(path);
    // A socket's address holds about 100 bytes; a long temporary folder
    // (TMPDIR) would not fit, so its folder is named through /proc instead.
    int folder = -1;
    sockaddr_un addr {};
    if (size_t(p.size()) >= sizeof addr.sun_path) {
        const int slash = p.lastIndexOf('/');
        folder = ::open(slash > 0 ? p.left(slash).constData() : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        p = QByteArray("/proc/self/fd/") + QByteArray::number(folder) + p.mid(slash);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    addr.sun_family = AF_UNIX;
    bool ok = fd >= 0 && size_t(p.size()) < sizeof addr.sun_path;
    if (ok) {
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    if (folder >= 0)
        ::close(folder);
    return ok;
}

} // namespace testsupport
