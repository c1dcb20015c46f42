/*
 * Keeps a small text record of the team snapshot last applied to the data folder, and applies a
 * snapshot's phrase sets through the import code. readRecord reads back and checks what
 * writeRecord wrote, and yields an empty Record when the file is missing or damaged. apply loads
 * the backup library when needed, plans and applies the import, and writes the record only after
 * the slots are in. applyInProgram runs apply under the import lock and reports busy instead of
 * waiting.
 */
#include "team/apply.h"

#include "exchange/exchange.h"
#include "store/fileio.h"
#include "store/readfile.h"
#include "team/text.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace rd::team {

namespace {

// Must be the file's first line exactly; any other first line marks the record damaged.
const QByteArray RecordHeader = QByteArrayLiteral("Replydeck team record 1");
constexpr qint64 MaxRecordBytes = 4 * 1024;

} // namespace

Record readRecord(const QString& dataDir, QString* why) {
    Record r;
    const QString path = store::DataFolder(dataDir).teamRecord();
    if (!store::io::exists(path)) return r;
    QByteArray bytes;
    store::Error err;
    if (!store::readWhole(path, MaxRecordBytes, &bytes, &err)) {
        if (why) *why = err.text();
        return r;
    }
    // The trailing '\n' leaves an empty last element, which matches no key and is ignored.
    const QList<QByteArray> lines = bytes.split('\n');
    Record read;
    bool good = !lines.isEmpty() && lines.first() == RecordHeader;
    // Once good is false, && stops parseSets from being called again. A repeated snapshot= or
    // sha256= line overrides the earlier one.
    for (const QByteArray& line : lines.mid(1)) {
        if (line.startsWith("snapshot=")) read.snapshot = QString::fromUtf8(line.mid(9));
        if (line.startsWith("sha256=")) read.sha256 = line.mid(7);
        if (line.startsWith("sets="))
            good = good && parseSets(QString::fromUtf8(line.mid(5)), &read.sets, why);
    }
    // Exactly 64 lowercase hex digits, so an uppercase digest counts as damage.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    good = good && validSnapshotName(read.snapshot) &&
           hex.match(QString::fromLatin1(read.sha256)).hasMatch() && !read.sets.isEmpty();
    // Nothing partly read is returned: any check that fails gives the empty Record.
    if (!good) {
        if (why)
            *why = Text::tr("The team record %1 is damaged; the team's phrases are taken again.")
                       .arg(QDir::toNativeSeparators(path));
        return r;
    }
    return read;
}

bool writeRecord(const QString& dataDir, const Record& r, store::Error* err) {
    const QByteArray bytes = RecordHeader + "\nsnapshot=" + r.snapshot.toUtf8() +
                             "\nsha256=" + r.sha256 + "\nsets=" + setsText(r.sets).toUtf8() + '\n';
    return store::io::createFile(store::DataFolder(dataDir).teamRecord(), bytes, err);
}

bool removeRecord(const QString& dataDir, store::Error* err) {
    return store::io::removeFile(store::DataFolder(dataDir).teamRecord(), err);
}

Applied apply(store::Store& store, const Snapshot& snapshot, const QDateTime& when,
              const std::function<void(int, int)>& written) {
    Applied out;
    const QString taken =
        Text::tr("The team's phrases of %1 (published by %2 at %3)")
            .arg(snapshot.name, snapshot.lead,
                 QLocale().toString(snapshot.time.toLocalTime(), QLocale::ShortFormat));
    store::Error err;
    // Until loadBackup has run, PhraseBackup does not hold the agent's phrases, so planning
    // against it would compare with the wrong rows.
    if (snapshot.sets.contains(store::LibrarySet) && !store.BackupRead && !store.loadBackup(&err)) {
        out.lines << Text::tr("%1 were not taken: %2").arg(taken, err.text());
        return out;
    }
    // The snapshot's rows as an import of them: the same checks and the
    // same all-or-nothing writes with their backup.
    const exchange::Plan plan = exchange::planImport(store, snapshot.body);
    if (!plan.ok()) {
        // Only the first problem of the plan is named.
        out.lines << Text::tr("%1 were not taken: %2").arg(taken, plan.problems.front().reason);
        return out;
    }
    const exchange::Outcome outcome = exchange::applyImport(store, plan, when, written);
    if (!outcome.ok) {
        out.lines << Text::tr("%1 were not taken: %2").arg(taken, outcome.error.text());
        out.lines << exchange::report(snapshot.name, plan, &outcome).mid(1);
        return out;
    }
    out.backup = outcome.backup;
    out.written = outcome.written;
    out.ok = true;
    // An empty written list means the slots already matched the snapshot; the record is still
    // written below.
    if (out.written.empty())
        out.lines << Text::tr("%1 are in use; no slot had to change.").arg(taken);
    else
        out.lines << Text::tr("%1 are in use; slots changed: %2. The files as they were are "
                              "in the backup %3")
                         .arg(taken, exchange::slotList(out.written),
                              QDir::toNativeSeparators(out.backup));
    // Written only after a successful import, so a failed apply leaves the earlier record in
    // place.
    Record record{snapshot.name, snapshot.sha256, snapshot.sets};
    if (!writeRecord(store.DataDir, record, &err))
        // The phrases are in; the next look takes the same snapshot again,
        // which writes no slot, and tries the record once more.
        out.lines << err.text();
    return out;
}

Applied applyInProgram(store::Store& store, const Snapshot& snapshot, const QDateTime& when,
                       const std::function<void(int, int)>& written) {
    exchange::ImportLock lock(store.DataDir);
    // A wait of 0 means no waiting: if another import holds the lock, nothing is written and the
    // lock's busy message is returned.
    if (!lock.tryLock(0)) {
        Applied out;
        out.busy = true;
        out.lines << lock.busy();
        return out;
    }
    return apply(store, snapshot, when, written);
}

} // namespace rd::team
