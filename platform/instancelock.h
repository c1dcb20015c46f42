#pragma once

#include "platform/filelock.h"

#include <QString>

#include <optional>

namespace rd {

// The one-copy lock: one running copy of the program per data folder, from
// whatever display, session or machine it is started. The only place that
// knows how the lock is kept: a lock the system holds on a file in the data
// folder and lets go when the process ends, however it ends.
class InstanceLock {
public:
    // The lock kept on that file (the data folder names it).
    explicit InstanceLock(const QString& file);
    ~InstanceLock();
    InstanceLock(InstanceLock&&) noexcept;
    InstanceLock& operator=(InstanceLock&&) noexcept;

    // True when another copy runs on this data folder. The first call takes
    // the lock for the life of this object.
    bool previousInstance();

    // Whether some copy holds the lock. Only looked at, never kept, so that
    // a copy starting meanwhile is not turned away.
    static bool heldByLiveCopy(const QString& file);

private:
    QString file_;
    sys::FileLock lock_;
    std::optional<bool> previous_;
};

} // namespace rd
