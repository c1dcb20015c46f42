// The one-copy lock's system part on POSIX: an open-file-description lock
// (F_OFD_SETLK), which belongs to the open file, not to the process: it
// ends with the last descriptor, conflicts between two opens in one process
// as between two processes, and is passed to the server on NFS.
#include "platform/filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rd::sys {

namespace {

struct flock wholeFile(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however long
    return fl;
}

int openLockFile(const QString& path, int flags) {
    // Never blocks on a FIFO planted under the name; only a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

FileLock::Result FileLock::take(const QString& path, QString* why) {
    release();
    const int fd = openLockFile(path, O_RDWR | O_CREAT);
    if (fd < 0) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    struct flock fl = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int errnum = errno;
        ::close(fd);
        if (errnum == EAGAIN || errnum == EACCES) return Result::Busy;
        if (why) *why = QString::fromLocal8Bit(std::strerror(errnum));
        return Result::Failed;
    }
    handle_ = fd;
    return Result::Taken;
}

void FileLock::release() {
    if (handle_ == -1) return;
    ::close(int(handle_)); // the lock goes with the open file
    handle_ = -1;
}

bool FileLock::isHeld(const QString& path) {
    const int fd = openLockFile(path, O_RDONLY);
    if (fd < 0) return false; // no file: nobody ever held it here
    struct flock fl = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace rd::sys
