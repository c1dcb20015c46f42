// The one-copy lock's system part on Windows: a byte-range lock held on an
// open handle. Windows lets it go when the handle closes, which it does for
// every handle of a process that ends, however it ends; SMB passes it to
// the server, so copies on two machines see each other on a share.
#include "platform/filelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <windows.h>

namespace rd::sys {

namespace {

HANDLE handleOf(qintptr h) {
    return reinterpret_cast<HANDLE>(h);
}

HANDLE openLockFile(const QString& path) {
    return CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                       GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool lockFirstByte(HANDLE h, DWORD flags) {
    OVERLAPPED at{};
    return LockFileEx(h, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

void unlockFirstByte(HANDLE h) {
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
}

} // namespace

FileLock::Result FileLock::take(const QString& path, QString* why) {
    release();
    HANDLE h = openLockFile(path);
    if (h == INVALID_HANDLE_VALUE) {
        if (why) *why = QStringLiteral("Windows error %1").arg(GetLastError());
        return Result::Failed;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        if (why)
            *why = QCoreApplication::translate(
                "Store", "it is not a regular file (a pipe, socket or device)");
        return Result::Failed;
    }
    // isHeld() holds the byte shared for a moment: a lock refused then is
    // tried again a little later before it counts as another copy's.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (lockFirstByte(h, LOCKFILE_EXCLUSIVE_LOCK)) {
            handle_ = reinterpret_cast<qintptr>(h);
            return Result::Taken;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_SHARING_VIOLATION) {
            CloseHandle(h);
            if (why) *why = QStringLiteral("Windows error %1").arg(code);
            return Result::Failed;
        }
        QThread::msleep(20);
    }
    CloseHandle(h);
    return Result::Busy;
}

void FileLock::release() {
    if (handle_ == -1) return;
    unlockFirstByte(handleOf(handle_));
    CloseHandle(handleOf(handle_));
    handle_ = -1;
}

bool FileLock::isHeld(const QString& path) {
    HANDLE h = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool free = lockFirstByte(h, 0);
    if (free) unlockFirstByte(h);
    CloseHandle(h);
    return !free;
}

} // namespace rd::sys
