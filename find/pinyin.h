#pragma once

#include <QString>

#include <cstdint>
#include <memory>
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
    // The spellings of character i.
    int options(int i) const { return first_[i + 1] - first_[i]; }
    std::string_view option(int i, int k) const {
        const std::uint32_t o = opts_[first_[i] + k];
        return std::string_view(pool_).substr(o >> 8, o & 0xff);
    }
    std::size_t bytes() const;

private:
    friend class Pinyin;
    std::string pool_;
    std::vector<std::uint32_t> opts_; // offset << 8 | length
    std::vector<std::uint32_t> first_{0};
};

// Pinyin from ICU's Han-Latin transliteration. ICU holds one reading per
// character; common characters with a second everyday reading (行 xing/hang,
// 长 zhang/chang...) get it from a short table of our own. Not thread-safe:
// one object per thread. Characters already seen are remembered, so a phrase
// costs one ICU call per new character.
class Pinyin {
public:
    Pinyin();
    ~Pinyin();
    Pinyin(const Pinyin&) = delete;
    Pinyin& operator=(const Pinyin&) = delete;

    // False when ICU has no Han-Latin transliterator (then only Latin letters
    // and digits are spelled).
    bool available() const;
    Spelling spell(const QString& text);
    // The tone-less spellings of one character, for tests.
    std::vector<std::string> readings(char32_t c);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace rd::find
