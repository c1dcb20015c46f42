/*
 * Checks that a folder is this user's alone, optionally making it with mode 0700 first, and gives
 * a translated reason for any failure.
 */
#include "platform/privatefolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace rd::sys {

bool privateFolder(const QString& path, bool create, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    // A path that already exists is accepted here and checked below like a new one.
    if (create && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    // lstat judges the path itself, so a symbolic link fails the folder test even when it points
    // to a private folder.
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

} // namespace rd::sys
