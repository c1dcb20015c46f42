// The parts of the file layer that Qt does alike on every system.
#include "platform/filelock.h"
#include "platform/files.h"

#include <QFileInfo>

#include <utility>

namespace rd::sys {

QString linkTarget(const QString& path) {
    // Followed as deep as the system follows links; a loop is left to the
    // write, which reports it.
    QString at = path;
    for (int i = 0; i < 40; ++i) {
        const QFileInfo info(at);
        if (!info.isSymLink()) return at;
        at = info.symLinkTarget();
    }
    return at;
}

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

} // namespace rd::sys
