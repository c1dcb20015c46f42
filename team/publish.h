#pragma once

#include "team/apply.h"
#include "team/format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The lead's side: a new snapshot and the pointer moved to it, and the
// history of every snapshot the folder holds.
namespace rd::team {

struct Published {
    enum Status {
        Done,
        NothingNew, // the texts are the current snapshot's: nothing written
        Stale,      // another snapshot was published since this desk's base
        Failed,
    };
    Status status = Failed;
    Snapshot snapshot; // with Done
    QString message;
};

// Publishes texts (any slots; the rest of the chosen sets are blank) of the
// sets as a new snapshot on top of base (the snapshot this desk last took;
// empty for none): the snapshot is written under its own name, then the
// pointer is replaced, but only while it still names base (compare and
// swap). Refused as Stale, naming who published what and when, when the
// pointer names another snapshot; the snapshot is then not written. Without
// sets, those of the current snapshot, or every set for the first.
Published publish(const QString& folder, const QString& lead, const QString& base,
                  const std::optional<Sets>& sets, const std::vector<store::SlotText>& texts,
                  const QDateTime& when);

// A snapshot of the folder's history, by name (or the unique start of a
// name, as --team-history prints it); false, with why, when there is none
// or it fails its checks.
bool findSnapshot(const QString& folder, const QString& name, Snapshot* out, QString* why);

struct HistoryEntry {
    QString name;
    QDateTime time;
    QString lead;
    Sets sets;
    bool current = false;
    QString base;
    bool baseMissing = false; // changed is then against blank slots
    std::vector<std::pair<int, int>> changed;
    QString problem; // a snapshot that fails its checks: why
};
// Every snapshot of the folder, oldest first.
std::vector<HistoryEntry> history(const QString& folder);
// The history as lines for the command line.
QStringList historyLines(const std::vector<HistoryEntry>& entries);

} // namespace rd::team
