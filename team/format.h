#pragma once

#include "store/change.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

// The files of a team folder (docs/team.md): snapshots, each written once
// under a name of its own and never changed again, and the pointer that
// names the current one. Both are UTF-8 text: a first line naming the kind
// and version, "key=value" lines, and for a snapshot an empty line and then
// the phrases in the format --export writes. Everything read here comes from
// other machines and is checked as input from strangers.
namespace rd::team {

// A snapshot holds at most the 250 slots of five sets and the library: far
// below these caps, which keep a wrong file from filling the memory.
constexpr qint64 MaxSnapshotBytes = 1024 * 1024;
constexpr qint64 MaxPointerBytes = 4 * 1024;
// A lead's or agent's name, as the folder shows it.
constexpr int MaxNameLength = 64;

// The sets a team manages: 1..5 (the panel's) and 6 (the library), in order.
using Sets = QList<int>;
// "1,2,3,library"
QString setsText(const Sets& sets);
// Reads "1,2,library" (blanks allowed, "6" is the library too); false, with
// why, for anything else or an empty list.
bool parseSets(const QString& text, Sets* sets, QString* why);
// Every set: the five panel sets and the library.
Sets allSets();

struct Snapshot {
    QString name; // its file name in snapshots/
    QString lead;
    QDateTime time; // UTC
    QString base;   // the snapshot the lead's desk had taken; empty for the first
    Sets sets;
    // Every slot of the sets, in set and slot order, each text as its slot
    // shows it.
    std::vector<store::SlotText> texts;
    QByteArray body;   // the phrases as --export writes them (UTF-8 with mark)
    QByteArray bytes;  // the whole file
    QByteArray sha256; // of bytes, lower-case hex
    // The text of set/slot, or a null string when the snapshot lacks it.
    QString text(int set, int slot) const;
};

// The file of a new snapshot, with its name and hash filled in. texts need
// hold only the slots that are not blank; every slot of the sets is written.
Snapshot makeSnapshot(const QString& lead, const QDateTime& time, const QString& base,
                      const Sets& sets, const std::vector<store::SlotText>& texts);

// Reads and checks a snapshot's bytes: header, every slot of its sets once,
// texts the phrase files can hold. False, with why, when anything is wrong.
bool readSnapshot(const QByteArray& bytes, Snapshot* out, QString* why);

// "20261201-093000-0123456789abcdef.snapshot": the UTC time of the publish
// and the start of the file's SHA-256.
QString snapshotName(const QDateTime& time, const QByteArray& sha256);
bool validSnapshotName(const QString& name);

struct Pointer {
    QString snapshot;
    qint64 size = 0;
    QByteArray sha256;
    QString lead;
    QDateTime time;
    bool operator==(const Pointer& o) const {
        return snapshot == o.snapshot && size == o.size && sha256 == o.sha256;
    }
};
QByteArray writePointer(const Pointer& p);
bool readPointer(const QByteArray& bytes, Pointer* out, QString* why);
Pointer pointerTo(const Snapshot& s);

// A name sync services and editors leave beside the files while they work
// or after a clash (".syncthing.x.tmp", "x.sync-conflict-...", "x.part",
// "~$x", "x (conflicted copy)", dot files): never one of ours.
bool syncLeftover(const QString& fileName);

// A name for agents/<name>.txt: letters, digits, '.', '-' and '_' kept,
// anything else '_', at most MaxNameLength characters, never starting with
// a dot; empty for an empty name.
QString agentFileName(const QString& agent);

} // namespace rd::team
