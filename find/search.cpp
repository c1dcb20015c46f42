#include "find/search.h"

#include "store/store.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdint>

namespace rd::find {

namespace {

constexpr int MaxPinyinWord = 63; // positions of a word fit one 64-bit mask

// A query word as pinyin: lower-case ASCII letters and digits, with where
// each letter stands in it. Empty when the word holds anything else (then
// only the substring match applies).
struct Typed {
    std::string w;
    std::array<std::uint64_t, 36> at{}; // bit p of at[Spelling::initial]: w[p] is that letter

    explicit Typed(const QString& word) {
        if (word.size() > MaxPinyinWord) return;
        for (const QChar c : word) {
            const char16_t u = c.unicode();
            if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))) {
                w.clear();
                return;
            }
            at[u >= 'a' ? u - 'a' : 26 + u - '0'] |= std::uint64_t(1) << w.size();
            w += char(u);
        }
    }
};

enum class From { Start, Anywhere };

// True when a run of characters spells the whole word: the characters from
// the first on, or from any one on (with `everydayOnly`, by their everyday
// readings alone). One pass: bit p of `reached` means the first p letters of
// the word are typed by the characters taken so far; starting anywhere keeps
// bit 0 set.
bool spells(const Spelling& s, const Typed& t, From from, bool everydayOnly) {
    const std::string_view w = t.w;
    const int len = int(w.size());
    const std::uint64_t done = std::uint64_t(1) << len;
    const std::uint64_t fresh = from == From::Anywhere ? 1 : 0;
    std::uint64_t reached = 1;
    for (int i = 0; i < s.size() && reached; ++i) {
        std::uint64_t next = 0;
        for (int k = 0; k < s.options(i); ++k) {
            if (everydayOnly && !s.everyday(i, k)) continue;
            // Only where the word goes on with the syllable's first letter.
            std::uint64_t bits = reached & t.at[std::size_t(s.initial(i, k))];
            if (!bits) continue;
            const std::string_view r = s.option(i, k);
            for (; bits; bits &= bits - 1) {
                const int p = __builtin_ctzll(bits);
                // Any non-empty beginning of the syllable: "f", "fa".
                for (int n = 0; n < int(r.size()) && p + n < len && r[n] == w[p + n]; ++n)
                    next |= std::uint64_t(1) << (p + n + 1);
            }
        }
        if (next & done) return true;
        reached = next | fresh;
    }
    return false;
}

Match matchTyped(const Phrase& p, const QString& word, const Typed& t, bool* everyday) {
    if (everyday) *everyday = true;
    if (word.isEmpty()) return Match::AtStart;
    const qsizetype at = p.folded.indexOf(word);
    if (at == 0) return Match::AtStart;
    if (t.w.empty()) return at > 0 ? Match::Inside : Match::None;
    const Spelling& s = p.spelling;
    Match m = Match::None;
    if (spells(s, t, From::Start, false))
        m = Match::AtStart;
    else if (at > 0)
        return Match::Inside;
    else if (spells(s, t, From::Anywhere, false))
        m = Match::Inside;
    // Typed by a reading only dictionaries give (厦门 as "xiamen"): found,
    // but after the phrases the everyday readings spell.
    if (m != Match::None && everyday) *everyday = spells(s, t, From::Anywhere, true);
    return m;
}

} // namespace

QString place(int set, int slot) {
    return set == store::LibrarySet ? QStringLiteral("备-%1").arg(slot)
                                    : QStringLiteral("%1-%2").arg(set).arg(slot);
}

Match matchWord(const Phrase& p, const QString& word, bool* everyday) {
    return matchTyped(p, word, Typed(word), everyday);
}

QList<int> search(const std::vector<Phrase>& phrases, const QString& query,
                  const std::function<int(const QString&)>& sentCount) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = query.toCaseFolded().split(space, Qt::SkipEmptyParts);
    std::vector<Typed> typed;
    typed.reserve(std::size_t(words.size()));
    for (const QString& w : words)
        typed.emplace_back(w);

    // The order's keys, gathered once: the sort compares them often.
    struct Hit {
        int index;
        int sent;
        bool everyday;
        bool atStart;
        qsizetype length;
        int set;
        int slot;
    };
    std::vector<Hit> hits;
    for (int i = 0; i < int(phrases.size()); ++i) {
        const Phrase& p = phrases[std::size_t(i)];
        bool atStart = true;
        bool all = true;
        bool everyday = true;
        for (qsizetype w = 0; w < words.size() && all; ++w) {
            bool common = true;
            const Match m = matchTyped(p, words[w], typed[std::size_t(w)], &common);
            all = m != Match::None;
            everyday = everyday && common;
            if (w == 0) atStart = m == Match::AtStart;
        }
        if (all)
            hits.push_back({i, sentCount ? sentCount(p.text) : 0, everyday, atStart, p.text.size(),
                            p.set, p.slot});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sent != b.sent) return a.sent > b.sent;
        if (a.everyday != b.everyday) return a.everyday;
        if (a.atStart != b.atStart) return a.atStart;
        if (a.length != b.length) return a.length < b.length;
        if (a.set != b.set) return a.set < b.set;
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.index < b.index;
    });
    QList<int> out;
    out.reserve(qsizetype(hits.size()));
    for (const Hit& h : hits)
        out << h.index;
    return out;
}

} // namespace rd::find
