#pragma once

#include "store/facts.h"

#include <QString>
#include <QStringList>

// The data folder and every name the program keeps in it, each said once.
namespace rd::store {

class DataFolder {
public:
    // dir ends with the separator.
    explicit DataFolder(QString dir) : dir_(std::move(dir)) {}
    const QString& path() const { return dir_; }

    // "Data1.dat" .. "Data5.dat" the panel's sets, "Data6.dat" the backup
    // library.
    static QString phraseName(int set) { return QStringLiteral("Data%1.dat").arg(set); }
    static QString mouseName() { return QStringLiteral("Mouse.dat"); }
    static QString topName() { return QStringLiteral("Top.dat"); }
    // The data files a backup copies: the phrase files, Mouse.dat and Top.dat.
    static QStringList backedUpNames();

    QString phraseFile(int set) const { return dir_ + phraseName(set); }
    // The two target points and the send mode.
    QString mouseFile() const { return dir_ + mouseName(); }
    // The panel's place.
    QString topFile() const { return dir_ + topName(); }
    // The find window's send counts (and, beside it, "Counts.txt.kept", where
    // they wait while that file cannot be read).
    QString countsFile() const { return dir_ + QStringLiteral("Counts.txt"); }
    // The chat windows the target points follow.
    QString chatWindowFile() const { return dir_ + QStringLiteral("ChatWindow.txt"); }
    // The import's backups: one folder each, named by its time; one being
    // filled carries partialPrefix() until every copy is in.
    QString backupsFolder() const { return dir_ + QStringLiteral("backups"); }
    static QString partialPrefix() { return QStringLiteral(".partial-"); }
    // The one-copy lock of the running copy.
    QString instanceLock() const { return dir_ + QStringLiteral("replydeck.lock"); }
    // Held around a change of many slots (an import) and its recovery.
    QString changeLock() const { return dir_ + QStringLiteral("import.lock"); }
    // What this desk last took from its team folder: the snapshot and the
    // sets the team manages.
    QString teamRecord() const { return dir_ + QStringLiteral("Team.txt"); }
    // Names a change of many slots under way and its backup.
    QString changeMarker() const { return dir_ + QStringLiteral("change.pending"); }

private:
    QString dir_;
};

inline QStringList DataFolder::backedUpNames() {
    QStringList names;
    for (int set = 1; set <= LibrarySet; ++set)
        names << phraseName(set);
    return names << mouseName() << topName();
}

} // namespace rd::store
