#include "store/fileio.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rd::store::io {

namespace {

void fail(Error* err, const QString& path, const QString& action, int errnum) {
    if (err) *err = errorFor(path, action, errnum);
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

QByteArray folderOf(const QByteArray& nativePath) {
    const qsizetype slash = nativePath.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return nativePath.left(slash);
}

} // namespace

Error errorFor(const QString& path, const QString& action, int errnum) {
    Error e;
    e.path = path;
    e.reason = QString::fromLocal8Bit(std::strerror(errnum));
    e.action = action;
    return e;
}

bool exists(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
}

bool makePath(const QString& dir, Error* err) {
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
        if (::mkdir(level.constData(), 0777) == 0) continue;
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

bool createFile(const QString& path, const QByteArray& content, Error* err) {
    static std::atomic<unsigned> serial{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    const QString action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create"));

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + '.' + QByteArray::number(::getpid()) + '-' +
               QByteArray::number(serial++) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    if (!writeAllAt(fd, content.constData(), content.size(), 0) || ::fsync(fd) != 0)
        return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(errno);
    if (::rename(temp.constData(), target.constData()) != 0) return abandon(errno);
    syncFolder(folder);
    return true;
}

bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes, Error* err,
             QByteArray* readBack) {
    const QString action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"));
    if (offset < 0) {
        fail(err, path, action, EINVAL);
        return false;
    }
    if (!exists(path)) {
        QByteArray content(offset, '\0');
        content += bytes;
        if (!createFile(path, content, err)) return false;
        // The new file was flushed holding exactly these bytes.
        if (readBack) *readBack = bytes;
        return true;
    }

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fail(err, path, action, errno);
        return false;
    }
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
    if (!writeAllAt(fd, bytes.constData(), bytes.size(), offset) || ::fsync(fd) != 0)
        return putBack(errno, action);
    if (readBack && !readAllAt(fd, offset, bytes.size(), readBack))
        return putBack(errno, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")));
    ::close(fd); // flushed above; a late close error cannot lose the data
    return true;
}

Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

bool Reader::open(const QString& path, Error* err) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        fail(err, path, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), errno);
        return false;
    }
    return true;
}

bool Reader::readAt(qint64 offset, qsizetype length, QByteArray* out, Error* err) {
    if (readAllAt(fd_, offset, length, out)) return true;
    fail(err, path_, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), errno);
    return false;
}

} // namespace rd::store::io
