#include "app/settings.h"

#include <QDir>

namespace rd::settings {

QString file() {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Replydeck/Replydeck.conf");
}

} // namespace rd::settings
