#include "find/blanks.h"

#include <QStringView>

#include <utility>

namespace rd::find {

namespace {

const QChar Times(0x00D7);     // ×
const QChar WideTilde(0xFF5E); // ～

bool tilde(QChar c) {
    return c == QLatin1Char('~') || c == WideTilde;
}

// Characters after which a value is said: "单号是~", "金额为~".
bool introducesValue(QChar c) {
    static const QString leads = QStringLiteral("是为");
    return leads.contains(c);
}

// Units and counters that follow a value: "~元", "共~件", "打个~折", "是~~号".
bool unit(QChar c) {
    static const QString units = QStringLiteral("元块件个折天日号张次份%％");
    return units.contains(c);
}

// Whether the run of tildes phrase[from, to) stands where a value goes.
//
// Agents put tildes after words to sound friendly ("亲～", "好的～～", "在的~",
// "亲～请稍等") and between numbers for a range ("3~5天"); neither is a
// blank. So a run is a blank unless
//  - it stands between two digits (a range), or
//  - it directly follows a letter or a Chinese character, and that character
//    is not one that introduces a value (是, 为) and no unit or counter
//    (元, 件, 折, 号, ...) follows the run: the run trails the word.
// Anywhere else (at the start, after a colon, a space, punctuation or a
// digit, after 是 or 为, or before a unit) it is a blank: "运单号：～～～",
// "~元", "共~件", "您的订单号是~，请核对".
bool tildeBlank(QStringView phrase, qsizetype from, qsizetype to) {
    const QChar before = from > 0 ? phrase[from - 1] : QChar();
    const QChar after = to < phrase.size() ? phrase[to] : QChar();
    if (before.isDigit() && after.isDigit()) return false;
    if (!before.isLetter() || introducesValue(before)) return true;
    return unit(after);
}

} // namespace

QList<Piece> splitBlanks(const QString& phrase) {
    QList<Piece> out;
    QString text; // the fixed text since the last blank
    const auto blank = [&](QStringView run) {
        if (!text.isEmpty()) out.append({false, std::exchange(text, QString())});
        out.append({true, run.toString()});
    };
    const qsizetype n = phrase.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = phrase[i];
        qsizetype end = i + 1;
        if (tilde(c)) {
            // The context decides for the whole run, whichever tildes it
            // holds; a blank's tildes are one blank per kind.
            while (end < n && tilde(phrase[end]))
                ++end;
            if (tildeBlank(phrase, i, end)) {
                for (qsizetype k = i; k < end;) {
                    qsizetype same = k + 1;
                    while (same < end && phrase[same] == phrase[k])
                        ++same;
                    blank(QStringView(phrase).sliced(k, same - k));
                    k = same;
                }
            } else {
                text += QStringView(phrase).sliced(i, end - i);
            }
        } else if (c == Times || c == QLatin1Char('*')) {
            while (end < n && phrase[end] == c)
                ++end;
            if (c == Times || end - i >= 2)
                blank(QStringView(phrase).sliced(i, end - i));
            else
                text += c;
        } else {
            text += c;
        }
        i = end;
    }
    if (!text.isEmpty()) out.append({false, text});
    return out;
}

int blankCount(const QList<Piece>& pieces) {
    int n = 0;
    for (const Piece& p : pieces)
        n += p.blank ? 1 : 0;
    return n;
}

QString fill(const QList<Piece>& pieces, const QStringList& values) {
    QString out;
    int i = 0;
    for (const Piece& p : pieces) {
        if (!p.blank) {
            out += p.text;
            continue;
        }
        const QString value = i < values.size() ? values[i] : QString();
        out += value.isEmpty() ? p.text : value;
        ++i;
    }
    return out;
}

} // namespace rd::find
