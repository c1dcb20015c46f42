#pragma once

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace rd {

// The one-copy lock: one running copy of the program per user session. The
// only place that knows how the lock is kept (a lock file in the runtime
// folder holding the holder's process id).
class InstanceLock {
public:
    // The session's lock, or one at another file (tests).
    InstanceLock();
    explicit InstanceLock(const QString& file);
    ~InstanceLock();
    InstanceLock(InstanceLock&&) noexcept;
    InstanceLock& operator=(InstanceLock&&) noexcept;

    // True when another copy runs in this user session. The first call takes
    // the lock for the life of this object; a crashed holder never blocks.
    bool previousInstance();

    // Whether a live process holds the lock. Only looked at, never taken, so
    // that a copy starting meanwhile is not turned away.
    static bool heldByLiveCopy(const QString& file = sessionFile());

    // The lock file of this user session.
    static QString sessionFile();

private:
    QString file_;
    std::unique_ptr<QLockFile> lock_;
    std::optional<bool> previous_;
};

} // namespace rd
