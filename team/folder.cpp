/*
 * Reads and writes the team folder by the rules of folder.h and takes one look at it. Every path
 * is built by joined from names plainName accepts, so it stays one component under the folder or
 * under folder/sub; readFile and writeFile then refuse links and non-plain entries before touching
 * the file. look reads the pointer file, then the snapshot it names, and checks its size, SHA-256
 * hash and own name against the pointer before reporting Ready.
 */
#include "team/folder.h"

#include "store/fileio.h"
#include "store/readfile.h"
#include "team/text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace rd::team {

namespace {

// A folder with more entries than this is not a team folder we fill.
constexpr int MaxListed = 10000;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Adds a '/' only where folder lacks one: ("T", "snapshots", "x") gives "T/snapshots/x", and
// ("T/", "", "current.txt") gives "T/current.txt".
QString joined(const QString& folder, const QString& sub, const QString& name) {
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    if (!sub.isEmpty()) path += sub + QLatin1Char('/');
    return path + name;
}

// Whether the existing path lies inside the folder once every link is
// followed.
bool inside(const QString& folder, const QString& path) {
    // canonicalFilePath follows links and is empty for a path that does not exist, so a missing
    // folder gives false. Resolving the root too lets a team folder that is itself reached through
    // a link still work, and the appended '/' keeps "/teamX/f" out of "/team".
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && real.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool plainName(const QString& name) {
    // The name must be one path component of at most 255 UTF-16 units, not "." or "..", with no
    // separator, ':' or control character, so it can neither climb out of its folder nor name a
    // drive.
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

ReadResult readFile(const QString& folder, const QString& sub, const QString& name, qint64 cap,
                    QByteArray* out, QString* why) {
    out->clear();
    const QString path = joined(folder, sub, name);
    // Names are checked before anything on disk is touched.
    if (!plainName(name) || (!sub.isEmpty() && !plainName(sub))) {
        *why = Text::tr("the name \"%1\" is not a plain file name").arg(name);
        return ReadResult::Refused;
    }
    const QFileInfo root(folder);
    if (!root.isDir()) {
        *why = Text::tr("the team folder %1 cannot be reached").arg(shown(folder));
        return ReadResult::Unreachable;
    }
    // A missing sub folder passes here; the file check below then reports Missing.
    if (!sub.isEmpty()) {
        const QFileInfo dir(joined(folder, QString(), sub));
        if (dir.isSymLink() || (dir.exists() && !dir.isDir())) {
            *why = Text::tr("%1 is not a plain folder").arg(shown(dir.filePath()));
            return ReadResult::Refused;
        }
    }
    const QFileInfo file(path);
    // Tested before exists, so a link pointing nowhere is Refused rather than Missing.
    if (file.isSymLink()) {
        *why = Text::tr("%1 is a link; the team folder holds plain files only").arg(shown(path));
        return ReadResult::Refused;
    }
    if (!file.exists()) {
        *why = Text::tr("%1 is not there (yet)").arg(shown(path));
        return ReadResult::Missing;
    }
    if (!inside(folder, path)) {
        *why = Text::tr("%1 lies outside the team folder").arg(shown(path));
        return ReadResult::Refused;
    }
    // Never blocks on a pipe or device, refuses anything but a regular file
    // and never reads past the cap.
    store::Error err;
    if (!store::readWhole(path, cap, out, &err)) {
        *why = err.text();
        // Every read failure, the cap included, is Refused, so look reports the file as damaged
        // rather than waiting for it.
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}

bool writeFile(const QString& folder, const QString& sub, const QString& name,
               const QByteArray& content, QString* why) {
    if (!plainName(name) || (!sub.isEmpty() && !plainName(sub))) {
        *why = Text::tr("the name \"%1\" is not a plain file name").arg(name);
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        *why = Text::tr("the team folder %1 cannot be reached").arg(shown(folder));
        return false;
    }
    store::Error err;
    if (!sub.isEmpty()) {
        const QString dirPath = joined(folder, QString(), sub);
        const QFileInfo dir(dirPath);
        if (dir.isSymLink() || (dir.exists() && !dir.isDir())) {
            *why = Text::tr("%1 is not a plain folder").arg(shown(dirPath));
            return false;
        }
        // The sub folder is made only when missing; an existing plain folder is used as it is.
        if (!dir.exists() && !store::io::makePath(dirPath, &err)) {
            *why = err.text();
            return false;
        }
    }
    const QString path = joined(folder, sub, name);
    const QFileInfo file(path);
    // A link would carry the write to its target, wherever that is.
    if (file.isSymLink() || (file.exists() && !file.isFile())) {
        *why =
            Text::tr("%1 is a link or no plain file; nothing was written there").arg(shown(path));
        return false;
    }
    if (!store::io::createFile(path, content, &err)) {
        *why = err.text();
        return false;
    }
    return true;
}

QStringList listFiles(const QString& folder, const QString& sub) {
    const QString dirPath = joined(folder, QString(), sub);
    // A linked sub folder yields no names; a missing one yields an empty list from QDir.
    if (QFileInfo(dirPath).isSymLink()) return {};
    QStringList names;
    // QDir::Files without QDir::Hidden passes over hidden files and folders. The cap counts only
    // kept names, so the list holds at most the first 10000 acceptable names in name order.
    const QStringList all = QDir(dirPath).entryList(QDir::Files, QDir::Name);
    for (const QString& name : all) {
        if (names.size() >= MaxListed) break;
        if (plainName(name) && !syncLeftover(name)) names << name;
    }
    return names;
}

Look look(const QString& folder, const QString& takenSnapshot) {
    Look l;
    QByteArray bytes;
    switch (readFile(folder, QString(), PointerFile, MaxPointerBytes, &bytes, &l.message)) {
    case ReadResult::Unreachable:
        l.kind = Look::Unreachable;
        return l;
    case ReadResult::Missing:
        l.kind = Look::Empty;
        // A missing pointer is the normal state before the first publish, so Empty carries no
        // message.
        l.message.clear();
        return l;
    case ReadResult::Refused:
        l.kind = Look::Refused;
        return l;
    case ReadResult::Read:
        break;
    }
    QString why;
    if (!readPointer(bytes, &l.pointer, &why)) {
        l.kind = Look::Refused;
        l.message = Text::tr("The team's pointer %1 is damaged: %2.")
                        .arg(shown(joined(folder, QString(), PointerFile)), why);
        return l;
    }
    // Compared by name only; nothing more is read when the pointer is unchanged.
    if (l.pointer.snapshot == takenSnapshot) {
        l.kind = Look::Unchanged;
        return l;
    }
    switch (readFile(folder, SnapshotsFolder, l.pointer.snapshot, MaxSnapshotBytes, &bytes,
                     &l.message)) {
    case ReadResult::Unreachable:
        l.kind = Look::Unreachable;
        return l;
    case ReadResult::Missing:
        // A sync service carries the pointer and the snapshot in any order.
        l.kind = Look::RetryLater;
        return l;
    case ReadResult::Refused:
        l.kind = Look::Refused;
        return l;
    case ReadResult::Read:
        break;
    }
    const QString path = shown(joined(folder, SnapshotsFolder, l.pointer.snapshot));
    // Shorter than the pointer says means still arriving; longer, or the right size with another
    // hash, is Refused. With a pointer size of 5000, reading 3000 bytes gives RetryLater and
    // reading 6000 gives Refused.
    if (bytes.size() < l.pointer.size) {
        // Still being copied onto a share that shows files as they grow.
        l.kind = Look::RetryLater;
        l.message = Text::tr("%1 has not arrived whole yet").arg(path);
        return l;
    }
    // Set once here, so each check below only needs to fill in the message.
    l.kind = Look::Refused;
    if (bytes.size() != l.pointer.size ||
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != l.pointer.sha256) {
        l.message = Text::tr("The snapshot %1 is not the one the pointer names: its size or "
                             "hash differs.")
                        .arg(path);
        return l;
    }
    if (!readSnapshot(bytes, &l.snapshot, &why)) {
        l.message = Text::tr("The snapshot %1 is damaged: %2.").arg(path, why);
        return l;
    }
    // The snapshot's own name, parsed from its contents, must equal the file name the pointer
    // gave, so a valid snapshot copied under another name is refused.
    if (l.snapshot.name != l.pointer.snapshot) {
        l.message = Text::tr("The snapshot %1 does not hold the time its name says.").arg(path);
        return l;
    }
    l.kind = Look::Ready;
    return l;
}

} // namespace rd::team
