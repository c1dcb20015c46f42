#include "app/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace rd::settings {

QString file() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Replydeck/Replydeck.conf"));
}

} // namespace rd::settings
