#include "store/change.h"

#include "platform/filelock.h"
#include "store/fileio.h"
#include "store/layout.h"
#include "store/readfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <map>

namespace rd::store {

namespace {

const QByteArray MarkerHeader = QByteArrayLiteral("Replydeck change 1");
// A marker names a backup folder and at most the six phrase files.
constexpr qint64 MaxMarker = 64 * 1024;
// The largest phrase file a slot can be written into (the library's).
constexpr qint64 MaxPhraseFile = 1024 * 1024;

QByteArray marker(const QString& backupDir, const QStringList& files) {
    QByteArray out = MarkerHeader + '\n' + backupDir.toUtf8() + '\n';
    for (const QString& f : files)
        out += f.toUtf8() + '\n';
    return out;
}

// Puts the named files back from the backup; false, with err, at the first
// that cannot be.
bool putBack(const QString& dataDir, const QString& backupDir, const QStringList& files,
             Error* err) {
    if (!QFileInfo(backupDir).isDir()) {
        if (err) {
            *err = io::errorFor(backupDir, QStringLiteral("read"), ENOENT);
            err->reason = QCoreApplication::translate("Store", "the backup is gone");
        }
        return false;
    }
    for (const QString& name : files) {
        const QString saved = QDir(backupDir).filePath(name);
        // A file the backup does not hold was not there before the change.
        if (!io::exists(saved)) {
            if (!io::removeFile(dataDir + name, err)) return false;
            continue;
        }
        QByteArray content;
        if (!readWhole(saved, MaxPhraseFile, &content, err) ||
            !io::createFile(dataDir + name, content, err))
            return false;
    }
    return true;
}

} // namespace

bool writeSlots(Store& store, const std::vector<SlotText>& changes, const QString& backupDir,
                Error* err) {
    // The new content of every file that changes, built from what it holds.
    std::map<int, QByteArray> files;
    for (const SlotText& c : changes) {
        if (slotCount(c.set) == 0 || c.slot < 1 || c.slot > slotCount(c.set)) {
            if (err)
                *err = io::errorFor(store.Folder.phraseFile(qBound(1, c.set, LibrarySet)),
                                    QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "write")),
                                    EINVAL);
            return false;
        }
        auto it = files.find(c.set);
        if (it == files.end()) {
            QByteArray content;
            const QString path = store.Folder.phraseFile(c.set);
            if (io::exists(path)) {
                if (!readWhole(path, MaxPhraseFile, &content, err)) return false;
            } else {
                content = layout::file(store.table(c.set), slotCount(c.set));
            }
            it = files.emplace(c.set, content).first;
        }
        QByteArray& content = it->second;
        const qint64 at = layout::offset(c.slot);
        // Past the end of a short file: zeros up to the slot, as a positioned
        // write there leaves them.
        if (content.size() < at) content.append(at - content.size(), '\0');
        const QByteArray region = layout::region(field(c.text));
        if (content.size() < at + region.size())
            content.append(at + region.size() - content.size(), ' ');
        content.replace(at, region.size(), region);
    }
    if (files.empty()) return true;

    QStringList names;
    for (const auto& [set, content] : files)
        names << Store::fileName(set);
    const QString markerPath = store.Folder.changeMarker();
    if (!io::createFile(markerPath, marker(QDir(store.DataDir).relativeFilePath(backupDir), names),
                        err))
        return false;
    QStringList replaced;
    for (const auto& [set, content] : files) {
        if (io::createFile(store.Folder.phraseFile(set), content, err)) {
            replaced << Store::fileName(set);
            continue;
        }
        // Nothing of the change may stay: what was replaced goes back.
        Error ignored;
        if (putBack(store.DataDir, backupDir, replaced, &ignored))
            io::removeFile(markerPath, &ignored);
        return false;
    }
    Error ignored;
    // A marker that cannot go is only a word too many at the next start.
    io::removeFile(markerPath, &ignored);
    for (const SlotText& c : changes) {
        const QByteArray& content = files[c.set];
        store.table(c.set)[c.slot] = layout::text(content.mid(layout::offset(c.slot), SlotStride));
    }
    return true;
}

QString recoverChange(const QString& dataDir) {
    const DataFolder folder(dataDir);
    const QString markerPath = folder.changeMarker();
    if (!io::exists(markerPath)) return QString();
    // A change still being written by a live process is its own business.
    sys::FileLock lock;
    if (lock.take(folder.changeLock()) == sys::FileLock::Result::Busy) return QString();
    QByteArray bytes;
    Error err;
    if (!readWhole(markerPath, MaxMarker, &bytes, &err))
        return QCoreApplication::translate(
                   "Store", "A change of many phrases was cut off before it ended, and its "
                            "record cannot be read: %1 Check the phrases; the backups are in %2.")
            .arg(err.text(), QDir::toNativeSeparators(folder.backupsFolder()));
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const bool wellFormed = lines.size() >= 2 && lines.first() == QLatin1String(MarkerHeader);
    const QString backupDir = wellFormed ? QDir(dataDir).filePath(lines.at(1)) : QString();
    QStringList files = wellFormed ? lines.mid(2) : QStringList();
    if (!std::all_of(files.cbegin(), files.cend(), [](const QString& f) {
            for (int set = 1; set <= LibrarySet; ++set)
                if (f == DataFolder::phraseName(set)) return true;
            return false;
        }))
        files.clear();
    if (!wellFormed || files.isEmpty() || !putBack(dataDir, backupDir, files, &err)) {
        const bool damaged = !wellFormed || files.isEmpty();
        // A damaged record can never be used: it is told once. A backup that
        // cannot be copied back now is tried again at the next start.
        if (damaged) io::removeFile(markerPath, &err);
        const QString why =
            damaged ? QCoreApplication::translate("Store", "its record is damaged.") : err.text();
        return QCoreApplication::translate(
                   "Store", "A change of many phrases was cut off before it ended and could not "
                            "be undone: %1 Check the phrases; the backups are in %2.")
            .arg(why, QDir::toNativeSeparators(folder.backupsFolder()));
    }
    io::removeFile(markerPath, &err);
    return QCoreApplication::translate(
               "Store", "A change of many phrases (an import) was cut off before it ended; the "
                        "phrase files were put back as they were before it, from the backup %1.")
        .arg(QDir::toNativeSeparators(backupDir));
}

} // namespace rd::store
