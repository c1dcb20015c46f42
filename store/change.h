#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>

#include <vector>

// A change of many phrase slots at once (an import, a restore), written all
// or nothing: each phrase file it touches is written whole under a temporary
// name and renamed into place, and a marker in the data folder names the
// change and the backup of the files as they were from before the first
// rename until after the last. A start that finds the marker (the process
// died in between) puts the files back from that backup and says so. The
// single slot an editor saves stays one positioned write, as the files'
// layout allows.
namespace rd::store {

struct SlotText {
    int set = 0;
    int slot = 0;
    QString text;
};

// Writes every change into the loaded store and its files. backupDir holds
// the copies of the data files made just before (every file that changes
// must be there). On success the tables hold the stored fields. On failure
// err says why and nothing has changed: the files replaced so far are put
// back from the backup (when even that fails, the marker stays and the next
// start does it).
bool writeSlots(Store& store, const std::vector<SlotText>& changes, const QString& backupDir,
                Error* err);

// The start's part: when a change was cut off, the files it names are put
// back from its backup and the marker goes. Returns a sentence for the
// agent saying what was found and done, or an empty string when no change
// was under way. A change that another live process is still writing is
// left alone.
QString recoverChange(const QString& dataDir);

} // namespace rd::store
