#include "exchange/csv.h"

#include "store/store.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace rd::exchange {

namespace {

const QByteArray Mark("\xEF\xBB\xBF");
const QString Header = QStringLiteral("set,slot,text");

bool needsQuotes(const QString& text) {
    // The separators of every spreadsheet program's CSV reading: a Chinese or
    // European setting splits on a semicolon or a tab too.
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\t') ||
            c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    // Spreadsheet programs drop blanks around an unquoted value.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Letters that a spreadsheet program still reads as part of a number, a date
// or a time: the exponent's e, the names of the months, the halves of the
// day, and the Chinese units of a date and a time.
bool numberWord(const QString& word) {
    static const QSet<QString> words = {
        QStringLiteral("e"),       QStringLiteral("am"),       QStringLiteral("pm"),
        QStringLiteral("jan"),     QStringLiteral("feb"),      QStringLiteral("mar"),
        QStringLiteral("apr"),     QStringLiteral("may"),      QStringLiteral("jun"),
        QStringLiteral("jul"),     QStringLiteral("aug"),      QStringLiteral("sep"),
        QStringLiteral("sept"),    QStringLiteral("oct"),      QStringLiteral("nov"),
        QStringLiteral("dec"),     QStringLiteral("january"),  QStringLiteral("february"),
        QStringLiteral("march"),   QStringLiteral("april"),    QStringLiteral("june"),
        QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
        QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december"),
        QStringLiteral("年"),      QStringLiteral("月"),       QStringLiteral("日"),
        QStringLiteral("时"),      QStringLiteral("分"),       QStringLiteral("秒"),
        QStringLiteral("上午"),    QStringLiteral("下午"),     QStringLiteral("元")};
    return words.contains(word.toLower());
}

// Signs that may stand in a number, a date, a time, a percentage or an
// amount of money, in their ASCII and full-width forms.
bool numberSign(QChar c) {
    static const QString signs = QStringLiteral(".,:/-+%()$'¥￥€£．，：／－＋％（）");
    return signs.contains(c);
}

// The text inside a text constant ="...", whose quotes are written twice.
bool textConstant(const QString& field, QString* text) {
    if (field.size() < 3 || !field.startsWith(QLatin1String("=\"")) ||
        field.back() != QLatin1Char('"'))
        return false;
    QString inner;
    for (qsizetype i = 2; i < field.size() - 1; ++i) {
        if (field[i] == QLatin1Char('"')) {
            if (i + 1 >= field.size() - 1 || field[i + 1] != QLatin1Char('"')) return false;
            ++i;
        }
        inner += field[i];
    }
    *text = inner;
    return true;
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
            } else if (text_.mid(pos_, 2) == QLatin1String("=\"")) {
                // A text constant as a spreadsheet formula writes it, not
                // quoted for the file: its quotes are the formula's own.
                const qsizetype from = pos_;
                pos_ += 2;
                bool closed = false;
                while (pos_ < text_.size() && !atLineEnd()) {
                    if (text_[pos_] == QLatin1Char('"')) {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('"')) {
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        closed = true;
                        break;
                    }
                    ++pos_;
                }
                if (!closed ||
                    (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !atLineEnd())) {
                    problems.push_back(
                        {line_, QCoreApplication::translate(
                                    "rd::exchange",
                                    "a text constant =\"...\" is not closed by a \" before the "
                                    "next value; a \" inside it is written twice (\"\")")});
                    skipRestOfLine();
                    return;
                }
                value = text_.mid(from, pos_ - from);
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

// The start of a long value, cut where a character ends (never inside an
// emoji or between a letter and its accent).
QString shortened(const QString& field) {
    constexpr qsizetype Shown = 20;
    if (field.size() <= Shown) return field;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, field);
    characters.setPosition(Shown);
    if (!characters.isAtBoundary()) characters.toPreviousBoundary();
    return field.left(qMax<qsizetype>(characters.position(), 0)) + QStringLiteral("…");
}

// A UTF-16 file, as spreadsheet programs save "Unicode text": a byte-order
// mark, or a zero in every other byte of the header's letters.
bool utf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return true;
    const qsizetype n = std::min<qsizetype>(bytes.size(), 512) & ~qsizetype(1);
    if (n < 4) return false;
    qsizetype halfZero = 0;
    for (qsizetype i = 0; i < n; i += 2)
        if ((bytes[i] == 0) != (bytes[i + 1] == 0)) ++halfZero;
    return halfZero * 4 >= n; // half of the pairs or more
}

// Each line that holds a zero character, with the column of the first one.
// No spreadsheet program writes one into a CSV file, and a phrase cannot
// hold it.
std::vector<Problem> zeroCharacters(const QString& text) {
    std::vector<Problem> found;
    int line = 1;
    qsizetype lineStart = 0;
    bool reported = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            lineStart = i + 1;
            reported = false;
        } else if (c.isNull() && !reported) {
            reported = true;
            found.push_back(
                {line, QCoreApplication::translate(
                           "rd::exchange",
                           "column %1 holds a zero character (NUL), which no phrase can hold; "
                           "remove it, or save the file from the spreadsheet again as CSV")
                           .arg(i - lineStart + 1)});
        }
    }
    return found;
}

// Length of the text that the field rule keeps: blanks at its end are lost
// in the padding anyway.
qsizetype keptLength(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

// ---- Which encoding a file without a byte-order mark is in ----
//
// A short GBK file can happen to be valid UTF-8 as well: each common
// character whose two bytes are a lead byte C2..DF and a trail byte A1..BF
// reads as one letter in UTF-8, so "谢谢" (D0BB D0BB) reads as "лл", "小写"
// as "Сд" and "位" as "λ". When both readings hold, the one that reads as
// what phrases are made of wins:
//  - the GBK reading scores one for each of the 3,755 most used Chinese
//    characters (level 1 of GB2312);
//  - the UTF-8 reading scores one for each Chinese character or Chinese
//    punctuation mark, and one for each letter beyond ASCII that stands in
//    a word of three or more Latin, Greek or Cyrillic letters written as
//    words are (capitalised at most at its start, or all in capitals).
// GBK is taken only when it scores higher. A real UTF-8 file of Chinese
// text reads as rare characters, kana and symbols in GBK; one of Russian or
// Greek words reads about half as rare characters; but the letters of a
// GBK file read as UTF-8 stand alone or by twos, in no order of case.

// Level 1 of GB2312 in the GBK reading of bytes: lead byte B0..D7, trail
// byte A1..FE.
int commonGbkCharacters(const QByteArray& bytes) {
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<uchar>(bytes[i]);
        if (lead <= 0x80 || lead == 0xFF || i + 1 == bytes.size()) continue; // one byte
        const auto trail = static_cast<uchar>(bytes[++i]);
        if (lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1 && trail <= 0xFE) ++count;
    }
    return count;
}

// Chinese characters and punctuation, including the full-width forms and
// the general punctuation (“ ” … —) that Chinese text uses.
bool chinese(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) ||
           (u >= 0x2000 && u <= 0x206F);
}

enum class Script { None, Latin, Greek, Cyrillic };

// The alphabet a letter of a European word belongs to: ASCII and the
// accented letters of Latin-1 and Latin Extended-A, modern Greek, and the
// Cyrillic of Russian and its neighbours (not the old and the Asian
// letters beyond U+045F).
Script script(QChar c) {
    const char16_t u = c.unicode();
    if (!c.isLetter()) return Script::None;
    if (u < 0x80 || (u >= 0xC0 && u <= 0x17F)) return Script::Latin;
    if (u >= 0x386 && u <= 0x3CE) return Script::Greek;
    if (u >= 0x400 && u <= 0x45F) return Script::Cyrillic;
    return Script::None;
}

// A run of letters of one alphabet written as a word: three or more,
// capitalised at most at its start, or all in capitals.
bool word(QStringView letters) {
    if (letters.size() < 3) return false;
    const QStringView rest = letters.sliced(1);
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isLower(); }) ||
           std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.isUpper(); });
}

int utf8Score(const QString& text) {
    int score = 0;
    for (qsizetype i = 0; i < text.size();) {
        const Script s = script(text[i]);
        if (s == Script::None) {
            score += chinese(text[i]) ? 1 : 0;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && script(text[end]) == s)
            ++end;
        const QStringView run = QStringView(text).sliced(i, end - i);
        if (word(run))
            score += int(
                std::count_if(run.begin(), run.end(), [](QChar c) { return c.unicode() >= 0x80; }));
        i = end;
    }
    return score;
}

// The GBK reading of bytes that are valid UTF-8 (read as utf8), when it is
// the better one.
std::optional<QString> betterAsGbk(const QByteArray& bytes, const QString& utf8) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char b) { return static_cast<uchar>(b) < 0x80; });
    if (ascii) return std::nullopt;
    QString gbk = store::fromGbk(bytes);
    if (gbk.contains(QChar::ReplacementCharacter)) return std::nullopt;
    if (commonGbkCharacters(bytes) <= utf8Score(utf8)) return std::nullopt;
    return gbk;
}

} // namespace

bool misreadBySpreadsheet(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // A formula, or the start of one that a spreadsheet would run.
    const QChar first = t.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
        first == QLatin1Char('@'))
        return true;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return true;
    // A number, a date, a time, a percentage or an amount: digits with
    // nothing but signs, blanks and the words of such values around them.
    bool digit = false;
    QString word;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        const bool end = i == t.size();
        if (!end && t[i].isLetter()) {
            word += t[i];
            continue;
        }
        if (!word.isEmpty()) {
            if (!numberWord(word)) return false;
            word.clear();
        }
        if (end) break;
        const QChar c = t[i];
        if (c.isDigit())
            digit = true;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
                 (!c.isSpace() && !numberSign(c)))
            return false;
    }
    return digit;
}

QString csvField(const QString& text) {
    if (misreadBySpreadsheet(text)) {
        QString inner = text;
        inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // Quoted for the file as well, so that any CSV reader takes it whole.
        return quoted(QStringLiteral("=\"") + inner + QLatin1Char('"'));
    }
    return needsQuotes(text) ? quoted(text) : text;
}

int slotCount(int set) {
    return store::slotCount(set);
}

QByteArray writeCsv(const std::function<QString(int, int)>& text) {
    QString out = Header + QStringLiteral("\r\n");
    for (int set = 1; set <= LibrarySet; ++set) {
        for (int slot = 1; slot <= slotCount(set); ++slot)
            out += QStringLiteral("%1,%2,%3\r\n").arg(set).arg(slot).arg(csvField(text(set, slot)));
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
    case Encoding::Gb18030:
        return QStringLiteral("GB18030");
    }
    return QString();
}

Parsed readCsv(const QByteArray& bytes) {
    Parsed result;
    if (utf16(bytes)) {
        result.problems.push_back(
            {1, QCoreApplication::translate(
                    "rd::exchange",
                    "the file is UTF-16 text (what a spreadsheet saves as \"Unicode text\"), "
                    "which is not read here; save it as \"CSV UTF-8\" and import that file")});
        return result;
    }
    QString text;
    if (bytes.startsWith(Mark)) {
        result.encoding = Encoding::Utf8WithMark;
        text = QString::fromUtf8(bytes.mid(Mark.size()));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        if (!utf8.hasError()) {
            if (std::optional<QString> gbk = betterAsGbk(bytes, text)) {
                result.encoding = Encoding::Gbk;
                text = std::move(*gbk);
            }
        } else {
            result.encoding = Encoding::Gbk;
            text = store::fromGbk(bytes);
            // GB18030 holds every character; a file in it is GBK where GBK
            // has the character, so only a file GBK cannot read is tried.
            if (text.contains(QChar::ReplacementCharacter)) {
                QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
                if (gb18030.isValid()) {
                    QString all = gb18030(bytes);
                    if (!gb18030.hasError() && !all.contains(QChar::ReplacementCharacter)) {
                        result.encoding = Encoding::Gb18030;
                        text = std::move(all);
                    }
                }
            }
        }
    }
    result.problems = zeroCharacters(text);
    if (!result.problems.empty()) return result;

    Splitter split(text);
    split.run();
    result.problems = std::move(split.problems);
    for (Record& r : split.records)
        for (QString& f : r.fields)
            textConstant(f, &f);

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
                                                "the set \"%1\" is not a number from 1 to %2")
                        .arg(shortened(r.fields[0]))
                        .arg(LibrarySet));
            good = false;
        } else if (slotCount(set) == 0) {
            problem(QCoreApplication::translate(
                        "rd::exchange",
                        "there is no set %1: sets are 1 to %2 for the panel and %3 for the backup "
                        "library")
                        .arg(set)
                        .arg(store::PanelSets)
                        .arg(LibrarySet));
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
