/*
 * Keeps a use count and the last fill-in values for each phrase text, and stores them in a UTF-8
 * text file: a header line, then one tab-separated line per phrase with count, escaped phrase and
 * escaped values. load() reads the file and folds in what an earlier save had to keep aside in
 * keptPath(); save() writes the whole file again. When the file existed but could not be read at
 * load, save() reads it again and merges before overwriting, or, while it is still unreadable,
 * writes this run's counts to the kept-aside file instead. dirty_ marks changes not yet saved.
 */
#include "find/counts.h"

#include "store/fileio.h"
#include "store/readfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <vector>

namespace rd::find {

namespace {

// A file whose first line differs is refused as not a counts file.
const QByteArray Header = QByteArrayLiteral("Replydeck counts 1");

// Backslash, tab and line breaks are escaped so every phrase stays on one line and in one field: a
// tab becomes backslash-t and a backslash becomes two.
QString escaped(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Inverse of escaped(); a trailing lone backslash or any other escape, such as backslash-x, makes
// the line invalid.
bool unescaped(const QString& s, QString* out) {
    out->clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\')) {
            *out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i].unicode()) {
        case '\\':
            *out += QLatin1Char('\\');
            break;
        case 't':
            *out += QLatin1Char('\t');
            break;
        case 'n':
            *out += QLatin1Char('\n');
            break;
        case 'r':
            *out += QLatin1Char('\r');
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

Counts::Counts(QString path) : path_(std::move(path)) {}

int Counts::count(const QString& text) const {
    auto it = entries_.constFind(text);
    return it == entries_.constEnd() ? 0 : it->count;
}

void Counts::add(const QString& text) {
    if (text.isEmpty()) return;
    Entry& e = entries_[text];
    // The count stops at INT_MAX instead of overflowing.
    if (e.count < INT_MAX) ++e.count;
    dirty_ = true;
}

QStringList Counts::lastValues(const QString& text) const {
    // An unknown text yields a default Entry, so an empty list.
    return entries_.value(text).values;
}

void Counts::setLastValues(const QString& text, const QStringList& values) {
    if (text.isEmpty()) return;
    Entry& e = entries_[text];
    // An unchanged list leaves dirty_ as it was, so nothing is saved for it.
    if (e.values == values) return;
    e.values = values;
    dirty_ = true;
}

void Counts::retain(const std::function<bool(const QString&)>& keep) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (keep(it.key())) {
            ++it;
        } else {
            it = entries_.erase(it);
            dirty_ = true;
        }
    }
}

QByteArray Counts::serialise() const {
    // Sorted, so that the file reads the same for the same counts.
    QStringList texts = entries_.keys();
    std::sort(texts.begin(), texts.end());
    // The counts always fit; fill-in values are kept while they fit too, so
    // that the file never outgrows what its reader takes.
    std::vector<QByteArray> lines;
    lines.reserve(std::size_t(texts.size()));
    // The running size counts the header and every line with their newlines, the same bytes the
    // output will hold.
    qint64 size = Header.size() + 1;
    for (const QString& t : texts) {
        lines.push_back(QByteArray::number(entries_[t].count) + '\t' + escaped(t).toUtf8());
        size += lines.back().size() + 1;
    }
    // Values are added phrase by phrase in sorted order while the total stays within MaxFileBytes;
    // a phrase whose values do not fit loses them, yet a later phrase with shorter values may
    // still keep its own.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QByteArray values;
        for (const QString& v : entries_[texts[qsizetype(i)]].values)
            values += '\t' + escaped(v).toUtf8();
        if (size + values.size() > MaxFileBytes) continue;
        size += values.size();
        lines[i] += values;
    }
    QByteArray out = Header + '\n';
    out.reserve(size);
    for (const QByteArray& line : lines)
        out += line + '\n';
    return out;
}

bool Counts::parse(const QByteArray& bytes) {
    // Stateless, so hasError() covers every byte, including a sequence cut off at the end.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QLatin1String(Header)) return false;
    // Only the empty piece after the final newline is dropped; an empty line elsewhere fails the
    // field count below.
    if (lines.last().isEmpty()) lines.removeLast();

    QHash<QString, Entry> read;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() < 2) return false;
        bool ok = false;
        const int n = fields[0].toInt(&ok);
        // toInt() accepts a leading plus sign and negative numbers; both are refused here.
        if (!ok || n < 0 || fields[0].startsWith(QLatin1Char('+'))) return false;
        Entry e;
        e.count = n;
        QString phrase;
        // An empty phrase is refused, as add() never stores one.
        if (!unescaped(fields[1], &phrase) || phrase.isEmpty()) return false;
        for (qsizetype f = 2; f < fields.size(); ++f) {
            QString v;
            if (!unescaped(fields[f], &v)) return false;
            e.values << v;
        }
        // A phrase written twice keeps its later line.
        read.insert(phrase, e);
    }
    // entries_ is replaced only once every line parsed; any failure returns before touching it.
    entries_ = std::move(read);
    return true;
}

void Counts::merge(const Counts& other) {
    for (auto it = other.entries_.constBegin(); it != other.entries_.constEnd(); ++it) {
        Entry& e = entries_[it.key()];
        // Summed in 64 bits and capped, so merging two large counts cannot overflow.
        e.count = int(qMin<qint64>(qint64(e.count) + it->count, INT_MAX));
        // Values already held here win; the other's fill in only an empty list.
        if (e.values.isEmpty()) e.values = it->values;
        dirty_ = true;
    }
}

bool Counts::readFile(const QString& path, QString* why, bool* readFailed) {
    *readFailed = false;
    entries_.clear();
    // A missing file is an empty set of counts, not an error.
    if (!store::io::exists(path)) return true;
    QByteArray bytes;
    store::Error err;
    if (!store::readWhole(path, MaxFileBytes, &bytes, &err)) {
        *readFailed = true;
        if (why) *why = err.reason;
        return false;
    }
    if (parse(bytes)) return true;
    entries_.clear();
    if (why) *why = QCoreApplication::translate("Store", "it is not a counts file");
    return false;
}

bool Counts::load(QString* why) {
    dirty_ = false;
    // Earlier versions wrote through "Counts.txt.XXXXXX"; one that a kill
    // left is of no use to anybody (only one copy runs on a data folder).
    const QFileInfo self(path_);
    static const QRegularExpression earlierTemp(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QStringList names = self.dir().entryList({self.fileName() + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (earlierTemp.match(name.mid(self.fileName().size())).hasMatch())
            QFile::remove(self.dir().filePath(name));
    bool readFailed = false;
    const bool ok = readFile(path_, why, &readFailed);
    // Remembers that the file exists but could not be read, so save() does not overwrite it
    // blindly.
    unread_ = readFailed;
    // What an earlier run had to keep aside comes back; the next save puts
    // it into the file.
    Counts kept(keptPath());
    bool keptFailed = false;
    // A kept-aside file that fails to read is ignored; merge() marks the counts dirty, so the next
    // save writes them into the file.
    if (store::io::exists(keptPath()) && kept.readFile(keptPath(), nullptr, &keptFailed))
        merge(kept);
    return ok;
}

bool Counts::save(QString* error) {
    store::Error err;
    if (unread_) {
        Counts disk(path_);
        bool readFailed = false;
        QString why;
        // Only a read failure keeps the file untouched; a file that reads but does not parse falls
        // through, merges nothing and is overwritten.
        if (!disk.readFile(path_, &why, &readFailed) && readFailed) {
            // Still out of reach: this run's counts wait beside it.
            const bool kept = store::io::createFile(keptPath(), serialise(), &err);
            if (error)
                *error = kept ? QCoreApplication::translate(
                                    "Store", "it cannot be read (%1); the counts are kept in %2 "
                                             "until it can be")
                                    .arg(why, QDir::toNativeSeparators(keptPath()))
                              : err.text();
            return false;
        }
        merge(disk);
        unread_ = false;
    }
    if (!store::io::createFile(path_, serialise(), &err)) {
        if (error) *error = err.reason;
        return false;
    }
    // Everything kept aside is in the file now.
    store::io::removeFile(keptPath(), &err);
    dirty_ = false;
    return true;
}

} // namespace rd::find
