/*
 * Checks that a folder is this user's alone and takes other users' rights off the data folder and
 * its files. privateFolder judges the path itself, never through a link; keepDataFolderPrivate
 * judges ownership through links but changes modes only where no link is involved.
 */
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace rd::sys {

bool privateFolder(const QString& path, bool create, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    // An existing path is not an error: it then meets the same checks as one just made.
    if (create && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    // lstat, not stat: a link to a private folder fails the folder test.
    if (::lstat(native.constData(), &st) != 0) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char* fault = nullptr;
    if (!S_ISDIR(st.st_mode))
        fault = QT_TRANSLATE_NOOP("rd::sys", "it is not a folder");
    else if (st.st_uid != ::getuid())
        fault = QT_TRANSLATE_NOOP("rd::sys", "it belongs to another user");
    else if ((st.st_mode & 077) != 0)
        fault = QT_TRANSLATE_NOOP("rd::sys", "other users may use it");
    if (!fault) return true;
    if (why) *why = QCoreApplication::translate("rd::sys", fault);
    return false;
}

bool keepDataFolderPrivate(const QString& dir, QString* why) {
    QByteArray native = QFile::encodeName(dir);
    // Trailing slashes would make lstat follow a link: "/d/" becomes "/d", while "/" stays as it
    // is.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return true; // the start reports it
    // A folder owned by root passes; only one owned by another ordinary user is refused.
    if (st.st_uid != ::getuid() && st.st_uid != 0) {
        if (why) *why = QCoreApplication::translate("rd::sys", "it belongs to another user");
        return false;
    }
    struct stat own {};
    const bool linked = ::lstat(native.constData(), &own) == 0 && S_ISLNK(own.st_mode);
    if (!linked && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0 && st.st_uid == ::getuid())
        ::chmod(native.constData(), st.st_mode & 0700);
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray file = native + '/' + QFile::encodeName(name);
        struct stat f {};
        if (::lstat(file.constData(), &f) != 0 || !S_ISREG(f.st_mode)) continue;
        if ((f.st_mode & 077) != 0 && f.st_uid == ::getuid())
            ::chmod(file.constData(), f.st_mode & 07700);
    }
    return true;
}

} // namespace rd::sys
