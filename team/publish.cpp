/*
 * Publishes a desk's phrases as a new snapshot of a team folder, and reads the folder's snapshots
 * back for lookups and history. publish reads the pointer and refuses when it names a snapshot
 * other than the desk's base. Otherwise it builds and writes the snapshot under its own name, then
 * reads the pointer again. It writes a pointer to the new snapshot only if the pointer still reads
 * as before. findSnapshot resolves a full name or a unique prefix and refuses a file whose content
 * does not match its name. history walks the snapshots in name order and lists the slots each one
 * changed against its base.
 */
#include "team/publish.h"

#include "exchange/exchange.h"
#include "team/folder.h"
#include "team/text.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <map>

namespace rd::team {

namespace {

// The history reads at most the newest this many snapshots.
constexpr int HistoryRead = 500;

QString when(const QDateTime& t) {
    return QLocale().toString(t.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Compares index by index, which relies on both snapshots being sorted by set and slot. Equal
// texts over a different list of sets count as new.
bool sameTexts(const Snapshot& a, const Snapshot& b) {
    if (a.sets != b.sets || a.texts.size() != b.texts.size()) return false;
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        const store::SlotText &x = a.texts[i], &y = b.texts[i];
        if (x.set != y.set || x.slot != y.slot || x.text != y.text) return false;
    }
    return true;
}

// The pointer as it is now: false, with why, when it cannot be read;
// found is false when there is none.
bool currentPointer(const QString& folder, Pointer* p, bool* found, QString* why) {
    // A missing pointer returns true with found false, meaning the team has no snapshot yet. Any
    // read result other than Read or Missing returns false with readFile's reason.
    QByteArray bytes;
    *found = false;
    switch (readFile(folder, QString(), PointerFile, MaxPointerBytes, &bytes, why)) {
    case ReadResult::Missing:
        return true;
    case ReadResult::Read:
        break;
    default:
        return false;
    }
    QString damage;
    if (!readPointer(bytes, p, &damage)) {
        *why = Text::tr("the team's pointer %1 is damaged (%2); remove it to start the team anew")
                   .arg(QDir::toNativeSeparators(QDir(folder).filePath(PointerFile)), damage);
        return false;
    }
    *found = true;
    return true;
}

// An empty base is shown as "none".
QString staleMessage(const Pointer& p, const QString& base) {
    return Text::tr("Nothing was published: %1 published the snapshot %2 at %3, after the "
                    "snapshot this desk last took (%4). Take the team's phrases first (a "
                    "running Replydeck takes them within seconds; otherwise run replydeck "
                    "--team with the folder again), then publish.")
        .arg(p.lead, p.snapshot, when(p.time), base.isEmpty() ? Text::tr("none") : base);
}

} // namespace

Published publish(const QString& folder, const QString& lead, const QString& base,
                  const std::optional<Sets>& sets, const std::vector<store::SlotText>& texts,
                  const QDateTime& at) {
    Published out;
    Pointer before;
    bool hasBefore = false;
    QString why;
    if (!currentPointer(folder, &before, &hasBefore, &why)) {
        out.message = Text::tr("Nothing was published: %1").arg(why);
        return out;
    }
    // A publish goes ahead only on top of the snapshot the desk last took. With no pointer at all,
    // it goes ahead whatever the base.
    if (hasBefore && before.snapshot != base) {
        out.status = Published::Stale;
        out.message = staleMessage(before, base);
        return out;
    }
    Snapshot current;
    const bool haveCurrent = hasBefore && findSnapshot(folder, before.snapshot, &current, &why);
    // Without a readable current snapshot the sets are unknown, so the caller must name them.
    if (hasBefore && !haveCurrent && !sets) {
        out.message = Text::tr("Nothing was published: the current snapshot cannot be read (%1); "
                               "name the sets with --sets.")
                          .arg(why);
        return out;
    }
    // Explicit sets come first, then those of the current snapshot, then every set for the team's
    // first snapshot.
    const Sets chosen = sets ? *sets : haveCurrent ? current.sets : allSets();
    Snapshot s = makeSnapshot(lead, at, hasBefore ? before.snapshot : QString(), chosen, texts);
    // The time of the new snapshot does not matter here: only its sets and texts are compared.
    if (haveCurrent && sameTexts(s, current)) {
        out.status = Published::NothingNew;
        out.message = Text::tr("Nothing was published: the phrases are those of the current "
                               "snapshot %1.")
                          .arg(current.name);
        return out;
    }
    // The snapshot file is written before the pointer, so a failed write leaves the pointer as it
    // was.
    if (!writeFile(folder, SnapshotsFolder, s.name, s.bytes, &why)) {
        out.message = Text::tr("Nothing was published: %1").arg(why);
        return out;
    }
    // Compare and swap: the pointer moves only from the snapshot this
    // publish was made on. A snapshot left behind here is never named and
    // changes nothing.
    Pointer now;
    bool hasNow = false;
    if (!currentPointer(folder, &now, &hasNow, &why)) {
        out.message = Text::tr("Nothing was published: %1").arg(why);
        return out;
    }
    // Refuses when the pointer appeared, vanished or moved meanwhile; Pointer's == compares the
    // name, size and hash only.
    if (hasNow != hasBefore || (hasNow && !(now == before))) {
        out.status = Published::Stale;
        out.message = staleMessage(now, base);
        return out;
    }
    if (!writeFile(folder, QString(), PointerFile, writePointer(pointerTo(s)), &why)) {
        out.message = Text::tr("Nothing was published: %1").arg(why);
        return out;
    }
    out.status = Published::Done;
    out.message = Text::tr("Published the snapshot %1 of the sets %2 for the team in %3.")
                      .arg(s.name, setsText(s.sets), QDir::toNativeSeparators(folder));
    // The snapshot is returned only when the pointer was written.
    out.snapshot = std::move(s);
    return out;
}

bool findSnapshot(const QString& folder, const QString& name, Snapshot* out, QString* why) {
    QString file = name;
    // A name not in full form is taken as a prefix of the listed names, and an empty name matches
    // none. For example, "20261201" with two snapshots of that day is refused as the start of 2.
    if (!validSnapshotName(name)) {
        QStringList matching;
        for (const QString& n : listFiles(folder, SnapshotsFolder))
            if (validSnapshotName(n) && !name.isEmpty() && n.startsWith(name)) matching << n;
        if (matching.size() != 1) {
            *why = matching.isEmpty()
                       ? Text::tr("the team folder holds no snapshot \"%1\"").arg(name)
                       : Text::tr("\"%1\" is the start of %2 snapshots' names")
                             .arg(name)
                             .arg(matching.size());
            return false;
        }
        file = matching.first();
    }
    QByteArray bytes;
    // Any result but Read, a missing file included, returns readFile's reason.
    if (readFile(folder, SnapshotsFolder, file, MaxSnapshotBytes, &bytes, why) != ReadResult::Read)
        return false;
    Snapshot s;
    QString damage;
    // The name is recomputed from the content, so a file renamed or altered after its publish is
    // refused.
    if (!readSnapshot(bytes, &s, &damage) || s.name != file) {
        *why = Text::tr("the snapshot %1 is damaged: %2")
                   .arg(file, damage.isEmpty() ? Text::tr("its name does not match its content")
                                               : damage);
        return false;
    }
    *out = std::move(s);
    return true;
}

std::vector<HistoryEntry> history(const QString& folder) {
    QStringList names;
    for (const QString& n : listFiles(folder, SnapshotsFolder))
        if (validSnapshotName(n)) names << n;
    // The names start with their time: the order of the publishes.
    std::sort(names.begin(), names.end());
    // Names sort by time, so this keeps the newest HistoryRead snapshots.
    if (names.size() > HistoryRead) names = names.mid(names.size() - HistoryRead);
    Pointer pointer;
    bool hasPointer = false;
    QString why;
    // The result is ignored: when the pointer cannot be read, no entry is marked current.
    currentPointer(folder, &pointer, &hasPointer, &why);

    std::map<QString, Snapshot> read;
    std::vector<HistoryEntry> entries;
    for (const QString& name : std::as_const(names)) {
        HistoryEntry e;
        e.name = name;
        e.current = hasPointer && pointer.snapshot == name;
        Snapshot s;
        if (!findSnapshot(folder, name, &s, &e.problem)) {
            entries.push_back(e);
            continue;
        }
        e.time = s.time;
        e.lead = s.lead;
        e.sets = s.sets;
        const auto base = read.find(s.base);
        const bool baseKnown = base != read.end();
        e.base = s.base;
        // A base that is older than those read, damaged or absent is not in read. The entry is
        // then compared against null strings.
        e.baseMissing = !s.base.isEmpty() && !baseKnown;
        for (const store::SlotText& t : s.texts) {
            // Qt compares a null and an empty string as equal, so a blank slot against an unknown
            // base does not count as changed.
            const QString before = baseKnown ? base->second.text(t.set, t.slot) : QString();
            if (t.text != before) e.changed.emplace_back(t.set, t.slot);
        }
        entries.push_back(e);
        read.emplace(name, std::move(s));
    }
    return entries;
}

QStringList historyLines(const std::vector<HistoryEntry>& entries) {
    QStringList lines;
    if (entries.empty()) lines << Text::tr("The team folder holds no snapshot yet.");
    for (const HistoryEntry& e : entries) {
        // Entries are marked '*' for the snapshot the pointer names; a refused entry shows only
        // its name and reason.
        const QString mark = e.current ? QStringLiteral("* ") : QStringLiteral("  ");
        if (!e.problem.isEmpty()) {
            lines << mark + Text::tr("%1  refused: %2").arg(e.name, e.problem);
            continue;
        }
        const QString changed = e.changed.empty()
                                    ? Text::tr("no slot changed")
                                    : Text::tr("changed: %1").arg(exchange::slotList(e.changed));
        lines << mark + Text::tr("%1  %2  %3  sets %4  %5")
                            .arg(e.name, when(e.time), e.lead, setsText(e.sets), changed);
        if (e.baseMissing)
            lines.last() +=
                Text::tr(" (against blank slots: its base %1 is not in the folder)").arg(e.base);
    }
    // The explanation of '*' is added only when there are entries.
    if (!entries.empty())
        lines << Text::tr("* is the snapshot in use. Publishing an older one again "
                          "(--publish --from NAME) rolls the team back to it.");
    return lines;
}

} // namespace rd::team
