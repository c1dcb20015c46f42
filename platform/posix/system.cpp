#include "platform/system.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <climits>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rd::sys {

namespace {

// The XDG rule: a relative path in these variables is invalid and ignored,
// not taken from whatever folder the program was started in.
QString xdgFolder(const char* variable, const QString& fallback) {
    const QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || QDir::isRelativePath(base)) return QDir::homePath() + fallback;
    return base;
}

} // namespace

QString dataFolder() {
    QString base = xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + QStringLiteral("Replydeck/");
}

QString settingsFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/Replydeck");
}

QString autostartFolder() {
    // As for the settings file: a relative XDG_CONFIG_HOME is ignored (Qt
    // would follow it from the current folder).
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/autostart");
}

QString runtimeFile(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(name);
}

QString userId() {
    return QString::number(getuid());
}

qint64 processId() {
    return ::getpid();
}

bool processAlive(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool processGone(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool peerIsSameUser(qintptr socketDescriptor) {
    ucred cred{};
    socklen_t len = sizeof cred;
    const int fd = int(socketDescriptor);
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == getuid();
}

} // namespace rd::sys
