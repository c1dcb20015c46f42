#pragma once

#include "exchange/csv.h"
#include "platform/filelock.h"
#include "store/store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Export and import of all phrases against the data folder. The tables of
// the store must be loaded (sets 1..5 and the backup library).
namespace rd::exchange {

// Larger than any phrase file a spreadsheet writes by far (250 rows of 100
// characters are about 80 kB); a bigger file is the wrong file.
constexpr qint64 MaxImportBytes = 4 * 1024 * 1024;

// Every slot as the rows show it.
QByteArray exportPhrases(store::Store& store);

// A slot that an import gives a different text.
struct Change {
    int line = 0;
    int set = 0;
    int slot = 0;
    QString text;
};

struct Plan {
    Encoding encoding = Encoding::Utf8;
    int rows = 0;                  // data rows in the file
    std::vector<Change> changes;   // in file order
    std::vector<Problem> problems; // any problem: nothing may be written
    bool ok() const { return problems.empty(); }
};

// Reads and checks the whole file against the store. A row whose text is
// what its slot already shows is no change. A changed text must consist of
// characters that the phrase files (code page 936) can hold.
Plan planImport(store::Store& store, const QByteArray& file);

constexpr int BackupsKept = 10;
// A report lists this many problems and says how many more there are.
constexpr int ProblemsListed = 100;

// Held around an import's plan and writes, in the data folder, so that two
// imports (two commands, a command and the running copy) never mix: the
// second plans against what the first wrote. The system lets the lock go
// when its holder dies.
class ImportLock {
public:
    explicit ImportLock(const QString& dataDir);
    ~ImportLock();
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;
    // Waits up to timeoutMs; false when another import still holds it or the
    // lock cannot be made (busy() then says which).
    bool tryLock(int timeoutMs);
    QString busy() const;

private:
    sys::FileLock lock_;
    sys::FileLock::Result result_ = sys::FileLock::Result::Failed;
    QString dataDir_;
};

// Copies the data files that exist (Data1..6.dat, Mouse.dat, Top.dat) to
// backups/<yyyyMMdd-HHmmss>/ inside the data folder, each flushed, and then
// removes the oldest backups beyond the ten newest, by the time they were
// made (not their names, which a clock set wrong misorders), never the new
// one. The copies go into a folder of another name that is renamed once all
// are in: a backup cut off by a kill never counts as one, and is removed by
// the next. On failure nothing of the new backup remains. folder receives
// the backup's path.
bool backupDataFiles(const QString& dataDir, const QDateTime& when, QString* folder,
                     store::Error* err);

struct Outcome {
    bool ok = false;
    QString backup;                           // empty when nothing had to be written
    std::vector<std::pair<int, int>> written; // (set, slot) in plan order, once all are in
    store::Error error;                       // the failure when !ok
    QString dataDir;
};

// Writes a checked plan all or nothing: the backup first, then every phrase
// file that changes, whole (store/change.h), so that a kill at any moment
// leaves each file old or new and the next start undoes a change cut off.
// After a failure nothing has changed. written(set, slot) then runs for
// each slot written, so that a running program can show it.
Outcome applyImport(store::Store& store, const Plan& plan, const QDateTime& when,
                    const std::function<void(int set, int slot)>& written = {});

// What the import did, one line each: for a plan with problems one
// "FILE:LINE: reason" line per problem and a closing line; otherwise the
// encoding the file was read in ("FILE: read as GBK.") and the summary,
// and after a failed write which slots were written and how the backup
// restores the rest. Without an outcome, what the plan would change.
QStringList report(const QString& fileName, const Plan& plan, const Outcome* outcome);

// The whole import of one file into a loaded store, as the command line and
// a running copy perform it: plan, backup, writes. Returns the exit status
// (0 done, 1 any problem) and the lines of report().
int importFile(store::Store& store, const QString& fileName, const QByteArray& file,
               const QDateTime& when, QStringList* lines,
               const std::function<void(int set, int slot)>& written = {});

// "set 1 slots 2, 5-7; backup library slot 3": the first `shown` slots in
// order, then how many more there are (" and 12 more").
constexpr int SlotsNamed = 20;
QString slotList(const std::vector<std::pair<int, int>>& list, int shown = SlotsNamed);

} // namespace rd::exchange
