#include "platform/instancelock.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>

namespace rd {

InstanceLock::InstanceLock() : InstanceLock(sessionFile()) {}

InstanceLock::InstanceLock(const QString& file) : file_(file) {}

InstanceLock::~InstanceLock() = default;
InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;

QString InstanceLock::sessionFile() {
    return sys::runtimeFile(QStringLiteral("replydeck-%1.lock").arg(sys::userId()));
}

bool InstanceLock::previousInstance() {
    if (previous_) return *previous_;
    auto lock = std::make_unique<QLockFile>(file_);
    // Staleness is decided by the holder's pid alone, never by the lock's age:
    // a copy that has run for a week still holds it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        previous_ = false;
    } else if (lock->error() == QLockFile::LockFailedError) {
        previous_ = true;
    } else {
        // An unwritable runtime folder must not keep the agent from working.
        qWarning("%s",
                 qPrintable(QCoreApplication::translate(
                                "rd::X11Desktop", "Replydeck: cannot create the lock file in %1.")
                                .arg(QFileInfo(lock->fileName()).path())));
        previous_ = false;
    }
    return *previous_;
}

bool InstanceLock::heldByLiveCopy(const QString& file) {
    QLockFile lock(file);
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) && sys::processAlive(pid);
}

} // namespace rd
