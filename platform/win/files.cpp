// The file layer on Windows: the same promises as the POSIX one (nothing
// half written, every write flushed, the system's reason for every failure),
// made with a flushed temporary file moved over the old one with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, and positioned writes flushed with
// FlushFileBuffers.
#include "platform/files.h"

#include "platform/privatefolder.h"

#include "platform/system.h"
#include "platform/writetrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

#include <windows.h>

namespace rd::sys {

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QString systemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason = n ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text) LocalFree(text);
    if (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QChar(0x3002))) reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("Windows error %1").arg(code) : reason;
}

void fail(FileFailure* err, const QString& path, const QString& action, DWORD code) {
    if (err) *err = FileFailure{path, systemReason(code), action};
}

// A drive that is not ready (an empty card reader as D:) must answer "no",
// not open the system's "insert a disk" box.
class QuietErrors {
public:
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
    ~QuietErrors() { SetThreadErrorMode(previous_, nullptr); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    DWORD previous_ = 0;
};

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool close() {
        if (!valid()) return true;
        const bool ok = CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }

private:
    HANDLE h_;
};

bool writeAllAt(HANDLE h, const char* data, qsizetype size, qint64 offset) {
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(quint64(offset) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        DWORD n = 0;
        const DWORD chunk = DWORD(qMin<qsizetype>(size, 1 << 30));
        if (!WriteFile(h, data, chunk, &n, &at)) return false;
        if (n == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool readAllAt(HANDLE h, qint64 offset, qsizetype length, QByteArray* out) {
    out->resize(length);
    qsizetype done = 0;
    while (done < length) {
        OVERLAPPED at{};
        at.Offset = DWORD(quint64(offset + done) & 0xffffffffu);
        at.OffsetHigh = DWORD(quint64(offset + done) >> 32);
        DWORD n = 0;
        const DWORD chunk = DWORD(qMin<qsizetype>(length - done, 1 << 30));
        if (!ReadFile(h, out->data() + done, chunk, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (n == 0) break;
        done += n;
    }
    out->truncate(done);
    return true;
}

DWORD attributes(const QString& path) {
    QuietErrors quiet;
    return GetFileAttributesW(native(path).c_str());
}

// Opens a data file and refuses anything but a plain file (a folder, a
// device name such as CON).
HANDLE openDataFile(const QString& path, DWORD access, const QString& action, FileFailure* err) {
    QuietErrors quiet;
    HANDLE h = CreateFileW(native(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const DWORD a = attributes(path);
        fail(err, path, action, code);
        if (err && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
            err->reason = QCoreApplication::translate("Store", "it is a folder");
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        fail(err, path, action, ERROR_INVALID_FUNCTION);
        if (err)
            err->reason = QCoreApplication::translate(
                "Store", "it is not a regular file (a pipe, socket or device)");
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// The test hook of writetrap.h: dies as a forced end would, here.
void maybeKillHere() {
    if (killAtThisWrite()) TerminateProcess(GetCurrentProcess(), 9);
}

// A virus scanner, the search indexer or a sync client may hold a file open
// for a moment without sharing it; such a refusal is tried again for about
// two seconds before it counts.
bool momentary(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_ACCESS_DENIED;
}

bool moveIntoPlace(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if (attempt >= 20 || !momentary(code)) {
            SetLastError(code);
            return false;
        }
        QThread::msleep(100);
    }
}

} // namespace

bool exists(const QString& path) {
    if (attributes(path) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD code = GetLastError();
    // A link whose target is missing is there all the same.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
        code == ERROR_INVALID_DRIVE || code == ERROR_NOT_READY || code == ERROR_BAD_NETPATH)
        return !QFileInfo(path).symLinkTarget().isEmpty();
    return true;
}

bool danglingLink(const QString& path, const QString& action, FileFailure* err) {
    const QFileInfo info(path);
    if (!info.isSymLink() && !info.isJunction()) return false;
    if (info.exists()) return false; // QFileInfo follows the link
    if (err)
        *err = FileFailure{path,
                           QCoreApplication::translate(
                               "Store", "it is a link to \"%1\", which does not exist (a folder "
                                        "that is not mounted yet?)")
                               .arg(QDir::toNativeSeparators(info.symLinkTarget())),
                           action};
    return true;
}

bool makePath(const QString& dir, FileFailure* err) {
    QString clean = QDir::fromNativeSeparators(dir);
    while (clean.size() > 3 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    if (clean.isEmpty()) return true;
    const auto isDir = [](const QString& p) {
        const DWORD a = attributes(p);
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (isDir(clean)) return true;
    // From the top down, so that the first level that cannot be made is the
    // one named in the message. The drive ("D:") and a share's root are not
    // made, only looked at by the first folder below them.
    for (qsizetype i = 1; i <= clean.size(); ++i) {
        if (i < clean.size() && clean.at(i) != QLatin1Char('/')) continue;
        const QString level = clean.left(i);
        if (level.endsWith(QLatin1Char('/')) || level.endsWith(QLatin1Char(':')) ||
            (level.startsWith(QLatin1String("//")) && level.count(QLatin1Char('/')) < 4) ||
            isDir(level))
            continue;
        QuietErrors quiet;
        if (CreateDirectoryW(native(level).c_str(), nullptr)) continue;
        DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS) {
            if (isDir(level)) continue;
            code = ERROR_DIRECTORY;
        }
        fail(err, QDir::toNativeSeparators(level) + QLatin1Char('\\'),
             QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create the folder")), code);
        return false;
    }
    return true;
}

namespace {

// The temporary files of writers that are gone for certain, of the file named
// base only when base is not empty.
void removeLeftoversMatching(const QString& dir, const QString& base) {
    static const QRegularExpression leftover(QStringLiteral("^\\.(.+)\\.(\\d+)-\\d+\\.tmp$"));
    const QStringList names =
        QDir(dir).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch() || (!base.isEmpty() && m.captured(1) != base)) continue;
        bool ok = false;
        const qint64 pid = m.captured(2).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == qint64(GetCurrentProcessId()) || pid > 0xffffffffLL) continue;
        // Only a process that is gone for certain: a live one may be writing.
        if (!processGone(pid)) continue;
        DeleteFileW(native(QDir(dir).filePath(name)).c_str());
    }
}

} // namespace

void removeLeftovers(const QString& dir) {
    removeLeftoversMatching(dir, QString());
}

bool createFile(const QString& path, const QByteArray& content, FileFailure* err) {
    static std::atomic<unsigned> serial{0};
    // Through a symbolic link its target is written: the link stays a link.
    const QString where = linkTarget(path);
    const QFileInfo target(where);
    // What a writer killed part way left of this file goes now.
    removeLeftoversMatching(target.absolutePath(), target.fileName());
    const DWORD replaced = attributes(where);
    const bool replacing =
        replaced != INVALID_FILE_ATTRIBUTES && !(replaced & FILE_ATTRIBUTE_DIRECTORY);
    const QString action = replacing
                               ? QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"))
                               : QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create"));
    // A file its owner made read-only is not replaced behind its back: the
    // same answer a write into it gets (a rename over it is refused by NTFS
    // only after the retries below, and not at all by some file systems).
    if (replacing && (replaced & FILE_ATTRIBUTE_READONLY)) {
        fail(err, path, action, ERROR_ACCESS_DENIED);
        return false;
    }
    QuietErrors quiet;
    QString temp;
    Handle h;
    for (int attempt = 0; attempt < 100 && !h.valid(); ++attempt) {
        temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
               QString::number(GetCurrentProcessId()) + QLatin1Char('-') +
               QString::number(serial++) + QStringLiteral(".tmp");
        h.reset(CreateFileW(native(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!h.valid()) {
        fail(err, path, action, GetLastError());
        return false;
    }
    const auto abandon = [&](DWORD code) {
        h.close();
        DeleteFileW(native(temp).c_str());
        fail(err, path, action, code);
        return false;
    };
    if (!writeAllAt(h.get(), content.constData(), content.size(), 0) || !FlushFileBuffers(h.get()))
        return abandon(GetLastError());
    if (!h.close()) return abandon(GetLastError());
    maybeKillHere();
    // Replaces the file that is there in one step; WRITE_THROUGH returns
    // once the new name is on the disk.
    if (!moveIntoPlace(native(temp), native(where))) return abandon(GetLastError());
    return true;
}

bool writeInPlace(const QString& path, qint64 offset, const QByteArray& bytes, FileFailure* err,
                  QByteArray* readBack) {
    const QString action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"));
    if (offset < 0) {
        fail(err, path, action, ERROR_INVALID_PARAMETER);
        return false;
    }
    Handle h(openDataFile(path, GENERIC_READ | GENERIC_WRITE, action, err));
    if (!h.valid()) return false;
    LARGE_INTEGER size{};
    QByteArray previous;
    if (!GetFileSizeEx(h.get(), &size) || !readAllAt(h.get(), offset, bytes.size(), &previous)) {
        fail(err, path, action, GetLastError());
        return false;
    }
    const auto putBack = [&](DWORD code, const QString& what) {
        writeAllAt(h.get(), previous.constData(), previous.size(), offset);
        if (offset + bytes.size() > size.QuadPart) {
            SetFilePointerEx(h.get(), size, nullptr, FILE_BEGIN);
            SetEndOfFile(h.get());
        }
        FlushFileBuffers(h.get());
        fail(err, path, what, code);
        return false;
    };
    maybeKillHere();
    if (!writeAllAt(h.get(), bytes.constData(), bytes.size(), offset) || !FlushFileBuffers(h.get()))
        return putBack(GetLastError(), action);
    if (readBack && !readAllAt(h.get(), offset, bytes.size(), readBack))
        return putBack(GetLastError(),
                       QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")));
    return true;
}

int hardLinks(const QString& path) {
    QuietErrors quiet;
    Handle h(CreateFileW(native(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) return 1;
    return int(qMin<DWORD>(info.nNumberOfLinks, 0x7fffffff));
}

bool removeFile(const QString& path, FileFailure* err) {
    maybeKillHere();
    QuietErrors quiet;
    if (DeleteFileW(native(path).c_str())) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    fail(err, path, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "remove")), code);
    return false;
}

// The profile's folders (%APPDATA%) admit only their user; a data folder
// elsewhere (d:\Replydeck\) keeps the access list its owner gave it.
bool keepDataFolderPrivate(const QString&, QString*) {
    return true;
}

// The reader keeps its handle in the int of the shared header: Windows
// handles are 32-bit values even in 64-bit processes (it documents them as
// safe to truncate for exchange with 32-bit processes).
namespace {
HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<qintptr>(fd));
}
} // namespace

FileReader::~FileReader() {
    if (fd_ >= 0) CloseHandle(handleOf(fd_));
}

bool FileReader::open(const QString& path, FileFailure* err) {
    if (fd_ >= 0) CloseHandle(handleOf(fd_));
    fd_ = -1;
    path_ = path;
    HANDLE h = openDataFile(path, GENERIC_READ,
                            QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), err);
    if (h == INVALID_HANDLE_VALUE) return false;
    fd_ = static_cast<int>(reinterpret_cast<qintptr>(h));
    return true;
}

bool FileReader::readAt(qint64 offset, qsizetype length, QByteArray* out, FileFailure* err) {
    if (readAllAt(handleOf(fd_), offset, length, out)) return true;
    fail(err, path_, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "read")), GetLastError());
    return false;
}

} // namespace rd::sys
