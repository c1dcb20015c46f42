#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rd::find {

// A phrase cut into its fixed text and its blanks. A blank is a run of "×"
// (one or more), of "*" (two or more), or of "~" or "～" (one or more) that
// stands where a value goes; a tilde that trails a word ("亲～", "好的～～",
// "亲～请稍等") or joins a range of numbers ("3~5天") is part of the text.
// Text next to text is one piece.
struct Piece {
    bool blank = false;
    QString text; // the words, or the blank's own characters
};
QList<Piece> splitBlanks(const QString& phrase);
int blankCount(const QList<Piece>& pieces);

// The phrase with blank i replaced by values[i]; a missing or empty value
// leaves its blank as it was.
QString fill(const QList<Piece>& pieces, const QStringList& values);

} // namespace rd::find
