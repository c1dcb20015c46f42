#!/usr/bin/env python3
"""Writes the pinyin table of the find window as C++ source.

Every character that code page 936 (GBK) holds gets each Mandarin reading the
Unicode Han database lists for it, without tones, in the spelling typed on a
Latin keyboard (ü as "v", and also as "u"). Readings are ordered by how an
agent is likely to mean the character:

  1. kMandarin (the reading a dictionary gives first for mainland use),
  2. kHanyuPinlu (readings counted in modern texts, most frequent first),
  3. kTGHZ2013, kXHC1983, kHanyuPinyin (dictionary readings).

Readings from 1 and 2 are "everyday"; those only in 3 are flagged, so the
search can rank a phrase typed by everyday readings before one that needs a
rare one. A compatibility ideograph takes the readings of the character it is
canonically equivalent to. A character with no Mandarin reading at all (a few
characters made in Japan, some compatibility ideographs) is left out: it can
be found by typing it, not by pinyin.

Usage: make_table.py --unihan Unihan_Readings.txt[.bz2] | Unihan.zip --out table.cpp
"""

import argparse
import bz2
import io
import os
import sys
import unicodedata
import zipfile

EVERYDAY = ("kMandarin", "kHanyuPinlu")

# Spellings that every pinyin input method accepts although the dictionaries
# list only another reading: agents type 嗯 "en".
TYPED_TOO = {"嗯": ["en"]}
DICTIONARY = ("kTGHZ2013", "kXHC1983", "kHanyuPinyin")


def open_readings(path):
    """Unihan_Readings.txt as lines, from the file, its .bz2 or Unihan.zip."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            data = z.read("Unihan_Readings.txt")
        return io.StringIO(data.decode("utf-8"))
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, encoding="utf-8")


def gbk_characters():
    """Every character that one or two bytes of GBK stand for."""
    out = set()
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                text = bytes((lead, trail)).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                out.add(ord(text))
    return out


def readings_of(value):
    """The readings in one field's value, in the order given.

    kMandarin "xíng", kHanyuPinlu "xíng(2943) háng(218)", kXHC1983 and
    kTGHZ2013 "0442.080:háng 0443.050:hàng", kHanyuPinyin "20811.060:háng,xìng".
    """
    out = []
    for token in value.split():
        token = token.rsplit(":", 1)[-1]
        for reading in token.split(","):
            reading = reading.split("(", 1)[0].strip("*")
            if reading:
                out.append(reading)
    return out


def keyboard(reading):
    """'lǜ' -> ['lv', 'lu']; 'xíng' -> ['xing']; 'ế' -> ['e']; 'ḿ' -> ['m']."""
    typed = ""
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308" and typed.endswith("u"):
            typed = typed[:-1] + "v"
        elif "a" <= ch <= "z":
            typed += ch
    if not typed:
        return []
    return [typed, typed.replace("v", "u")] if "v" in typed else [typed]


def load(path):
    fields = {}
    wanted = set(EVERYDAY + DICTIONARY)
    with open_readings(path) as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            cp, key, value = line.rstrip("\n").split("\t", 2)
            if key in wanted:
                fields.setdefault(int(cp[2:], 16), {})[key] = value
    return fields


def spellings(fields):
    """[(spelling, everyday)] in rank order, each spelling once."""
    out = {}
    for keys, everyday in ((EVERYDAY, True), (DICTIONARY, False)):
        for key in keys:
            readings = readings_of(fields.get(key, ""))
            if key == "kHanyuPinlu":
                # Most frequent first; the count is in brackets after each.
                counted = []
                for token in fields.get(key, "").split():
                    name, _, count = token.partition("(")
                    counted.append((-int(count.rstrip(")") or 0), name))
                readings = [name for _, name in sorted(counted, key=lambda t: t[0])]
            for reading in readings:
                for typed in keyboard(reading):
                    out.setdefault(typed, everyday)
    return list(out.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    fields = load(args.unihan)
    table = {}
    unread = []
    for c in sorted(gbk_characters()):
        if c < 0x80:
            continue
        own = fields.get(c)
        canonical = ord(unicodedata.normalize("NFC", chr(c))[0])
        if not own and canonical != c:
            own = fields.get(canonical)
        if own:
            table[c] = spellings(own)
            table[c] += [(s, True) for s in TYPED_TOO.get(chr(c), [])
                         if s not in dict(table[c])]
        elif unicodedata.category(chr(c)) == "Lo" and "CJK" in unicodedata.name(chr(c), ""):
            unread.append(c)

    if len(table) < 20000:
        sys.exit(f"make_table.py: only {len(table)} characters with readings in {args.unihan}")

    # The pool holds every syllable, and each Latin letter and digit (they
    # spell themselves).
    syllables = sorted({s for opts in table.values() for s, _ in opts}
                       | set("abcdefghijklmnopqrstuvwxyz0123456789"))
    ids = {s: i for i, s in enumerate(syllables)}
    assert len(syllables) <= 512  # a spelling keeps 9 bits for the id (find/pinyin.h)
    pool, offsets = "", []
    for s in syllables:
        offsets.append(len(pool))
        pool += s
    offsets.append(len(pool))

    chars, first, entries = [], [0], []
    for c, opts in sorted(table.items()):
        chars.append(c)
        entries += [ids[s] << 1 | (0 if everyday else 1) for s, everyday in opts]
        first.append(len(entries))
    assert len(entries) < 1 << 16 and max(chars) < 1 << 16

    def rows(values, per=16):
        return ",\n".join("    " + ", ".join(str(v) for v in values[i:i + per])
                          for i in range(0, len(values), per))

    polyphonic = sum(1 for opts in table.values() if len({s for s, _ in opts}) > 1)
    text = f"""// Generated by tools/pinyin/make_table.py from {os.path.basename(args.unihan)}; do not edit.
// {len(chars)} characters of GBK with {len(entries)} keyboard spellings ({polyphonic} with more than
// one), {len(syllables)} distinct spellings; {len(unread)} ideographs of GBK have no Mandarin reading.
// clang-format off
#include "find/pinyin_table.h"

namespace rd::find {{

namespace {{

const char Pool[] = "{pool}";

const std::uint16_t At[] = {{
{rows(offsets)}
}};

const char16_t Characters[] = {{
{rows(chars)}
}};

const std::uint16_t First[] = {{
{rows(first)}
}};

const std::uint16_t Entries[] = {{
{rows(entries)}
}};

}} // namespace

const PinyinTable pinyinTable{{Characters, First, {len(chars)}, Entries, Pool, At, {len(syllables)}}};

}} // namespace rd::find
"""
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
