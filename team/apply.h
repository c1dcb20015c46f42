#pragma once

#include "store/store.h"
#include "team/format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Taking the team's phrases into the data folder.
namespace rd::team {

// What this desk last took from its team, kept in the data folder as
// "Team.txt": the snapshot, its hash and the sets it manages. A publish is
// only allowed on top of it; the editor keeps these sets read-only on an
// agent's desk.
struct Record {
    QString snapshot; // empty: nothing taken yet
    QByteArray sha256;
    Sets sets;
    bool teamSet(int set) const { return !snapshot.isEmpty() && sets.contains(set); }
};

// The data folder's record; an empty one when there is none. A damaged
// record counts as none (why says so): the next look takes the team's
// snapshot again, which changes nothing where the phrases already match.
Record readRecord(const QString& dataDir, QString* why = nullptr);
bool writeRecord(const QString& dataDir, const Record& r, store::Error* err);
bool removeRecord(const QString& dataDir, store::Error* err);

struct Applied {
    bool ok = false;
    bool busy = false;                        // another change of many slots was under way
    QString backup;                           // empty when no slot had to change
    std::vector<std::pair<int, int>> written; // (set, slot)
    QStringList lines;                        // what was done, for the agent
};

// Writes the checked snapshot's slots into the loaded store and its files
// through the import's own path (exchange/exchange.h): the files as they
// were are backed up first, every phrase file that changes is replaced
// whole, all or nothing, and the record names the snapshot last. Slots
// already holding their text are not written; a snapshot that changes
// nothing only moves the record. The caller holds the import lock
// (exchange::ImportLock) of the data folder. written(set, slot) runs for
// each slot once all are in, for the windows to show them.
Applied apply(store::Store& store, const Snapshot& snapshot, const QDateTime& when,
              const std::function<void(int set, int slot)>& written = {});

// The same for the running program on its GUI thread: the import lock is
// tried without waiting; when another change holds it, nothing is done and
// busy says so (the next look tries again).
Applied applyInProgram(store::Store& store, const Snapshot& snapshot, const QDateTime& when,
                       const std::function<void(int set, int slot)>& written = {});

} // namespace rd::team
