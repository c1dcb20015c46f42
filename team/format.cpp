/*
 * Builds and checks the two kinds of text file in a team folder: snapshots, and the pointer that
 * names the current one. makeSnapshot renders header lines, an empty line and a CSV body. It then
 * hashes the whole bytes and derives the file name from the time and that hash. readSnapshot takes
 * such bytes apart through readHeader and exchange::readCsv and rechecks every field. It
 * recomputes the hash and name from the bytes exactly as given. writePointer and readPointer do
 * the same for the pointer, whose sha256 must agree with the snapshot name it carries.
 */
#include "team/format.h"

#include "exchange/csv.h"
#include "store/store.h"
#include "team/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace rd::team {

namespace {

// readHeader compares the first line with this text exactly, so any other version line is refused.
const QByteArray SnapshotHeader = QByteArrayLiteral("Replydeck team snapshot 1");
const QByteArray PointerHeader = QByteArrayLiteral("Replydeck team pointer 1");
// The body must start with these bytes: makeSnapshot puts them before the column line, and
// readSnapshot refuses a body without them.
const QByteArray Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// ISO dates carry whole seconds only, which is why makeSnapshot drops the milliseconds before
// writing a time.
QString timeText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

// Returns an invalid QDateTime for text that does not parse, and callers refuse on isValid().
// Valid times are turned to UTC so that snapshotName formats them the same on every machine.
QDateTime parseTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

// Lower-case hex of 64 characters: the exact form readPointer's pattern demands.
QByteArray hashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Refuses empty names, names over MaxNameLength and any control, format or replacement character.
// It also refuses any surrogate, so a character stored as a surrogate pair is refused too.
bool validName(const QString& name) {
    if (name.isEmpty() || name.size() > MaxNameLength) return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
               c.isSurrogate() || c == QChar::ReplacementCharacter;
    });
}

// "key=value" lines after the first; false, with why, on a line that does
// not read so, a key given twice, or text that is not UTF-8.
bool readHeader(const QByteArray& bytes, const QByteArray& first, QHash<QString, QString>* out,
                QString* why) {
    // Decodes the whole block at once; hasError then reports any invalid byte sequence anywhere in
    // it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        *why = Text::tr("it is not UTF-8 text");
        return false;
    }
    // Splits on '\n' only, so a header written with "\r\n" ends fails the first-line comparison,
    // because its first line keeps a trailing '\r'.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QString::fromLatin1(first)) {
        *why = Text::tr("it does not start with \"%1\"").arg(QString::fromLatin1(first));
        return false;
    }
    lines.removeFirst();
    for (const QString& line : std::as_const(lines)) {
        // Skips empty lines, such as the empty element after a pointer's final newline.
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        // When there is no '=', eq is -1 and the test refuses the line. "=x" gives eq 0 and is
        // refused for its empty key. A repeated key is refused rather than allowed to override the
        // first.
        if (eq <= 0 || out->contains(key)) {
            *why = Text::tr("its line \"%1\" is not a new key=value").arg(line.left(80));
            return false;
        }
        // The value may be empty (as in "base=") and may itself hold further '=' signs.
        out->insert(key, line.mid(eq + 1));
    }
    return true;
}

QString missing(const QString& key) {
    return Text::tr("it lacks a valid \"%1\"").arg(key);
}

} // namespace

// Sets are joined with commas, and LibrarySet is written as "library", the word parseSets reads
// back.
QString setsText(const Sets& sets) {
    QStringList parts;
    for (int s : sets)
        parts << (s == store::LibrarySet ? QStringLiteral("library") : QString::number(s));
    return parts.join(QLatin1Char(','));
}

// Each part is trimmed, and "library" is matched in any case. A number is accepted only when
// store::slotCount knows that set. Empty text splits into one empty part, which fails toInt, so an
// empty list is refused.
bool parseSets(const QString& text, Sets* sets, QString* why) {
    Sets found;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        bool number = false;
        int set = part.toInt(&number);
        if (part.compare(QLatin1String("library"), Qt::CaseInsensitive) == 0)
            set = store::LibrarySet;
        else if (!number || store::slotCount(set) == 0) {
            *why = Text::tr("\"%1\" is no set: the sets are 1 to 5 and \"library\"").arg(part);
            return false;
        }
        // A set named twice is kept once; the result is then sorted by number.
        if (!found.contains(set)) found << set;
    }
    std::sort(found.begin(), found.end());
    *sets = found;
    return true;
}

Sets allSets() {
    return {1, 2, 3, 4, 5, store::LibrarySet};
}

// Linear scan; the null string it returns for an absent slot is what history compares against.
QString Snapshot::text(int set, int slot) const {
    for (const store::SlotText& t : texts)
        if (t.set == set && t.slot == slot) return t.text;
    return QString();
}

// Later entries of texts for the same slot overwrite earlier ones.
Snapshot makeSnapshot(const QString& lead, const QDateTime& time, const QString& base,
                      const Sets& sets, const std::vector<store::SlotText>& texts) {
    std::map<std::pair<int, int>, QString> given;
    for (const store::SlotText& t : texts)
        given[{t.set, t.slot}] = store::shown(store::field(t.text));
    Snapshot s;
    s.lead = lead;
    s.time = time.toUTC();
    // Drops the milliseconds so that the time in memory, in the header and in the name all agree
    // after a read.
    s.time.setTime(QTime(s.time.time().hour(), s.time.time().minute(), s.time.time().second()));
    s.base = base;
    s.sets = sets;
    s.body = Mark + QByteArrayLiteral("set,slot,text\r\n");
    for (int set : sets) {
        for (int slot = 1; slot <= store::slotCount(set); ++slot) {
            // operator[] yields an empty string for a slot not given, so every slot of each set is
            // written: a set with n slots gives n lines.
            const QString text = given[{set, slot}];
            s.texts.push_back({set, slot, text});
            // Body lines end in CRLF while header lines end in LF, so the first "\n\n" in the file
            // is the header's empty line.
            s.body += QStringLiteral("%1,%2,%3\r\n")
                          .arg(set)
                          .arg(slot)
                          .arg(exchange::csvField(text))
                          .toUtf8();
        }
    }
    // Header keys are written in the order lead, time, base, sets; readHeader accepts them in any
    // order.
    s.bytes = SnapshotHeader + '\n' + "lead=" + lead.toUtf8() + '\n' +
              "time=" + timeText(s.time).toUtf8() + '\n' + "base=" + base.toUtf8() + '\n' +
              "sets=" + setsText(sets).toUtf8() + "\n\n" + s.body;
    // The hash covers header and body, so any changed byte changes the name.
    s.sha256 = hashOf(s.bytes);
    s.name = snapshotName(s.time, s.sha256);
    return s;
}

bool readSnapshot(const QByteArray& bytes, Snapshot* out, QString* why) {
    QString ignored;
    // Callers may pass a null why; messages then go to a local string.
    if (!why) why = &ignored;
    // The size is capped before any parsing.
    if (bytes.size() > MaxSnapshotBytes) {
        *why = Text::tr("it is larger than the cap of a snapshot");
        return false;
    }
    // The first empty line ends the header, and the two newline bytes are skipped at the body.
    const qsizetype split = bytes.indexOf("\n\n");
    if (split < 0) {
        *why = Text::tr("it has no phrases after its header (a file cut short?)");
        return false;
    }
    QHash<QString, QString> keys;
    if (!readHeader(bytes.left(split), SnapshotHeader, &keys, why)) return false;
    Snapshot s;
    // An absent key reads as an empty string. That fails validName for lead and gives an invalid
    // time, while an empty base is accepted as the team's first snapshot.
    s.lead = keys.value(QStringLiteral("lead"));
    s.time = parseTime(keys.value(QStringLiteral("time")));
    s.base = keys.value(QStringLiteral("base"));
    if (!validName(s.lead)) {
        *why = missing(QStringLiteral("lead"));
        return false;
    }
    if (!s.time.isValid()) {
        *why = missing(QStringLiteral("time"));
        return false;
    }
    if (!s.base.isEmpty() && !validSnapshotName(s.base)) {
        *why = missing(QStringLiteral("base"));
        return false;
    }
    if (!parseSets(keys.value(QStringLiteral("sets")), &s.sets, why)) return false;
    s.body = bytes.mid(split + 2);
    if (!s.body.startsWith(Mark)) {
        *why = Text::tr("its phrases are not marked as UTF-8");
        return false;
    }
    const exchange::Parsed parsed = exchange::readCsv(s.body);
    // Only the first CSV problem is reported.
    if (!parsed.problems.empty()) {
        const exchange::Problem& p = parsed.problems.front();
        *why = Text::tr("its phrase line %1: %2").arg(p.line).arg(p.reason);
        return false;
    }
    // Counts rows per set. Each managed set must end with exactly slotCount rows, and a set with
    // no rows counts 0 through operator[].
    std::map<int, int> perSet;
    for (const exchange::Row& row : parsed.rows) {
        if (!s.sets.contains(row.set)) {
            *why = Text::tr("its phrase line %1 is of set %2, which it does not manage")
                       .arg(row.line)
                       .arg(row.set);
            return false;
        }
        // Refuses any text that store::fieldLoss says the phrase files would alter.
        if (store::fieldLoss(row.text).any()) {
            *why = Text::tr("its phrase line %1 holds a text the phrase files cannot store")
                       .arg(row.line);
            return false;
        }
        ++perSet[row.set];
        s.texts.push_back({row.set, row.slot, store::shown(store::field(row.text))});
    }
    for (int set : std::as_const(s.sets)) {
        if (perSet[set] != store::slotCount(set)) {
            *why = Text::tr("it lacks slots of set %1").arg(set);
            return false;
        }
    }
    // Sorts by set then slot, so publish's sameTexts can compare two snapshots index by index.
    std::sort(s.texts.begin(), s.texts.end(),
              [](const store::SlotText& a, const store::SlotText& b) {
                  return std::pair(a.set, a.slot) < std::pair(b.set, b.slot);
              });
    // The bytes are kept as given, not re-rendered, so the hash and name follow the file itself;
    // findSnapshot then checks that name against the file's name.
    s.bytes = bytes;
    s.sha256 = hashOf(bytes);
    s.name = snapshotName(s.time, s.sha256);
    *out = std::move(s);
    return true;
}

// The name is the UTC time to the second, a dash, and the first 16 hex digits of the hash. Two
// publishes in the same second still differ by their hash.
QString snapshotName(const QDateTime& time, const QByteArray& sha256) {
    return time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') +
           QString::fromLatin1(sha256.left(16)) + QStringLiteral(".snapshot");
}

bool validSnapshotName(const QString& name) {
    // Accepts only the form snapshotName produces: 8 digits, 6 digits, 16 lower-case hex digits.
    static const QRegularExpression re(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{16}\\.snapshot$"));
    return re.match(name).hasMatch();
}

// Every line, the last one included, ends in '\n', which readPointer demands.
QByteArray writePointer(const Pointer& p) {
    return PointerHeader + '\n' + "snapshot=" + p.snapshot.toUtf8() + '\n' +
           "size=" + QByteArray::number(p.size) + '\n' + "sha256=" + p.sha256 + '\n' +
           "lead=" + p.lead.toUtf8() + '\n' + "time=" + timeText(p.time).toUtf8() + '\n';
}

bool readPointer(const QByteArray& bytes, Pointer* out, QString* why) {
    QString ignored;
    if (!why) why = &ignored;
    if (bytes.size() > MaxPointerBytes) {
        *why = Text::tr("it is larger than the cap of a pointer");
        return false;
    }
    // Written whole with its last line ended: anything else was cut short.
    if (!bytes.endsWith('\n')) {
        *why = Text::tr("it is cut short");
        return false;
    }
    QHash<QString, QString> keys;
    // The whole pointer is header; the empty element after its final newline is skipped.
    if (!readHeader(bytes, PointerHeader, &keys, why)) return false;
    Pointer p;
    p.snapshot = keys.value(QStringLiteral("snapshot"));
    bool number = false;
    // number is false when size is absent or not an integer.
    p.size = keys.value(QStringLiteral("size")).toLongLong(&number);
    p.sha256 = keys.value(QStringLiteral("sha256")).toLatin1();
    p.lead = keys.value(QStringLiteral("lead"));
    p.time = parseTime(keys.value(QStringLiteral("time")));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!validSnapshotName(p.snapshot)) {
        *why = missing(QStringLiteral("snapshot"));
        return false;
    }
    // The size must lie between 1 and MaxSnapshotBytes, the range readSnapshot accepts.
    if (!number || p.size <= 0 || p.size > MaxSnapshotBytes) {
        *why = missing(QStringLiteral("size"));
        return false;
    }
    // Ties the hash to the name: the pointer's snapshot name must contain the first 16 digits of
    // its sha256.
    if (!hex.match(QString::fromLatin1(p.sha256)).hasMatch() ||
        !p.snapshot.contains(QString::fromLatin1(p.sha256.left(16)))) {
        *why = missing(QStringLiteral("sha256"));
        return false;
    }
    if (!validName(p.lead)) {
        *why = missing(QStringLiteral("lead"));
        return false;
    }
    if (!p.time.isValid()) {
        *why = missing(QStringLiteral("time"));
        return false;
    }
    *out = p;
    return true;
}

Pointer pointerTo(const Snapshot& s) {
    // The size is that of the whole snapshot file, header included.
    return {s.name, s.bytes.size(), s.sha256, s.lead, s.time};
}

bool syncLeftover(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) || fileName.startsWith(QLatin1String("~$")) ||
           fileName.contains(QLatin1String(".sync-conflict-")) ||
           fileName.endsWith(QLatin1String(".part")) || fileName.endsWith(QLatin1String(".tmp")) ||
           fileName.contains(QLatin1String("conflicted copy"), Qt::CaseInsensitive);
}

// Truncates to MaxNameLength first and replaces characters one for one, so the result is never
// longer. A surrogate pair becomes "__", and "Ann Lee/2" becomes "Ann_Lee_2".
QString agentFileName(const QString& agent) {
    QString out;
    for (const QChar c : agent.left(MaxNameLength)) {
        const bool kept = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                          c == QLatin1Char('.');
        out += kept && !c.isSurrogate() ? c : QLatin1Char('_');
    }
    // Only the first character is replaced: "..x" becomes "_.x", which no longer starts with a
    // dot.
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out;
}

} // namespace rd::team
