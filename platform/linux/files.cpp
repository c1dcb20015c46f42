#include "platform/files.h"

#include "platform/writetrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rd::sys {

namespace {

void fail(FileFailure* err, const QString& path, const QString& action, int errnum) {
    if (err) *err = FileFailure{path, QString::fromLocal8Bit(std::strerror(errnum)), action};
}

bool isDirectory(const QByteArray& nativePath) {
    struct stat st;
    return ::stat(nativePath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes all of bytes at offset; a short write is continued so that a
// failure reports its real reason.
bool writeAllAt(int fd, const char* data, qsizetype size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool readAllAt(int fd, qint64 offset, qsizetype length, QByteArray* out) {
    out->resize(length);
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, out->data() + done, std::size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break; // end of file
        done += n;
    }
    out->truncate(done);
    return true;
}

// Makes a rename durable; a folder that cannot be flushed changes nothing
// about the file's own content, so errors are not reported.
void syncFolder(const QByteArray& nativeDir) {
    const int fd = ::open(nativeDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Why an entry that cannot be opened, or is not a plain file, is refused;
// empty when there is nothing to add to the system's reason.
QString refusal(const QByteArray& nativePath, int openErrno) {
    struct stat st;
    if (openErrno == ENOENT && ::lstat(nativePath.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link into a folder not mounted yet: never replaced by a new file.
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(nativePath.constData(), target.data(), target.size());
        target.truncate(n < 0 ? 0 : n);
        return QCoreApplication::translate(
                   "Store", "it is a link to \"%1\", which does not exist (a folder that is "
                            "not mounted yet?)")
            .arg(QFile::decodeName(target));
    }
    return QString();
}

// Opens a data file without ever blocking (a FIFO would wait for a writer
// for ever) and refuses anything but a regular file or a link to one.
int openDataFile(const QString& path, int flags, const QString& action, FileFailure* err) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int errnum = errno;
        fail(err, path, action, errnum);
        const QString why = refusal(native, errnum);
        if (err && !why.isEmpty()) err->reason = why;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int errnum = errno;
        ::close(fd);
        fail(err, path, action, errnum);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(err, path, action, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (err && !S_ISDIR(st.st_mode))
            err->reason = QCoreApplication::translate(
                "Store", "it is not a regular file (a pipe, socket or device)");
        return -1;
    }
    // Regular files never block; plain reads and writes from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QByteArray folderOf(const QByteArray& nativePath) {
    const qsizetype slash = nativePath.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return nativePath.left(slash);
}

// The test hook of writetrap.h: dies as kill -9 would, here.
void maybeKillHere() {
    if (killAtThisWrite()) ::raise(SIGKILL);
}

} // namespace

bool exists(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) return true;
    // A link whose target is missing is there all the same: seeding would
    // replace the link with a plain file.
    return ::lstat(native.constData(), &st) == 0;
}

bool danglingLink(const QString& path, const QString& action, FileFailure* err) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0 || errno != ENOENT) return false;
    const QString why = refusal(native, ENOENT);
    if (why.isEmpty()) return false;
    fail(err, path, action, ENOENT);
    if (err) err->reason = why;
    return true;
}

bool makePath(const QString& dir, FileFailure* err) {
    QByteArray native = QFile::encodeName(dir);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty() || isDirectory(native)) return true;
    // From the top down, so that the first level that cannot be made is the
    // one named in the message.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native.at(i) != '/') continue;
        const QByteArray level = native.left(i);
        if (level.endsWith('/') || isDirectory(level)) continue;
        if (::mkdir(level.constData(), 0700) == 0) continue;
        int errnum = errno;
        if (errnum == EEXIST) {
            if (isDirectory(level)) continue; // made by someone else meanwhile
            errnum = ENOTDIR;
        }
        fail(err, QFile::decodeName(level) + QLatin1Char('/'),
             QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create the folder")), errnum);
        return false;
    }
    return true;
}

namespace {

// The unnamed way: an O_TMPFILE file, filled and flushed, then given its
// name. False when the file system cannot do it (or anything else fails):
// the named way then runs and reports the real reason.
bool createUnnamed(const QByteArray& folder, const QByteArray& target, const QByteArray& content) {
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool done = writeAllAt(fd, content.constData(), content.size(), 0) && ::fsync(fd) == 0;
    if (done) {
        maybeKillHere();
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        done = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    }
    ::close(fd);
    return done;
}

// Leftovers of our own temporary names ".<base>.<pid>-<n>.tmp" of processes
// that are gone for certain; of one file's base name, or of every file.
void removeLeftoversMatching(const QString& dir, const QString& base);

bool createNamed(const QString& path, const QByteArray& folder, const QByteArray& target,
                 const QByteArray& content, const struct stat* replaced, FileFailure* err) {
    static std::atomic<unsigned> serial{0};
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    const QString action = replaced
                               ? QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"))
                               : QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create"));
    removeLeftoversMatching(QFile::decodeName(folder), QFile::decodeName(base));
    if (replaced) {
        // A file its owner made read-only is not replaced behind its back:
        // the same answer a write into it gets.
        const int probe = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) {
            fail(err, path, action, errno);
            return false;
        }
        ::close(probe);
    }

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + '.' + QByteArray::number(::getpid()) + '-' +
               QByteArray::number(serial++) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        fail(err, path, action, errno);
        return false;
    }
    const auto abandon = [&](int errnum) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.constData());
        fail(err, path, action, errnum);
        return false;
    };
    if (replaced) {
        // The file keeps what its owner gave it: its mode (a file made
        // readable to others on purpose stays so) and, where we may, its
        // group.
        [[maybe_unused]] const int chowned = ::fchown(fd, uid_t(-1), replaced->st_gid);
        if (::fchmod(fd, replaced->st_mode & 07777) != 0) return abandon(errno);
    }
    if (!writeAllAt(fd, content.constData(), content.size(), 0) || ::fsync(fd) != 0)
        return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(errno);
    maybeKillHere();
    if (::rename(temp.constData(), target.constData()) != 0) return abandon(errno);
    return true;
}

} // namespace

namespace {

void removeLeftoversMatching(const QString& dir, const QString& base) {
    static const QRegularExpression leftover(QStringLiteral("^\\.(.+)\\.(\\d+)-\\d+\\.tmp$"));
    const QStringList names =
        QDir(dir).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch() || (!base.isEmpty() && m.captured(1) != base)) continue;
        bool ok = false;
        const qint64 pid = m.captured(2).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid() || pid > INT_MAX) continue;
        // Only a process that is gone for certain: a live one may be writing.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(QFile::encodeName(QDir(dir).filePath(name)).constData());
    }
}

} // namespace

void removeLeftovers(const QString& dir) {
    removeLeftoversMatching(dir, QString());
}

bool createFile(const QString& path, const QByteArray& content, FileFailure* err) {
    // Through a symbolic link its target is written: the link stays a link.
    const QByteArray target = QFile::encodeName(linkTarget(path));
    const QByteArray folder = folderOf(target);
    struct stat st;
    const bool replacing = ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode);
    // A new file goes in unnamed and cannot be seen half written; one that
    // replaces another is renamed over it, keeping its mode.
    if (!(!replacing && createUnnamed(folder, target, content)) &&
        !createNamed(path, folder, target, content, replacing ? &st : nullptr, err))
        return false;
    syncFolder(folder);
    return true;
}

bool writeInPlace(const QString& path, qint64 offset, const QByteArray& bytes, FileFailure* err,
                  QByteArray* readBack) {
    const QString action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"));
    if (offset < 0) {
        fail(err, path, action, EINVAL);
        return false;
    }
    const int fd = openDataFile(path, O_RDWR, action, err);
    if (fd < 0) return false;
    struct stat st;
    QByteArray previous;
    if (::fstat(fd, &st) != 0 || !readAllAt(fd, offset, bytes.size(), &previous)) {
        const int errnum = errno;
        ::close(fd);
        fail(err, path, action, errnum);
        return false;
    }
    const auto putBack = [&](int errnum, const QString& what) {
        // Undo a write that may have gone through in part, including any
        // growth of the file.
        writeAllAt(fd, previous.constData(), previous.size(), offset);
        if (offset + bytes.size() > st.st_size) {
            [[maybe_unused]] const int truncated = ::ftruncate(fd, st.st_size);
        }
        ::fsync(fd);
        ::close(fd);
        fail(err, path, what, errnum);
        return false;
    };
    maybeKillHere();
    if (!writeAllAt(fd, bytes.constData(), bytes.size(), offset) || ::fsync(fd) != 0)
        return putBack(errno, action);
    if (readBack && !readAllAt(fd, offset, bytes.size(), readBack))
        return putBack(errno, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")));
    ::close(fd); // flushed above; a late close error cannot lose the data
    return true;
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileReader::open(const QString& path, FileFailure* err) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = openDataFile(path, O_RDONLY,
                       QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), err);
    return fd_ >= 0;
}

bool FileReader::readAt(qint64 offset, qsizetype length, QByteArray* out, FileFailure* err) {
    if (readAllAt(fd_, offset, length, out)) return true;
    fail(err, path_, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), errno);
    return false;
}

int hardLinks(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
    return int(std::min<nlink_t>(st.st_nlink, INT_MAX));
}

bool removeFile(const QString& path, FileFailure* err) {
    maybeKillHere();
    // A path through a plain file (ENOTDIR) holds no file either.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return true;
    fail(err, path, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "remove")), errno);
    return false;
}

} // namespace rd::sys
