/*
 * Exports the phrase store as a CSV file and imports one back in two steps. planImport reads and
 * checks the file against the store, keeping only rows whose shown text differs and that code page
 * 936 can hold. applyImport then copies the data files into a timestamped backup folder, writes
 * the changed slots, and reports each one through the callback. report turns a plan and, when the
 * import was run, its outcome into lines for the user, and importFile chains these. ImportLock
 * retries a file lock so that two imports into one data folder do not overlap.
 */
#include "exchange/exchange.h"

#include "store/change.h"
#include "store/fileio.h"
#include "store/readfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace rd::exchange {

namespace {

// Characters of text that code page 936 cannot hold, each once, in order.
QStringList unstorable(const QString& text) {
    QStringList found;
    const QByteArray bytes = store::toGbk(text);
    // Fast path: if converting to GBK gave no more '?' than the text already held, every character
    // converted.
    if (bytes.count('?') == text.count(QLatin1Char('?'))) return found;
    // Steps by code point. A valid surrogate pair is tested as one character, so an emoji is named
    // once; a lone surrogate is tested on its own.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString c = text.mid(i, width);
        i += width;
        // A literal '?' converts to itself, so it is skipped; otherwise it would look like a
        // failed conversion. found.contains keeps each character once, in first-seen order.
        if (c != QLatin1String("?") && store::toGbk(c) == "?" && !found.contains(c)) found << c;
    }
    return found;
}

QString describe(const QString& c) {
    // Builds the code point from a surrogate pair or a single UTF-16 unit.
    const char32_t cp = c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
    // U+FFFD is reported as undecodable bytes in the file rather than as a character.
    if (cp == QChar::ReplacementCharacter)
        return QCoreApplication::translate("rd::exchange",
                                           "bytes that are neither UTF-8 nor GBK nor GB18030");
    // At least four upper-case hex digits: 0xE9 gives "U+00E9" and 0x1F600 gives "U+1F600".
    const QString code = QStringLiteral("U+") +
                         QStringLiteral("%1").arg(quint32(cp), 4, 16, QLatin1Char('0')).toUpper();
    // A lone surrogate or a control character is named by its code alone.
    if (c[0].isSurrogate() && c.size() == 1) return code;
    if (!c[0].isPrint() && c.size() == 1) return code;
    // A printable character is shown with its code, as "\"é\" (U+00E9)".
    return QStringLiteral("\"%1\" (%2)").arg(c, code);
}

// The data files are a few kilobytes (the library, the largest, 20 kB).
constexpr qint64 MaxDataFile = 1024 * 1024;

// Fails if the read or the create fails; each call fills err itself.
bool copyFile(const QString& from, const QString& to, store::Error* err) {
    QByteArray content;
    return store::readWhole(from, MaxDataFile, &content, err) &&
           store::io::createFile(to, content, err);
}

// Matches the names backupDataFiles gives: eight digits, a dash and six digits, then an optional
// dash and a counter.
const QRegularExpression BackupName(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));

// When a backup folder was made: its birth time where the file system keeps
// one, otherwise its last change (a backup is written once, when made).
QDateTime madeAt(const QFileInfo& e) {
    const QDateTime born = e.birthTime();
    return born.isValid() ? born : e.lastModified();
}

// Keeps the backup named kept and the newest BackupsKept - 1 of the others, deleting the rest
// oldest first.
void pruneBackups(const QString& root, const QString& kept) {
    QFileInfoList backups;
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // Only folders made here: never a link, never anything of the user's.
        if (e.isSymLink() || !BackupName.match(e.fileName()).hasMatch()) continue;
        // kept is excluded so it is never deleted, even when its time sorts it among the oldest.
        if (e.fileName() == kept) continue;
        backups << e;
    }
    // Oldest first. The name breaks ties between equal times, so the order does not depend on the
    // directory listing.
    std::stable_sort(backups.begin(), backups.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = madeAt(a), tb = madeAt(b);
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    // The new backup is one of the ten.
    for (qsizetype i = 0; i + BackupsKept - 1 < backups.size(); ++i)
        QDir(backups[i].absoluteFilePath()).removeRecursively();
}

// (3, 3) gives "3"; (4, 7) gives "4-7".
QString range(int from, int to) {
    return from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to);
}

} // namespace

// writeCsv asks for every slot of every set; each text is the slot's shown form, as it is compared
// on import.
QByteArray exportPhrases(store::Store& store) {
    return writeCsv([&store](int set, int slot) { return store::shown(store.table(set)[slot]); });
}

Plan planImport(store::Store& store, const QByteArray& file) {
    Parsed parsed = readCsv(file);
    Plan plan;
    plan.encoding = parsed.encoding;
    plan.rows = int(parsed.rows.size());
    // Parse problems come first; rows that cannot be stored are added below and sorted in with
    // them.
    plan.problems = std::move(parsed.problems);
    for (Row& row : parsed.rows) {
        const QString now = store::shown(store.table(row.set)[row.slot]);
        // The row's text goes through the same field and shown conversion as the stored text.
        // Equal results mean the row is not a change, so it also skips the GBK check.
        if (store::shown(store::field(row.text)) == now) continue;
        const QStringList bad = unstorable(row.text);
        if (!bad.isEmpty()) {
            QStringList named;
            for (const QString& c : bad)
                named << describe(c);
            plan.problems.push_back(
                {row.line, QCoreApplication::translate(
                               "rd::exchange",
                               "the text holds %1, which the phrase files (GBK) cannot store; it "
                               "would become \"?\"")
                               .arg(named.join(QStringLiteral(", ")))});
            continue;
        }
        plan.changes.push_back({row.line, row.set, row.slot, std::move(row.text)});
    }
    // Stable, so a parse problem and a storage problem on the same line keep their order.
    std::stable_sort(plan.problems.begin(), plan.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    // A plan that is not ok carries no changes, so no part of a faulty file can be applied.
    if (!plan.ok()) plan.changes.clear();
    return plan;
}

bool backupDataFiles(const QString& dataDir, const QDateTime& when, QString* folder,
                     store::Error* err) {
    const QString root = store::DataFolder(dataDir).backupsFolder();
    // The backups folder is made first; the partial and final folders are created inside it.
    if (!store::io::makePath(root, err)) return false;
    // Backups cut off by a kill: never complete, never one of the ten.
    const QStringList partial = QDir(root).entryList(
        {store::DataFolder::partialPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : partial)
        QDir(root + QLatin1Char('/') + name).removeRecursively();
    // Stamps are to the second. Two backups within one second get the suffixes -2, -3 and so on at
    // 216.
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString dir = root + QLatin1Char('/') + stamp;
    for (int n = 2; store::io::exists(dir); ++n)
        dir = root + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(n);
    // Files are copied under the partial prefix. If the process is killed, only a partial folder
    // is left, and the next call removes it at 212.
    const QString filling =
        root + QLatin1Char('/') + store::DataFolder::partialPrefix() + QFileInfo(dir).fileName();
    if (!store::io::makePath(filling, err)) return false;
    for (const QString& name : store::DataFolder::backedUpNames()) {
        const QString from = dataDir + name;
        // Data files that do not exist are left out of the backup, not treated as an error.
        if (!store::io::exists(from)) continue;
        if (!copyFile(from, filling + QLatin1Char('/') + name, err)) {
            QDir(filling).removeRecursively();
            return false;
        }
    }
    // The rename makes the backup appear only when it is complete.
    if (!QDir().rename(filling, dir)) {
        QDir(filling).removeRecursively();
        // The reason from errorFor is replaced with one that says the copy itself succeeded.
        if (err) {
            *err = store::io::errorFor(
                dir, QStringLiteral(QT_TRANSLATE_NOOP("rd::store::Error", "create the folder")),
                EIO);
            err->reason = QCoreApplication::translate("rd::exchange",
                                                      "the finished backup could not be renamed");
        }
        return false;
    }
    // The folder is returned with a trailing slash.
    if (folder) *folder = dir + QLatin1Char('/');
    // Pruning runs only after a successful backup, and the new folder is passed as kept.
    pruneBackups(root, QFileInfo(dir).fileName());
    return true;
}

// The order matters. A failed plan is refused, an empty plan succeeds without a backup, and no
// slot is written before the backup exists.
Outcome applyImport(store::Store& store, const Plan& plan, const QDateTime& when,
                    const std::function<void(int, int)>& written) {
    Outcome out;
    out.dataDir = store.DataDir;
    if (!plan.ok()) {
        out.error.path = store.DataDir;
        out.error.reason = QCoreApplication::translate("rd::exchange", "the file has errors");
        return out;
    }
    if (plan.changes.empty()) {
        out.ok = true;
        return out;
    }
    if (!backupDataFiles(store.DataDir, when, &out.backup, &out.error)) {
        // An empty backup tells report that the backup itself failed.
        out.backup.clear();
        return out;
    }
    std::vector<store::SlotText> texts;
    texts.reserve(plan.changes.size());
    for (const Change& c : plan.changes)
        texts.push_back({c.set, c.slot, c.text});
    // The backup path goes to writeSlots. On failure out.backup stays set, and report then checks
    // the change marker.
    if (!store::writeSlots(store, texts, out.backup, &out.error)) return out;
    // The callback runs only after every slot was written, once per change in plan order.
    for (const Change& c : plan.changes) {
        out.written.emplace_back(c.set, c.slot);
        if (written) written(c.set, c.slot);
    }
    out.ok = true;
    return out;
}

ImportLock::ImportLock(const QString& dataDir) : dataDir_(dataDir) {}

ImportLock::~ImportLock() = default;

// Retries every 50 ms while the lock is busy, until timeoutMs has passed. Any other result stops
// at once, and a timeout of 0 gives one try.
bool ImportLock::tryLock(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        result_ = lock_.take(store::DataFolder(dataDir_).changeLock());
        if (result_ != sys::FileLock::Result::Busy || waited.elapsed() >= timeoutMs) break;
        QThread::msleep(50);
    }
    return result_ == sys::FileLock::Result::Taken;
}

QString ImportLock::busy() const {
    // Busy means another holder has the lock. Any other failure is reported as a lock file that
    // cannot be made.
    if (result_ == sys::FileLock::Result::Busy)
        return QCoreApplication::translate(
                   "rd::exchange",
                   "Another import into %1 is still running; nothing was imported. Import the "
                   "file again when it has ended.")
            .arg(dataDir_);
    return QCoreApplication::translate("rd::exchange",
                                       "Nothing was imported: the lock file %1 cannot be made.")
        .arg(store::DataFolder(dataDir_).changeLock());
}

// Sorts by set, then slot, and names at most shown entries; a negative shown counts as 0.
// Consecutive slots merge into runs. For example, {(1,3),(1,4),(1,5),(1,9),(6,2)} gives "set 1
// slots 3-5, 9; backup library slot 2".
QString slotList(const std::vector<std::pair<int, int>>& list, int shown) {
    std::vector<std::pair<int, int>> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t named = std::min(sorted.size(), std::size_t(std::max(shown, 0)));
    QStringList sets;
    for (std::size_t i = 0; i < named;) {
        const int set = sorted[i].first;
        QStringList runs;
        int count = 0;
        // count is how many named entries the set has; one entry uses "slot", more use "slots".
        while (i < named && sorted[i].first == set) {
            const int from = sorted[i].second;
            int to = from;
            ++i;
            ++count;
            while (i < named && sorted[i].first == set && sorted[i].second == to + 1) {
                ++to;
                ++i;
                ++count;
            }
            runs << range(from, to);
        }
        const QString name = set == LibrarySet
                                 ? QCoreApplication::translate("rd::exchange", "backup library")
                                 : QCoreApplication::translate("rd::exchange", "set %1").arg(set);
        sets << (count == 1 ? QCoreApplication::translate("rd::exchange", "%1 slot %2")
                            : QCoreApplication::translate("rd::exchange", "%1 slots %2"))
                    .arg(name, runs.join(QStringLiteral(", ")));
    }
    QString text = sets.join(QStringLiteral("; "));
    // Entries past shown are only counted, as " and N more".
    if (named < sorted.size())
        text += QCoreApplication::translate("rd::exchange", " and %n more", nullptr,
                                            int(sorted.size() - named));
    return text;
}

// Produces one of five reports: the problems of a failed plan, a dry run (outcome null), success,
// a failed backup, or a failed write.
QStringList report(const QString& fileName, const Plan& plan, const Outcome* outcome) {
    QStringList lines;
    if (!plan.ok()) {
        // At most ProblemsListed problems are printed, each as "file:line: reason"; the rest are
        // counted.
        const std::size_t listed = std::min(plan.problems.size(), std::size_t(ProblemsListed));
        for (std::size_t i = 0; i < listed; ++i) {
            const Problem& p = plan.problems[i];
            lines << QStringLiteral("%1:%2: %3").arg(fileName).arg(p.line).arg(p.reason);
        }
        if (plan.problems.size() > listed)
            lines << QCoreApplication::translate("rd::exchange", "%1: … and %2 more problems.")
                         .arg(fileName)
                         .arg(plan.problems.size() - listed);
        lines << (plan.problems.size() == 1
                      ? QCoreApplication::translate("rd::exchange",
                                                    "Nothing was imported: 1 error found.")
                      : QCoreApplication::translate("rd::exchange",
                                                    "Nothing was imported: %1 errors found.")
                            .arg(plan.problems.size()));
        return lines;
    }
    // A file without a byte-order mark may read as UTF-8 and as GBK: the
    // agent sees which reading the texts were taken from.
    lines << QCoreApplication::translate("rd::exchange", "%1: read as %2.")
                 .arg(fileName, encodingName(plan.encoding));
    // Without an outcome, nothing was written, and the lines say what would change.
    if (!outcome) {
        std::vector<std::pair<int, int>> changing;
        for (const Change& c : plan.changes)
            changing.emplace_back(c.set, c.slot);
        if (changing.empty())
            lines << QCoreApplication::translate(
                "rd::exchange", "No slot would change: every row matches its phrase.");
        else
            lines << (changing.size() == 1
                          ? QCoreApplication::translate("rd::exchange", "1 slot would change: %1.")
                                .arg(slotList(changing))
                          : QCoreApplication::translate("rd::exchange",
                                                        "%1 slots would change: %2.")
                                .arg(changing.size())
                                .arg(slotList(changing)));
        return lines;
    }
    if (outcome->ok) {
        if (outcome->written.empty())
            lines << QCoreApplication::translate(
                "rd::exchange",
                "No slot changed: every row matches its phrase; nothing was written.");
        else
            lines << (outcome->written.size() == 1
                          ? QCoreApplication::translate(
                                "rd::exchange",
                                "1 slot changed: %1. The files as they were are in the backup %2")
                                .arg(slotList(outcome->written), outcome->backup)
                          : QCoreApplication::translate(
                                "rd::exchange",
                                "%1 slots changed: %2. The files as they were are in the backup %3")
                                .arg(outcome->written.size())
                                .arg(slotList(outcome->written), outcome->backup));
        return lines;
    }
    // An empty backup path means applyImport stopped before writing anything.
    if (outcome->backup.isEmpty()) {
        lines << QCoreApplication::translate(
                     "rd::exchange", "Nothing was imported: the backup could not be made. %1")
                     .arg(outcome->error.text());
        return lines;
    }
    lines << QCoreApplication::translate("rd::exchange", "Nothing was imported: %1")
                 .arg(outcome->error.text());
    // The change marker's presence decides the message: files still to be put back at the next
    // start, or files unchanged.
    if (store::io::exists(store::DataFolder(outcome->dataDir).changeMarker()))
        lines << QCoreApplication::translate(
                     "rd::exchange",
                     "Some phrase files could not be put back yet; the next start of Replydeck "
                     "puts them back from the backup %1.")
                     .arg(QDir::toNativeSeparators(outcome->backup));
    else
        lines << QCoreApplication::translate("rd::exchange",
                                             "The phrase files are as they were before.");
    return lines;
}

// Returns 0 on success and 1 on any failure. lines must not be null and is filled in either case.
// A faulty plan is reported without calling applyImport.
int importFile(store::Store& store, const QString& fileName, const QByteArray& file,
               const QDateTime& when, QStringList* lines,
               const std::function<void(int, int)>& written) {
    const Plan plan = planImport(store, file);
    if (!plan.ok()) {
        *lines = report(fileName, plan, nullptr);
        return 1;
    }
    const Outcome outcome = applyImport(store, plan, when, written);
    *lines = report(fileName, plan, &outcome);
    return outcome.ok ? 0 : 1;
}

} // namespace rd::exchange
