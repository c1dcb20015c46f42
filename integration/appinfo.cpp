/*
 * Supplies the build-time id and version and sets them on the application object.
 */
#include "integration/appinfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace rd::appinfo {

QString id() {
    return QStringLiteral(RD_APP_ID);
}

QString version() {
    return QStringLiteral(RD_VERSION);
}

void applyTo(QCoreApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("Replydeck"));
    QCoreApplication::setApplicationVersion(version());
    // Only a GUI application carries a desktop file name; a console-only one is left without it.
    if (qobject_cast<QGuiApplication*>(&app)) QGuiApplication::setDesktopFileName(id());
}

} // namespace rd::appinfo
