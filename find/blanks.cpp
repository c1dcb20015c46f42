#include "find/blanks.h"

#include <QRegularExpression>

namespace rd::find {

QList<Piece> splitBlanks(const QString& phrase) {
    static const QRegularExpression blank(QStringLiteral("×+|\\*{2,}|~+|～+"));
    QList<Piece> out;
    qsizetype at = 0;
    for (auto it = blank.globalMatch(phrase); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) out.append({false, phrase.mid(at, m.capturedStart() - at)});
        out.append({true, m.captured()});
        at = m.capturedEnd();
    }
    if (at < phrase.size()) out.append({false, phrase.mid(at)});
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
