/*
 * Builds paths in the runtime folder, or the temporary one; the lock's name holds the numeric user
 * id, e.g. replydeck-1000.lock.
 */
#include "platform/runtime.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace rd {

QString runtimeFile(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(name);
}

QString instanceLockFile() {
    return runtimeFile(QStringLiteral("replydeck-%1.lock").arg(getuid()));
}

} // namespace rd
