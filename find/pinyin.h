#pragma once

#include "find/pinyin_table.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rd::find {

// How each character of a phrase can be typed on a Latin keyboard: for a
// Chinese character its pinyin syllables without tones ("fa", "huo"; "lv" and
// "lu" for 绿), for a Latin letter or digit the lower-case letter itself, for
// anything else nothing. Positions count characters (code points).
class Spelling {
public:
    int size() const { return int(first_.size()) - 1; }
    // The spellings of character i, the everyday reading first.
    int options(int i) const { return int(first_[i + 1] - first_[i]); }
    std::string_view option(int i, int k) const {
        return pinyinTable.spelling((opt(i, k) >> 1) & 0x1ff);
    }
    // The first letter of option(i, k) as 0..25 for a..z, 26..35 for 0..9:
    // most options are ruled out by it alone.
    int initial(int i, int k) const { return opt(i, k) >> 10; }
    // False for a reading found only in dictionaries (厦 "xia", 行 "heng").
    bool everyday(int i, int k) const { return !(opt(i, k) & 1); }
    std::size_t bytes() const;

private:
    friend class Pinyin;
    std::uint16_t opt(int i, int k) const { return opts_[first_[i] + std::uint32_t(k)]; }

    // Initial << 10 | an entry of the pinyin table (spelling id << 1 | rare).
    std::vector<std::uint16_t> opts_;
    std::vector<std::uint32_t> first_{0};
};

// Pinyin from the table made at build time: every Mandarin reading of every
// character of GBK (the code page the phrases are stored in). Stateless and
// cheap; one object per thread all the same.
class Pinyin {
public:
    // False when the table is empty (then only Latin letters and digits are
    // spelled).
    bool available() const;
    Spelling spell(const QString& text) const;
    // The tone-less spellings of one character, everyday ones first.
    std::vector<std::string> readings(char32_t c) const;
};

} // namespace rd::find
