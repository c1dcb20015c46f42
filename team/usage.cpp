/*
 * Builds, writes and adds up each desk's counts of how often the team's phrases were sent. A desk
 * turns the snapshot's non-blank texts and its own send counts into JSON with usageFile, and
 * writeUsage writes that to the agents folder only when UsageSchedule finds it due. The schedule
 * is given a copy built without the time, so a new timestamp alone never makes a write due. The
 * lead's usageReport reads every .txt file there and adds each count to the snapshot's row of the
 * same set and slot while the text still matches; reportTable and reportCsv render the result.
 */
#include "team/usage.h"

#include "exchange/csv.h"
#include "team/folder.h"
#include "team/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <set>

namespace rd::team {

namespace {

// Every usage file carries this as "format"; usageReport passes over any file whose format
// differs.
const QString UsageFormat = QStringLiteral("Replydeck team usage 1");
// Far more sends than a desk makes in years; larger numbers are damage.
constexpr int MaxSends = 100000000;

// The library set shows as a translated word, any other set as its number.
QString setName(int set) {
    return set == store::LibrarySet ? Text::tr("library") : QString::number(set);
}

} // namespace

// The first call is always due; after that, the content must differ and UsageIntervalMs must have
// passed, so changed counts after a write at 0 ms are due only at a call at 60000 ms or later.
bool UsageSchedule::due(qint64 nowMs, const QByteArray& content) const {
    if (!written_) return true;
    return content != last_ && nowMs - lastMs_ >= UsageIntervalMs;
}

// Called only after a successful write, so a failed write leaves the schedule as it was and the
// next call is due under the same rule.
void UsageSchedule::wrote(qint64 nowMs, const QByteArray& content) {
    written_ = true;
    lastMs_ = nowMs;
    last_ = content;
}

// Blank texts are left out, each count is clamped to 0..MaxSends so a negative or huge value from
// sends never reaches the file, and the agent name is cut to MaxNameLength.
QByteArray usageFile(const QString& agent, const QDateTime& when, const Snapshot& snapshot,
                     const std::function<int(const QString&)>& sends) {
    QJsonArray phrases;
    for (const store::SlotText& t : snapshot.texts) {
        if (t.text.isEmpty()) continue;
        phrases.append(
            QJsonObject{{QStringLiteral("set"), t.set},
                        {QStringLiteral("slot"), t.slot},
                        {QStringLiteral("text"), t.text},
                        {QStringLiteral("sends"), std::clamp(sends(t.text), 0, MaxSends)}});
    }
    QJsonObject o{{QStringLiteral("format"), UsageFormat},
                  {QStringLiteral("agent"), agent.left(MaxNameLength)},
                  {QStringLiteral("snapshot"), snapshot.name},
                  {QStringLiteral("phrases"), phrases}};
    // An invalid when leaves the time key out, which is how writeUsage builds its comparison copy.
    if (when.isValid()) o.insert(QStringLiteral("time"), when.toUTC().toString(Qt::ISODate));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool writeUsage(const QString& folder, const QString& agent, const QDateTime& when,
                const Snapshot& snapshot, const std::function<int(const QString&)>& sends,
                UsageSchedule* schedule, qint64 nowMs, QString* why) {
    const QString file = agentFileName(agent);
    // An empty file name refuses the write with why set and leaves the schedule untouched.
    if (file.isEmpty()) {
        *why = Text::tr("this desk has no agent name to write its usage under");
        return false;
    }
    // The counts without the time: the same counts are not written again.
    const QByteArray counts = usageFile(agent, QDateTime(), snapshot, sends);
    // Not due counts as success: nothing is written and true is returned.
    if (!schedule->due(nowMs, counts)) return true;
    // The file written carries the time; the schedule hears of it only once the write succeeded,
    // so a failure is retried at the next call.
    if (!writeFile(folder, AgentsFolder, file + QStringLiteral(".txt"),
                   usageFile(agent, when, snapshot, sends), why))
        return false;
    schedule->wrote(nowMs, counts);
    return true;
}

UsageReport usageReport(const QString& folder, const Snapshot& snapshot) {
    UsageReport report;
    // Maps each set and slot to its row's position in report.rows, which keeps the snapshot's
    // order.
    std::map<std::pair<int, int>, std::size_t> index;
    for (const store::SlotText& t : snapshot.texts) {
        if (t.text.isEmpty()) continue;
        index[{t.set, t.slot}] = report.rows.size();
        report.rows.push_back({t.set, t.slot, t.text, 0, 0});
    }
    for (const QString& name : listFiles(folder, AgentsFolder)) {
        if (!name.endsWith(QLatin1String(".txt"))) continue;
        QByteArray bytes;
        QString why;
        // A file readFile does not return as Read is listed in skipped with its reason and not
        // counted among the agents.
        if (readFile(folder, AgentsFolder, name, MaxUsageBytes, &bytes, &why) != ReadResult::Read) {
            report.skipped << why;
            continue;
        }
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(bytes, &error).object();
        // Invalid JSON or another format value skips the file with a message naming it.
        if (error.error != QJsonParseError::NoError ||
            o.value(QStringLiteral("format")).toString() != UsageFormat) {
            report.skipped << Text::tr("%1 is not a usage file").arg(name);
            continue;
        }
        // The agent is the file name without its four-character ".txt" ending.
        report.agents << name.chopped(4);
        // Slots already counted from this file, so one file adds to a slot at most once.
        std::set<std::pair<int, int>> seen;
        const QJsonArray phrases = o.value(QStringLiteral("phrases")).toArray();
        for (const QJsonValue& v : phrases) {
            const QJsonObject p = v.toObject();
            const std::pair key{p.value(QStringLiteral("set")).toInt(),
                                p.value(QStringLiteral("slot")).toInt()};
            const auto at = index.find(key);
            // Entries for slots the snapshot does not hold are ignored; the key is marked seen
            // before the checks below, even when the entry is then rejected.
            if (at == index.end() || !seen.insert(key).second) continue;
            UsageRow& row = report.rows[at->second];
            const int sends = p.value(QStringLiteral("sends")).toInt();
            // A count of another text once in this slot is not this phrase's.
            if (p.value(QStringLiteral("text")).toString() != row.text || sends <= 0 ||
                sends > MaxSends)
                continue;
            // The sum is taken in 64 bits and capped at MaxSends: 60000000 + 50000000 gives
            // 100000000; agents grows once per file that added a count.
            row.sends = int(std::min<qint64>(qint64(row.sends) + sends, MaxSends));
            ++row.agents;
        }
    }
    return report;
}

QStringList reportTable(const UsageReport& report) {
    QStringList lines;
    lines << Text::tr("Sends of the team's phrases (agents' files read: %1):")
                 .arg(report.agents.size());
    lines << Text::tr("set      slot  sends  agents  phrase");
    QStringList unsent;
    for (const UsageRow& r : report.rows) {
        // The set column is padded to the left-aligned width 7, the numbers right-aligned, so the
        // rows line up under the heading line.
        lines << QStringLiteral("%1 %2 %3 %4  %5")
                     .arg(setName(r.set), -7)
                     .arg(r.slot, 5)
                     .arg(r.sends, 6)
                     .arg(r.agents, 7)
                     .arg(r.text);
        // A phrase no file counted, or only counted with another text, lands here.
        if (r.sends == 0)
            unsent << QStringLiteral("  %1/%2  %3").arg(setName(r.set)).arg(r.slot).arg(r.text);
    }
    if (unsent.isEmpty()) {
        lines << Text::tr("Every phrase of the team was sent.");
    } else {
        lines << Text::tr("Phrases nobody sent (%1):").arg(unsent.size());
        lines << unsent;
    }
    for (const QString& s : report.skipped)
        lines << Text::tr("Passed over: %1").arg(s);
    return lines;
}

QByteArray reportCsv(const UsageReport& report) {
    // The UTF-8 byte order mark and the header start the file; lines end in CRLF and only the text
    // goes through csvField.
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBFset,slot,sends,agents,text\r\n");
    for (const UsageRow& r : report.rows)
        out += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                   .arg(r.set)
                   .arg(r.slot)
                   .arg(r.sends)
                   .arg(r.agents)
                   .arg(exchange::csvField(r.text))
                   .toUtf8();
    return out;
}

} // namespace rd::team
