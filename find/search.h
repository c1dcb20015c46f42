#pragma once

#include "find/pinyin.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace rd::find {

// One non-empty phrase of sets 1..5 (set 1..5) or of the library (set 6),
// with what the search needs prepared when it was loaded or saved.
struct Phrase {
    int set = 0;
    int slot = 0;
    QString text;   // as the row shows it
    QString folded; // case-folded, for substring matches
    Spelling spelling;
};

// Where a phrase lives, as the find window shows it: "3-12", "备-45".
QString place(int set, int slot);

enum class Match { None, Inside, AtStart };

// One word of a query against one phrase: a case-insensitive substring, or a
// run of consecutive characters typed by their pinyin, each character by its
// whole syllable or by a beginning of it ("fahuo", "fh", "fah"), Latin letters
// and digits by themselves. `word` is case-folded. `everyday`, when given,
// is set false when only a reading that dictionaries alone give spells the
// word (厦门 typed "xiamen": 厦 is everyday "sha").
Match matchWord(const Phrase& p, const QString& word, bool* everyday = nullptr);

// The phrases matching every whitespace-separated word of the query, as
// indexes into `phrases`, in the order the list shows them: most sent first,
// then those that the characters' everyday readings spell, then those whose
// text starts with the first word's match, then shorter texts, then set and
// row order. An empty query matches everything.
QList<int> search(const std::vector<Phrase>& phrases, const QString& query,
                  const std::function<int(const QString&)>& sentCount);

} // namespace rd::find
