/*
 * Writes a path the user named in one of three ways and records which one in Written.
 * Written::text then turns that record into the end of a message.
 */
#include "store/namedfile.h"

#include "store/fileio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace rd::store {

QString Written::text(const QString& path) const {
    // ThroughLink and Directly return at once. Replaced falls through to the hard-link check
    // below.
    switch (way) {
    case ThroughLink:
        return QCoreApplication::translate("Store", "written to %1 through the link %2")
            .arg(target, path);
    case Directly:
        return QCoreApplication::translate("Store", "sent to the pipe or device %1").arg(path);
    case Replaced:
        break;
    }
    if (linksLeft)
        return QCoreApplication::translate(
                   "Store", "written to %1 (its other hard links still hold the old content)")
            .arg(path);
    return QCoreApplication::translate("Store", "written to %1").arg(path);
}

bool writeNamed(const QString& path, const QByteArray& content, Written* how, Error* err) {
    Written w;
    w.target = path;
    const QFileInfo info(path); // follows links
    // QFileInfo follows links, so a link to a FIFO or device is also written directly here, not
    // replaced.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        // A pipe or device: what opens there takes the bytes, as with a shell's
        // redirection; waiting for a pipe's reader is what the user asked for.
        QFile f(path);
        const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                        f.write(content) == content.size();
        if (!ok) {
            if (err) {
                *err = io::errorFor(path, QStringLiteral("write"), EIO);
                // The reason comes from QFile's own error text, not the generic EIO message.
                err->action = QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write"));
                err->reason = f.errorString();
            }
            return false;
        }
        w.way = Written::Directly;
        if (how) *how = w;
        return true;
    }
    // A fresh QFileInfo asks about the link itself; its target becomes the file that is written.
    if (QFileInfo(path).isSymLink()) {
        w.way = Written::ThroughLink;
        w.target = io::linkTarget(QFileInfo(path).absoluteFilePath());
    }
    // The hard links are counted before createFile puts the new content under a new inode.
    w.linksLeft = io::hardLinks(w.target) > 1;
    if (!io::createFile(w.target, content, err)) return false;
    if (how) *how = w;
    return true;
}

} // namespace rd::store
