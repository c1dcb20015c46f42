#include "platform/instancelock.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace rd {

InstanceLock::InstanceLock(const QString& file) : file_(file) {}

InstanceLock::~InstanceLock() = default;
InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;

bool InstanceLock::previousInstance() {
    if (previous_) return *previous_;
    // The first start makes the data folder; the lock comes first. A folder
    // that cannot be made is the start's to report, in its own words.
    if (!QDir().mkpath(QFileInfo(file_).path())) {
        previous_ = false;
        return false;
    }
    QString why;
    switch (lock_.take(file_, &why)) {
    case sys::FileLock::Result::Taken:
        previous_ = false;
        break;
    case sys::FileLock::Result::Busy:
        previous_ = true;
        break;
    case sys::FileLock::Result::Failed:
        // A data folder that cannot hold the lock is reported by the start
        // itself when it cannot hold the phrases either; a read-only one
        // must not keep the agent from working.
        qWarning("%s",
                 qPrintable(QCoreApplication::translate(
                                "rd::X11Desktop", "Replydeck: cannot create the lock file %1: %2")
                                .arg(QDir::toNativeSeparators(file_), why)));
        previous_ = false;
        break;
    }
    return *previous_;
}

bool InstanceLock::heldByLiveCopy(const QString& file) {
    return sys::FileLock::isHeld(file);
}

} // namespace rd
