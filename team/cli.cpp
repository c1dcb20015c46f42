/*
 * Implements the team's command-line actions. optionAction checks which options were given, builds
 * one Command and hands it to runCommand, which dispatches to setFolder, teamOff, publishCommand,
 * historyCommand or reportCommand. The team folder and agent name come from the settings file
 * through readConfig, and the team folder is read through look, history and usageReport. Commands
 * that change slots first make the data folder, take its import lock and open the store
 * (openLocked), then apply a snapshot; when a live copy of the program holds the instance lock,
 * slot changes are left to that copy's next look. Each command prints through the Console and
 * returns an exchange exit status.
 */
#include "team/cli.h"

#include "exchange/csv.h"
#include "exchange/exchange.h"
#include "integration/commandline.h"
#include "platform/instancelock.h"
#include "store/fileio.h"
#include "store/readfile.h"
#include "store/settings.h"
#include "team/apply.h"
#include "team/config.h"
#include "team/folder.h"
#include "team/publish.h"
#include "team/text.h"
#include "team/usage.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace rd::team {

namespace {

using exchange::Console;

// Another change of many slots takes a second or two; a slow disk longer.
constexpr int LockWaitMs = 120 * 1000;
// At most this many CSV problems are printed one by one; their total count is always printed after
// them.
constexpr int ProblemsListed = 100;

// True when a live program holds the data folder's instance lock; callers then leave its phrase
// files alone and let that copy take the snapshot itself.
bool copyRunning(const QString& dataDir) {
    return InstanceLock::heldByLiveCopy(store::DataFolder(dataDir).instanceLock());
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Whether one folder is the other or inside it.
bool within(const QString& inner, const QString& outer) {
    // Both paths are made absolute and cleaned, so relative forms and trailing slashes compare
    // equal. The appended '/' keeps a sibling from matching: "/d/data2" is not within "/d/data",
    // while "/d/data/x" is.
    const QString a = QDir::cleanPath(QFileInfo(inner).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(outer).absoluteFilePath());
    return a == b || a.startsWith(b + QLatin1Char('/'));
}

// A damaged settings file is reported but does not stop the command, since readConfig's defaults
// still hold; only a missing team folder returns false. config is filled in either case.
bool teamFolder(const QString& settingsFile, const Console& console, Config* config) {
    QString why;
    *config = readConfig(settingsFile, &why);
    if (!why.isEmpty()) console.error(why);
    if (config->folder.isEmpty()) {
        console.error(Text::tr("No team folder is set; set one with replydeck --team FOLDER."));
        return false;
    }
    return true;
}

// Takes the data folder's lock for a change of many slots and opens it.
bool openLocked(const QString& dataDir, exchange::ImportLock& lock, store::Store& s,
                const Console& console) {
    // The data folder is made before the lock is tried. A failure to make it and a lock wait
    // longer than LockWaitMs both print the lock's busy text.
    if (!store::io::makePath(dataDir, nullptr) || !lock.tryLock(LockWaitMs)) {
        console.error(lock.busy());
        return false;
    }
    // The lock object belongs to the caller, so it stays held after this returns, until the
    // caller's scope ends.
    return exchange::openStore(s, console);
}

// Every slot as the data folder holds it.
std::map<std::pair<int, int>, QString> folderTexts(store::Store& s) {
    // Keys are (set, slot), with slots from 1 to slotCount(set). The map orders them by set, then
    // slot, and that order carries into the texts publishCommand hands to publish.
    std::map<std::pair<int, int>, QString> texts;
    for (int set : allSets())
        for (int slot = 1; slot <= store::slotCount(set); ++slot)
            texts[{set, slot}] = store::shown(s.table(set)[slot]);
    return texts;
}

// The texts a --from names, laid over the data folder's: a snapshot of the
// history (a rollback), a snapshot file, or a CSV file as --export writes
// it. sets receives the snapshot's sets when none were given.
bool readSource(const QString& folder, const QString& from, const Console& console,
                std::map<std::pair<int, int>, QString>* texts, std::optional<Sets>* sets) {
    Snapshot snap;
    QString why;
    // An existing path counts as a file only when it does not also look like a snapshot name; a
    // snapshot-like name is always looked up in the team's history, even when a file of that name
    // exists here.
    const bool isFile = QFileInfo::exists(from) && !validSnapshotName(from);
    if (!isFile && findSnapshot(folder, from, &snap, &why)) {
        for (const store::SlotText& t : snap.texts)
            (*texts)[{t.set, t.slot}] = t.text;
        // Sets given with --sets win; the snapshot's own sets are taken only when none were given.
        if (!*sets) *sets = snap.sets;
        console.info(
            Text::tr("Publishing again the phrases of %1 (published by %2 at %3).")
                .arg(snap.name, snap.lead,
                     snap.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        return true;
    }
    if (!isFile) {
        // why comes from findSnapshot and says why the name matched no snapshot.
        console.error(Text::tr("%1: no such file, and %2").arg(native(from), why));
        return false;
    }
    QByteArray bytes;
    store::Error err;
    // Capped at the same MaxImportBytes as an import.
    if (!store::readWhole(from, exchange::MaxImportBytes, &bytes, &err, store::Streams::Read)) {
        console.error(err.text());
        return false;
    }
    // A file opening with this header is read as a snapshot file; anything else is parsed as CSV.
    if (bytes.startsWith("Replydeck team snapshot")) {
        if (!readSnapshot(bytes, &snap, &why)) {
            console.error(Text::tr("%1: %2").arg(native(from), why));
            return false;
        }
        for (const store::SlotText& t : snap.texts)
            (*texts)[{t.set, t.slot}] = t.text;
        if (!*sets) *sets = snap.sets;
        return true;
    }
    exchange::Parsed parsed = exchange::readCsv(bytes);
    // Characters the GBK phrase files cannot store are added to the parser's own problems, so a
    // single such row stops the whole publish.
    for (const exchange::Row& row : parsed.rows) {
        const store::FieldLoss loss = store::fieldLoss(row.text);
        if (!loss.replaced.isEmpty())
            parsed.problems.push_back(
                {row.line, Text::tr("the text holds %1, which the phrase files (GBK) cannot store")
                               .arg(loss.replaced)});
    }
    if (!parsed.problems.empty()) {
        // The stable sort merges parser and encoding problems into line order while keeping their
        // order on the same line. With 130 problems, the first 100 are printed, then "problems
        // found: 130".
        std::stable_sort(
            parsed.problems.begin(), parsed.problems.end(),
            [](const exchange::Problem& a, const exchange::Problem& b) { return a.line < b.line; });
        int listed = 0;
        for (const exchange::Problem& p : parsed.problems)
            if (listed++ < ProblemsListed)
                console.error(
                    QStringLiteral("%1:%2: %3").arg(native(from)).arg(p.line).arg(p.reason));
        console.error(
            Text::tr("Nothing was published; problems found: %1.").arg(parsed.problems.size()));
        return false;
    }
    // Only the slots the CSV names are replaced; every other slot keeps the data folder's text.
    // Each text goes through store::field and store::shown, as the phrase files would hold and
    // show it.
    for (const exchange::Row& row : parsed.rows)
        (*texts)[{row.set, row.slot}] = store::shown(store::field(row.text));
    return true;
}

int setFolder(const Command& c, const QString& dataDir, const QString& settingsFile,
              const Console& console, const QDateTime& when) {
    // The folder is made absolute and cleaned before it is checked, so the settings file never
    // holds a relative path.
    const QString folder = QDir::cleanPath(QFileInfo(c.folder).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        console.error(Text::tr("%1 is no folder that can be reached; nothing was changed.")
                          .arg(native(folder)));
        return exchange::Failed;
    }
    // The team folder is shared with others: the desk's own files stay out
    // of it, and it out of them.
    if (within(folder, dataDir) || within(dataDir, folder)) {
        console.error(Text::tr("The team folder cannot be the data folder %1, nor lie inside it "
                               "or around it.")
                          .arg(native(dataDir)));
        // Exits with Usage, not Failed, because the given folder itself is unacceptable.
        return exchange::Usage;
    }
    QString why;
    // The setting is stored before the folder is looked at, so a folder that is empty, refused or
    // unreachable is still followed.
    if (!writeFolder(settingsFile, folder, &why)) {
        console.error(why);
        return exchange::Failed;
    }
    console.info(Text::tr("This desk follows the team folder %1.").arg(native(folder)));
    // The look compares the pointer with the snapshot this desk last took; with no record the
    // taken name is empty, and any published snapshot counts as new.
    const Look l = look(folder, readRecord(dataDir).snapshot);
    switch (l.kind) {
    case Look::Empty:
        console.info(Text::tr("Nothing is published there yet; the lead publishes with "
                              "replydeck --publish."));
        return exchange::Success;
    case Look::Unchanged:
        console.info(
            Text::tr("This desk has the team's current phrases (%1).").arg(l.pointer.snapshot));
        return exchange::Success;
    case Look::RetryLater:
    case Look::Refused:
    case Look::Unreachable:
        console.error(l.message);
        console.error(Text::tr("The team's phrases are taken once they can be."));
        // RetryLater exits with Success, as the snapshot may still arrive; Refused and Unreachable
        // exit Failed. The folder stays set in every case.
        return l.kind == Look::RetryLater ? exchange::Success : exchange::Failed;
    case Look::Ready:
        break;
    }
    // The running copy has the phrase files loaded, so nothing is applied from here.
    if (copyRunning(dataDir)) {
        console.info(Text::tr("The running Replydeck takes the team's phrases (%1) at its next "
                              "look.")
                         .arg(l.snapshot.name));
        return exchange::Success;
    }
    exchange::ImportLock lock(dataDir);
    store::Store s(dataDir);
    if (!openLocked(dataDir, lock, s, console)) return exchange::Failed;
    const Applied applied = apply(s, l.snapshot, when.toLocalTime());
    for (const QString& line : applied.lines)
        applied.ok ? console.info(line) : console.error(line);
    return applied.ok ? exchange::Success : exchange::Failed;
}

// Clearing the setting is what counts: a record that cannot be removed is reported, yet the
// command still succeeds. Once the record is gone, its snapshot reads as empty and Record::teamSet
// is false for every set.
int teamOff(const QString& dataDir, const QString& settingsFile, const Console& console) {
    QString why;
    if (!writeFolder(settingsFile, QString(), &why)) {
        console.error(why);
        return exchange::Failed;
    }
    store::Error err;
    if (!removeRecord(dataDir, &err)) console.error(err.text());
    console.info(Text::tr("This desk follows no team now; its phrases stay as they are and "
                          "every set is its own again."));
    return exchange::Success;
}

int publishCommand(const Command& c, const QString& dataDir, const QString& settingsFile,
                   const Console& console, const QDateTime& when) {
    Config config;
    if (!teamFolder(settingsFile, console, &config)) return exchange::Failed;
    // readConfig already falls back to the login name, so this fails only when neither the setting
    // nor the login name gives one.
    if (config.agent.isEmpty()) {
        console.error(Text::tr("This desk has no agent name; set teamAgent in %1.")
                          .arg(native(settingsFile)));
        return exchange::Failed;
    }
    exchange::ImportLock lock(dataDir);
    store::Store s(dataDir);
    if (!openLocked(dataDir, lock, s, console)) return exchange::Failed;
    // All slots of all sets are handed over; publish keeps only the managed sets.
    std::map<std::pair<int, int>, QString> texts = folderTexts(s);
    std::optional<Sets> sets = c.sets;
    const bool fromFolder = c.from.isEmpty();
    if (!fromFolder && !readSource(config.folder, c.from, console, &texts, &sets))
        return exchange::Failed;
    std::vector<store::SlotText> given;
    for (const auto& [key, text] : texts)
        given.push_back({key.first, key.second, text});

    // The record's snapshot is what this publish builds on; when the team folder has moved on
    // since, publish answers Stale and the command fails.
    const Record record = readRecord(dataDir);
    const Published p = publish(config.folder, config.agent, record.snapshot, sets, given, when);
    switch (p.status) {
    case Published::NothingNew:
        console.info(p.message);
        return exchange::Success;
    case Published::Stale:
    case Published::Failed:
        console.error(p.message);
        return exchange::Failed;
    case Published::Done:
        break;
    }
    console.info(p.message);
    if (copyRunning(dataDir)) {
        // Its phrases are the published ones already; otherwise the running
        // copy takes them at its next look.
        store::Error err;
        // The record is written only when the texts came from the data folder, since only then do
        // the running copy's slots already match the snapshot. After a --from publish the record
        // stays, and that copy applies the new snapshot at its next look.
        if (fromFolder &&
            !writeRecord(dataDir, {p.snapshot.name, p.snapshot.sha256, p.snapshot.sets}, &err))
            console.error(err.text());
        return exchange::Success;
    }
    // The lead's own desk takes what it published (from the data folder
    // this changes no slot).
    const Applied applied = apply(s, p.snapshot, when.toLocalTime());
    for (const QString& line : applied.lines)
        applied.ok ? console.info(line) : console.error(line);
    return applied.ok ? exchange::Success : exchange::Failed;
}

int historyCommand(const QString& settingsFile, const Console& console) {
    Config config;
    if (!teamFolder(settingsFile, console, &config)) return exchange::Failed;
    // Only the folder's reachability is checked here; history and historyLines read and format the
    // snapshots.
    if (!QFileInfo(config.folder).isDir()) {
        console.error(Text::tr("the team folder %1 cannot be reached").arg(native(config.folder)));
        return exchange::Failed;
    }
    for (const QString& line : historyLines(history(config.folder)))
        console.info(line);
    return exchange::Success;
}

int reportCommand(const Command& c, const QString& settingsFile, const Console& console) {
    Config config;
    if (!teamFolder(settingsFile, console, &config)) return exchange::Failed;
    // An empty taken name makes look read and check the current snapshot instead of stopping at
    // the pointer.
    const Look l = look(config.folder, QString());
    if (l.kind != Look::Ready) {
        // Empty gets its own message, because look leaves the message blank for it.
        console.error(l.kind == Look::Empty
                          ? Text::tr("Nothing is published in the team folder %1 yet.")
                                .arg(native(config.folder))
                          : l.message);
        return exchange::Failed;
    }
    const UsageReport report = usageReport(config.folder, l.snapshot);
    if (c.csv) {
        // With --csv the report goes to the output stream, and a failed write makes the command
        // fail.
        if (!console.writeOutput(reportCsv(report))) return exchange::Failed;
        return exchange::Success;
    }
    for (const QString& line : reportTable(report))
        console.info(line);
    return exchange::Success;
}

std::optional<int> optionAction(const QCommandLineParser& parser, CommandLine::Streams io) {
    Command c;
    const bool publishing = parser.isSet(QStringLiteral("publish"));
    // Each bool counts as 0 or 1, so the sum is the number of actions given.
    const int actions = int(parser.isSet(QStringLiteral("team"))) + int(publishing) +
                        int(parser.isSet(QStringLiteral("team-history"))) +
                        int(parser.isSet(QStringLiteral("team-report")));
    if (actions > 1)
        return CommandLine::usageError(
            io, Text::tr("give only one of --team, --publish, --team-history and --team-report"));
    // These checks run before anything is read or written, so a wrong combination changes nothing.
    if (!publishing &&
        (parser.isSet(QStringLiteral("sets")) || parser.isSet(QStringLiteral("from"))))
        return CommandLine::usageError(io, Text::tr("--sets and --from go with --publish"));
    if (parser.isSet(QStringLiteral("csv")) && !parser.isSet(QStringLiteral("team-report")))
        return CommandLine::usageError(io, Text::tr("--csv goes with --team-report"));
    if (parser.isSet(QStringLiteral("team"))) {
        c.folder = parser.value(QStringLiteral("team"));
        if (c.folder.isEmpty())
            return CommandLine::usageError(io, Text::tr("--team needs a folder, or \"off\""));
        // Only the literal "off" turns the team off; a folder really named off can be given as
        // ./off.
        c.action = c.folder == QLatin1String("off") ? Command::Off : Command::SetFolder;
    } else if (publishing) {
        c.action = Command::Publish;
        if (parser.isSet(QStringLiteral("sets"))) {
            Sets sets;
            QString why;
            if (!parseSets(parser.value(QStringLiteral("sets")), &sets, &why))
                return CommandLine::usageError(io, why);
            c.sets = sets;
        }
        // The value is empty when --from is absent, which publishCommand takes as publishing the
        // data folder's own phrases.
        c.from = parser.value(QStringLiteral("from"));
    } else if (parser.isSet(QStringLiteral("team-history"))) {
        c.action = Command::History;
    } else {
        c.action = Command::Report;
        c.csv = parser.isSet(QStringLiteral("csv"));
    }
    // Flushed first, so anything already written to io.out comes before the command's own output.
    io.out.flush();
    // The time is left to runCommand's default, the current UTC time.
    return runCommand(c, store::Store::defaultDataDir(), settings::file(),
                      exchange::standardConsole());
}

} // namespace

int runCommand(const Command& c, const QString& dataDir, const QString& settingsFile,
               const Console& console, const QDateTime& when) {
    switch (c.action) {
    case Command::SetFolder:
        return setFolder(c, dataDir, settingsFile, console, when);
    case Command::Off:
        return teamOff(dataDir, settingsFile, console);
    case Command::Publish:
        return publishCommand(c, dataDir, settingsFile, console, when);
    case Command::History:
        return historyCommand(settingsFile, console);
    case Command::Report:
        return reportCommand(c, settingsFile, console);
    }
    // Reached only for an action value outside the enum.
    return exchange::Usage;
}

// Every option shares optionAction, which reads all the options together, so their checks and the
// command run in one place.
void addOptions(CommandLine& cli) {
    cli.addOption(QCommandLineOption(QStringLiteral("team"),
                                     Text::tr("Follow the team folder FOLDER (off: no team)."),
                                     QStringLiteral("FOLDER")),
                  optionAction);
    cli.addOption(QCommandLineOption(QStringLiteral("publish"),
                                     Text::tr("Publish this desk's phrases of the team's sets "
                                              "for the team.")),
                  optionAction);
    cli.addOption(QCommandLineOption(QStringLiteral("sets"),
                                     Text::tr("With --publish: the sets the team manages, such "
                                              "as 1,2,library."),
                                     QStringLiteral("SETS")),
                  optionAction);
    cli.addOption(QCommandLineOption(QStringLiteral("from"),
                                     Text::tr("With --publish: the phrases of a CSV file, or of "
                                              "an earlier snapshot (a rollback)."),
                                     QStringLiteral("FILE")),
                  optionAction);
    cli.addOption(
        QCommandLineOption(QStringLiteral("team-history"), Text::tr("List the team's snapshots.")),
        optionAction);
    cli.addOption(QCommandLineOption(QStringLiteral("team-report"),
                                     Text::tr("Print how often the team sent each of its "
                                              "phrases.")),
                  optionAction);
    cli.addOption(
        QCommandLineOption(QStringLiteral("csv"), Text::tr("With --team-report: print CSV.")),
        optionAction);
}

} // namespace rd::team
