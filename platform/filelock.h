#pragma once

#include <QString>

namespace rd::sys {

// An exclusive lock on a file that the system lets go when the process ends,
// however it ends (a kill, a crash, a lost session): a lock held on an open
// file, never a process id written down, so a dead holder can never look
// alive and a new process with a reused id never finds itself. Held across
// machines where the file system passes locks on (NFS, SMB shares).
class FileLock {
public:
    enum class Result { Taken, Busy, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Creates the file when missing (mode 0600) and takes the lock without
    // waiting. Busy when another holder has it (another process, or another
    // FileLock of this one); Failed, with why, when the file cannot be opened.
    Result take(const QString& path, QString* why = nullptr);
    bool held() const { return handle_ != -1; }
    void release();

    // Whether some holder has the lock on path. Only looked at: on POSIX the
    // lock is never taken; on Windows, which cannot ask without trying, it is
    // taken shared for a moment (take() waits that moment out).
    static bool isHeld(const QString& path);

private:
    qintptr handle_ = -1;
};

} // namespace rd::sys
