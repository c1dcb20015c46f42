#include "exchange/csv.h"

#include "store/store.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <utility>

namespace rd::exchange {

namespace {

const QByteArray Mark("\xEF\xBB\xBF");
const QString Header = QStringLiteral("set,slot,text");

bool needsQuotes(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    }
    // Spreadsheet programs drop blanks around an unquoted value.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

QString quoted(const QString& text) {
    if (!needsQuotes(text)) return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// One record of the file as it was split into fields.
struct Record {
    int line = 0; // where it starts
    std::vector<QString> fields;
};

// Splits text into records by RFC 4180. A record with a quoting fault is
// reported and left out; reading goes on with the next line.
class Splitter {
public:
    explicit Splitter(const QString& text) : text_(text) {}

    std::vector<Record> records;
    std::vector<Problem> problems;

    void run() {
        while (pos_ < text_.size())
            record();
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;

    bool atLineEnd() const {
        return pos_ < text_.size() &&
               (text_[pos_] == QLatin1Char('\n') || text_[pos_] == QLatin1Char('\r'));
    }
    // Steps over one CR LF, LF or CR.
    void takeLineEnd() {
        if (text_[pos_] == QLatin1Char('\r') && pos_ + 1 < text_.size() &&
            text_[pos_ + 1] == QLatin1Char('\n'))
            ++pos_;
        ++pos_;
        ++line_;
    }
    void skipRestOfLine() {
        while (pos_ < text_.size() && !atLineEnd())
            ++pos_;
        if (pos_ < text_.size()) takeLineEnd();
    }

    void record() {
        Record r;
        r.line = line_;
        for (;;) {
            QString value;
            if (pos_ < text_.size() && text_[pos_] == QLatin1Char('"')) {
                ++pos_;
                bool closed = false;
                while (pos_ < text_.size()) {
                    const QChar c = text_[pos_];
                    if (c == QLatin1Char('"')) {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('"')) {
                            value += c;
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                        // A line break inside quotes belongs to the text.
                        const qsizetype from = pos_;
                        takeLineEnd();
                        value += text_.mid(from, pos_ - from);
                        continue;
                    }
                    value += c;
                    ++pos_;
                }
                if (!closed) {
                    problems.push_back(
                        {r.line, QCoreApplication::translate(
                                     "rd::exchange", "a quoted text is not closed: a \" is missing "
                                                     "before the end of the file")});
                    return;
                }
                if (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !atLineEnd()) {
                    problems.push_back(
                        {line_, QCoreApplication::translate(
                                    "rd::exchange",
                                    "there is text after the closing \" of a quoted value; "
                                    "a \" inside quotes is written twice (\"\")")});
                    skipRestOfLine();
                    return;
                }
            } else {
                const qsizetype from = pos_;
                while (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !atLineEnd()) {
                    if (text_[pos_] == QLatin1Char('"')) {
                        problems.push_back(
                            {line_, QCoreApplication::translate(
                                        "rd::exchange",
                                        "a \" stands inside a value that is not quoted; such a "
                                        "value must be put in quotes and its \" written twice")});
                        skipRestOfLine();
                        return;
                    }
                    ++pos_;
                }
                value = text_.mid(from, pos_ - from);
            }
            r.fields.push_back(std::move(value));
            if (pos_ < text_.size() && text_[pos_] == QLatin1Char(',')) {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size()) takeLineEnd();
            records.push_back(std::move(r));
            return;
        }
    }
};

bool allEmpty(const Record& r) {
    for (const QString& f : r.fields)
        if (!f.trimmed().isEmpty()) return false;
    return true;
}

// A whole number written with digits only (blanks around it allowed).
bool number(const QString& field, int* out) {
    const QString t = field.trimmed();
    if (t.isEmpty() || t.size() > 9) return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    *out = t.toInt();
    return true;
}

QString shortened(const QString& field) {
    return field.size() > 20 ? field.left(20) + QStringLiteral("…") : field;
}

// Length of the text that the field rule keeps: blanks at its end are lost
// in the padding anyway.
qsizetype keptLength(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

} // namespace

int slotCount(int set) {
    if (set >= 1 && set <= 5) return 30;
    if (set == LibrarySet) return 100;
    return 0;
}

QByteArray writeCsv(const std::function<QString(int, int)>& text) {
    QString out = Header + QStringLiteral("\r\n");
    for (int set = 1; set <= LibrarySet; ++set) {
        for (int slot = 1; slot <= slotCount(set); ++slot)
            out += QStringLiteral("%1,%2,%3\r\n").arg(set).arg(slot).arg(quoted(text(set, slot)));
    }
    return Mark + out.toUtf8();
}

QString encodingName(Encoding e) {
    switch (e) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithMark:
        return QCoreApplication::translate("rd::exchange", "UTF-8 with byte-order mark");
    case Encoding::Gbk:
        return QStringLiteral("GBK");
    }
    return QString();
}

Parsed readCsv(const QByteArray& bytes) {
    Parsed result;
    QString text;
    if (bytes.startsWith(Mark)) {
        result.encoding = Encoding::Utf8WithMark;
        text = QString::fromUtf8(bytes.mid(Mark.size()));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError()) {
            result.encoding = Encoding::Gbk;
            text = store::fromGbk(bytes);
        }
    }

    Splitter split(text);
    split.run();
    result.problems = std::move(split.problems);

    const bool lineOneFault = std::any_of(result.problems.begin(), result.problems.end(),
                                          [](const Problem& p) { return p.line == 1; });
    if (split.records.empty() && !lineOneFault) {
        result.problems.push_back(
            {1, QCoreApplication::translate(
                    "rd::exchange", "the file is empty; its first line must be the header \"%1\"")
                    .arg(Header)});
        return result;
    }
    if (!split.records.empty() && split.records.front().line == 1) {
        const Record& head = split.records.front();
        bool good = head.fields.size() == 3;
        static const char* const names[] = {"set", "slot", "text"};
        for (std::size_t i = 0; good && i < 3; ++i)
            good =
                head.fields[i].trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0;
        if (good) {
            split.records.erase(split.records.begin());
        } else {
            QStringList found;
            for (const QString& f : head.fields)
                found << f;
            result.problems.push_back(
                {1, QCoreApplication::translate(
                        "rd::exchange", "the first line must be the header \"%1\", not \"%2\"")
                        .arg(Header, shortened(found.join(QLatin1Char(',')).trimmed()))});
            // A line that starts with a number is most likely a data row of a
            // file without a header: it is checked as one below, so that its
            // own faults show too. Anything else is a header with a mistake.
            int ignored = 0;
            if (head.fields.empty() || !number(head.fields.front(), &ignored))
                split.records.erase(split.records.begin());
        }
    } else if (!lineOneFault) {
        result.problems.push_back(
            {1,
             QCoreApplication::translate("rd::exchange", "the first line must be the header \"%1\"")
                 .arg(Header)});
    }

    std::map<std::pair<int, int>, int> seen; // (set, slot) -> line
    for (Record& r : split.records) {
        if (allEmpty(r)) continue;
        const auto problem = [&](const QString& reason) {
            result.problems.push_back({r.line, reason});
        };
        if (r.fields.size() != 3) {
            problem(QCoreApplication::translate(
                        "rd::exchange", "a row has 3 values (set,slot,text), this one has %1")
                        .arg(r.fields.size()));
            continue;
        }
        int set = 0;
        int slot = 0;
        bool good = true;
        if (!number(r.fields[0], &set)) {
            problem(QCoreApplication::translate("rd::exchange",
                                                "the set \"%1\" is not a number from 1 to 6")
                        .arg(shortened(r.fields[0])));
            good = false;
        } else if (slotCount(set) == 0) {
            problem(QCoreApplication::translate(
                        "rd::exchange",
                        "there is no set %1: sets are 1 to 5 for the panel and 6 for the backup "
                        "library")
                        .arg(set));
            good = false;
        }
        if (!number(r.fields[1], &slot)) {
            problem(QCoreApplication::translate("rd::exchange", "the slot \"%1\" is not a number")
                        .arg(shortened(r.fields[1])));
            good = false;
        } else if (good && (slot < 1 || slot > slotCount(set))) {
            problem(QCoreApplication::translate(
                        "rd::exchange", "there is no slot %1 in set %2: its slots are 1 to %3")
                        .arg(slot)
                        .arg(set)
                        .arg(slotCount(set)));
            good = false;
        }
        const qsizetype length = keptLength(r.fields[2]);
        if (length > store::FieldLength) {
            problem(QCoreApplication::translate(
                        "rd::exchange",
                        "the text has %1 characters; a phrase holds at most %2, so the rest "
                        "would be cut off")
                        .arg(length)
                        .arg(store::FieldLength));
            good = false;
        }
        if (!good) continue;
        const auto [first, fresh] = seen.emplace(std::pair{set, slot}, r.line);
        if (!fresh) {
            problem(QCoreApplication::translate("rd::exchange",
                                                "set %1 slot %2 is given twice: first on line %3")
                        .arg(set)
                        .arg(slot)
                        .arg(first->second));
            continue;
        }
        result.rows.push_back({r.line, set, slot, std::move(r.fields[2])});
    }
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return result;
}

} // namespace rd::exchange
