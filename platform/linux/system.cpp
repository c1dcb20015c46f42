#include "platform/system.h"

#include "platform/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <malloc.h>
#include <sstream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/vfs.h>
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

int endOfRun(int status) {
    return status;
}

bool folderNotifies(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
    // Where inotify sees only this machine's writes (linux/magic.h).
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x73757245UL: // Coda
    case 0x564C:       // NCP
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return false;
    default:
        return true;
    }
}

QString autostartFolder() {
    // As for the settings file: a relative XDG_CONFIG_HOME is ignored (Qt
    // would follow it from the current folder).
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/autostart");
}

QString runtimeFolder() {
    // The session's runtime folder, when it is what the XDG rules promise.
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && privateFolder(xdg, false)) return xdg;
    // Never the shared temporary folder itself, where another user's lock
    // file would keep this one from starting: a folder of ours in it, or in
    // the home folder when someone else took that name.
    const QString uid = userId();
    const QString inTemp = QDir::tempPath() + QStringLiteral("/replydeck-") + uid;
    if (privateFolder(inTemp, true)) return inTemp;
    const QString cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString inHome = cache + QStringLiteral("/replydeck-run-") + uid;
    if (privateFolder(inHome, true)) return inHome;
    // Nothing private to be had: never a folder another user owns or can
    // write, where a planted socket would take this user's requests.
    return QString();
}

QString runtimeFile(const QString& name) {
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

bool loginStartInList() {
    return false;
}

QString loginStartEntry() {
    return QString();
}

bool loginStartOn(const QString&) {
    return false;
}

bool setLoginStart(bool, const QString&, QString*) {
    return false;
}

void useParentConsole() {}

bool writeStd(StdStream to, const QByteArray& utf8) {
    std::FILE* f = to == StdStream::Output ? stdout : stderr;
    return std::fwrite(utf8.constData(), 1, size_t(utf8.size()), f) == size_t(utf8.size()) &&
           std::fflush(f) == 0;
}

void commandLineDone() {}

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

bool isFontFile(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc";
}

} // namespace

void forgetFontPages() {
#ifdef __linux__
    // The mappings of this process, one a line: "start-end perms offset dev
    // inode path". A few hundred lines; the cap only bounds a reading gone wrong.
    constexpr std::size_t Cap = 4 << 20;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    std::string maps;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || maps.size() + static_cast<std::size_t>(n) > Cap) break;
        maps.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        // Read-only private mappings only: nothing in them was ever written,
        // so dropping a page loses nothing.
        if (perms != "r--p" || !isFontFile(path)) continue;
        std::uintptr_t start = 0, end = 0;
        const char* first = range.data();
        const char* last = first + range.size();
        const auto [dash, ok] = std::from_chars(first, last, start, 16);
        if (ok != std::errc() || dash == last || *dash != '-' ||
            std::from_chars(dash + 1, last, end, 16).ec != std::errc() || end <= start)
            continue;
        void* at = reinterpret_cast<void*>(start);
        const auto length = static_cast<std::size_t>(end - start);
        ::madvise(at, length, MADV_RANDOM);
        ::madvise(at, length, MADV_DONTNEED);
    }
#endif
}

QString userId() {
    return QString::number(getuid());
}

QString userName() {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // A user the password database does not know (a container): the login
    // session's own word for it.
    return QString::fromLocal8Bit(qgetenv("USER"));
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
