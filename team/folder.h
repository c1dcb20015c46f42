#pragma once

#include "team/format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The team folder as input from strangers: a share, a NAS or a folder a
// sync service fills, in any order. Every file is reached by a plain name in
// a fixed place (no "..", no separator, no absolute path), must be a
// regular file that is no symbolic link and lies inside the folder, is
// opened without ever blocking and read up to its cap. Nothing here writes
// outside the team folder.
namespace rd::team {

// The pointer naming the current snapshot.
inline const QString PointerFile = QStringLiteral("current.txt");
inline const QString SnapshotsFolder = QStringLiteral("snapshots");
inline const QString AgentsFolder = QStringLiteral("agents");

enum class ReadResult {
    Read,
    Missing,     // no such file (yet)
    Refused,     // there, but not a file we take (link, pipe, too large, bad name)
    Unreachable, // the folder itself cannot be reached
};

// Reads folder/sub/name (sub empty: folder/name) by the rules above.
ReadResult readFile(const QString& folder, const QString& sub, const QString& name, qint64 cap,
                    QByteArray* out, QString* why);

// Writes folder/sub/name whole (a flushed temporary file renamed into
// place), making sub when missing. Refused when sub or the file is a
// symbolic link or anything but a plain folder and file inside the folder,
// so that nothing in the folder can make a write land elsewhere.
bool writeFile(const QString& folder, const QString& sub, const QString& name,
               const QByteArray& content, QString* why);

// The names in folder/sub that may be ours: sync services' leftovers and
// unsafe names are passed over.
QStringList listFiles(const QString& folder, const QString& sub);

// A name that may stand for a file in a folder of the team folder.
bool plainName(const QString& name);

// What a look at the team folder found.
struct Look {
    enum Kind {
        Unchanged,   // the pointer names the snapshot already taken
        Ready,       // a new snapshot, checked: snapshot holds it
        Empty,       // nothing published yet
        RetryLater,  // the pointer names a snapshot that has not arrived yet
        Refused,     // the pointer or its snapshot is damaged or hostile
        Unreachable, // the folder cannot be reached
    };
    Kind kind = Unreachable;
    Pointer pointer;   // when one was read
    Snapshot snapshot; // with Ready
    QString message;   // why, for RetryLater, Refused and Unreachable
    // The folder's change notices tell this machine of new files
    // (sys::folderNotifies), found by the running copy's look.
    bool notifies = false;
};

// One look: reads the pointer and, when it names another snapshot than
// taken, reads and checks that snapshot (size, hash, format, caps). Pure and
// without side effects: made to run on a worker thread, as a share that
// hangs may keep it waiting in the system for long.
Look look(const QString& folder, const QString& takenSnapshot);

} // namespace rd::team
