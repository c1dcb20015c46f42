#pragma once

#include <cstdint>
#include <string_view>

namespace rd::find {

// The pinyin of every character of GBK, written at build time by
// tools/pinyin/make_table.py from the Unicode Han database. Read-only data:
// only the pages a search touches become resident.
struct PinyinTable {
    // Sorted; character i has the spellings entries[first[i]] .. entries[first[i + 1]].
    const char16_t* characters;
    const std::uint16_t* first;
    int count;
    // Spelling id << 1, | 1 when the reading is only in dictionaries (not
    // the everyday reading nor one counted in modern texts). Ordered: the
    // everyday reading first.
    const std::uint16_t* entries;
    // Spelling id i is pool[at[i]] .. pool[at[i + 1]]; every Latin letter and
    // digit is one too.
    const char* pool;
    const std::uint16_t* at;
    int spellings;

    std::string_view spelling(int id) const {
        return std::string_view(pool + at[id], std::size_t(at[id + 1] - at[id]));
    }
};

extern const PinyinTable pinyinTable;

} // namespace rd::find
