/*
 * Turns text into the per-character typing options that the search walks, using the pinyin table
 * made at build time. entriesOf gives each character's slice of table entries: Chinese characters
 * are found by binary search, and Latin letters and digits, including full-width and compatibility
 * forms, map to a single entry for the letter's own spelling. spell packs each option with its
 * initial above the entry. first_ keeps running option counts, so character i owns
 * opts_[first_[i]] up to opts_[first_[i + 1]].
 */
#include "find/pinyin.h"

#include <QList>

#include <algorithm>
#include <array>
#include <span>

namespace rd::find {

namespace {

// The table's entries for one character: a Chinese character's readings, a
// Latin letter or digit itself, nothing for anything else.
std::span<const std::uint16_t> entriesOf(char32_t c) {
    const PinyinTable& t = pinyinTable;
    // The characters array is char16_t, so only non-ASCII characters in the Basic Multilingual
    // Plane can be listed; others fall through to the folding below.
    if (c > 0x7f && c <= 0xffff) {
        const char16_t* end = t.characters + t.count;
        const char16_t* at = std::lower_bound(t.characters, end, char16_t(c));
        if (at != end && *at == c) {
            const std::ptrdiff_t i = at - t.characters;
            // Reading first[i + 1] for the last character means first holds one more element than
            // characters.
            return {t.entries + t.first[i], t.entries + t.first[i + 1]};
        }
    }
    // Latin letters and digits spell themselves; so do their full-width and
    // other compatibility forms: "ＥＭＳ" is typed as "ems".
    static const std::array<std::uint16_t, 36> latin = [] {
        std::array<std::uint16_t, 36> ids{};
        const std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (std::size_t n = 0; n < letters.size(); ++n) {
            // Lower bound of the one-letter spelling among the sorted spelling ids; shifting it
            // left by one gives an entry with the dictionary-only bit clear.
            int lo = 0, hi = pinyinTable.spellings;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (pinyinTable.spelling(mid) < letters.substr(n, 1))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            ids[n] = std::uint16_t(lo << 1);
        }
        return ids;
    }();
    char16_t u = 0;
    if (c < 0x80) {
        u = char16_t(c);
    } else if (c >= 0xff01 && c <= 0xff5e) {
        // Full-width forms sit at a fixed offset from ASCII: U+FF25 'Ｅ' becomes 0x45 'E', which
        // the next step lowers to 'e'.
        u = char16_t(c - 0xff01 + 0x21); // full-width forms
    } else {
        const QString folded = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
        // A form that folds to more than one character is not spelled.
        if (folded.size() == 1) u = folded.at(0).unicode();
    }
    if (u >= 'A' && u <= 'Z') u = char16_t(u - 'A' + 'a');
    if (u >= 'a' && u <= 'z') return {&latin[std::size_t(u - 'a')], 1};
    if (u >= '0' && u <= '9') return {&latin[std::size_t(26 + u - '0')], 1};
    return {};
}

} // namespace

std::size_t Spelling::bytes() const {
    // Counts capacity rather than size, so reserved but unused room is included.
    return opts_.capacity() * sizeof(std::uint16_t) + first_.capacity() * sizeof(std::uint32_t);
}

bool Pinyin::available() const {
    return pinyinTable.count > 0;
}

std::vector<std::string> Pinyin::readings(char32_t c) const {
    std::vector<std::string> out;
    for (const std::uint16_t e : entriesOf(c))
        out.emplace_back(pinyinTable.spelling(e >> 1));
    return out;
}

Spelling Pinyin::spell(const QString& text) const {
    Spelling s;
    const QList<uint> chars = text.toUcs4();
    s.first_.reserve(std::size_t(chars.size()) + 1);
    for (const uint c : chars) {
        for (const std::uint16_t e : entriesOf(c)) {
            const char first = pinyinTable.spelling(e >> 1)[0];
            // Letters a..z give 0..25 and digits give 26..35. Shifted by 10, this leaves ten low
            // bits for the entry, so spelling ids must fit in nine bits, as the 0x1ff mask in
            // option expects.
            const int initial = first >= 'a' ? first - 'a' : 26 + first - '0';
            s.opts_.push_back(std::uint16_t(initial << 10 | e));
        }
        s.first_.push_back(std::uint32_t(s.opts_.size()));
    }
    // opts_ grew by push_back with no reserve; first_ was reserved to its exact final size.
    s.opts_.shrink_to_fit();
    return s;
}

} // namespace rd::find
