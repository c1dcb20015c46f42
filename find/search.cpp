#include "find/search.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace rd::find {

namespace {

constexpr int MaxPinyinWord = 63; // positions of a word fit one 64-bit mask

// The word as lower-case ASCII letters and digits, or empty when it holds
// anything else (then only the substring match applies).
std::string pinyinWord(const QString& word) {
    std::string out;
    if (word.size() > MaxPinyinWord) return {};
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))) return {};
        out += char(u);
    }
    return out;
}

// True when the characters from `start` on spell the whole word. Bit p of
// `reached` means: the first p letters of the word are typed by the
// characters taken so far.
bool spellsFrom(const Spelling& s, int start, std::string_view w) {
    const int len = int(w.size());
    const std::uint64_t done = std::uint64_t(1) << len;
    std::uint64_t reached = 1;
    for (int i = start; i < s.size() && reached; ++i) {
        std::uint64_t next = 0;
        for (std::uint64_t bits = reached; bits; bits &= bits - 1) {
            const int p = __builtin_ctzll(bits);
            for (int k = 0; k < s.options(i); ++k) {
                const std::string_view r = s.option(i, k);
                // Any non-empty beginning of the syllable: "f", "fa".
                for (int n = 0; n < int(r.size()) && p + n < len && r[n] == w[p + n]; ++n)
                    next |= std::uint64_t(1) << (p + n + 1);
            }
        }
        if (next & done) return true;
        reached = next;
    }
    return false;
}

} // namespace

QString place(int set, int slot) {
    return set == 6 ? QStringLiteral("备-%1").arg(slot)
                    : QStringLiteral("%1-%2").arg(set).arg(slot);
}

Match matchWord(const Phrase& p, const QString& word) {
    if (word.isEmpty()) return Match::AtStart;
    const qsizetype at = p.folded.indexOf(word);
    if (at == 0) return Match::AtStart;
    const std::string w = pinyinWord(word);
    if (!w.empty()) {
        const Spelling& s = p.spelling;
        if (spellsFrom(s, 0, w)) return Match::AtStart;
        if (at > 0) return Match::Inside;
        const char first = w[0];
        for (int i = 1; i < s.size(); ++i) {
            // Cheap test of the first letter before the full walk.
            bool could = false;
            for (int k = 0; k < s.options(i) && !could; ++k)
                could = s.option(i, k)[0] == first;
            if (could && spellsFrom(s, i, w)) return Match::Inside;
        }
        return Match::None;
    }
    return at > 0 ? Match::Inside : Match::None;
}

QList<int> search(const std::vector<Phrase>& phrases, const QString& query,
                  const std::function<int(const QString&)>& sentCount) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = query.toCaseFolded().split(space, Qt::SkipEmptyParts);

    struct Hit {
        int index;
        int sent;
        bool atStart;
    };
    std::vector<Hit> hits;
    for (int i = 0; i < int(phrases.size()); ++i) {
        const Phrase& p = phrases[std::size_t(i)];
        bool atStart = true;
        bool all = true;
        for (qsizetype w = 0; w < words.size() && all; ++w) {
            const Match m = matchWord(p, words[w]);
            all = m != Match::None;
            if (w == 0) atStart = m == Match::AtStart;
        }
        if (all) hits.push_back({i, sentCount ? sentCount(p.text) : 0, atStart});
    }
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.sent != b.sent) return a.sent > b.sent;
        if (a.atStart != b.atStart) return a.atStart;
        const Phrase& pa = phrases[std::size_t(a.index)];
        const Phrase& pb = phrases[std::size_t(b.index)];
        if (pa.text.size() != pb.text.size()) return pa.text.size() < pb.text.size();
        if (pa.set != pb.set) return pa.set < pb.set;
        return pa.slot < pb.slot;
    });
    QList<int> out;
    out.reserve(qsizetype(hits.size()));
    for (const Hit& h : hits)
        out << h.index;
    return out;
}

} // namespace rd::find
