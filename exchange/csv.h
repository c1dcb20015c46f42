#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The phrases as a spreadsheet file: comma-separated values (RFC 4180) with
// the header "set,slot,text", one row per slot. Sets 1..5 are the panel's,
// set 6 is the backup library.
namespace rd::exchange {

using store::LibrarySet;
// Data rows of a full export.
constexpr int SlotRows = store::PanelSets * store::SetSlots + store::LibrarySlots;

// Slots of a set: 30 for sets 1..5, 100 for the library, 0 for anything else.
int slotCount(int set);

// The whole file: UTF-8 byte-order mark, header, then every slot in set and
// slot order, lines ended by CR LF. text(set, slot) is the row's text.
QByteArray writeCsv(const std::function<QString(int set, int slot)>& text);

// One text as a field of the file. A text that a spreadsheet program would
// take for a number, date, time, percentage, truth value or formula is
// written as the text constant ="..." (so that it shows and saves back as
// the same text, and nothing in it is ever calculated); a field holding a
// separator of any spreadsheet (comma, semicolon, tab), a quote, a line
// break or blanks at its ends is quoted.
QString csvField(const QString& text);

// Whether a spreadsheet program would read the text as anything but text.
bool misreadBySpreadsheet(const QString& text);

// One thing wrong with a file, on the physical line where its row starts
// (line 1 is the header).
struct Problem {
    int line = 0;
    QString reason;
};

struct Row {
    int line = 0;
    int set = 0;
    int slot = 0;
    QString text;
};

enum class Encoding { Utf8, Utf8WithMark, Gbk, Gb18030 };

struct Parsed {
    Encoding encoding = Encoding::Utf8;
    std::vector<Row> rows;         // the well-formed data rows, in file order
    std::vector<Problem> problems; // in line order
};

// Reads and checks the whole file: the header, every row's set and slot
// (numbers in range, each slot once) and the length of its text. A file
// with the UTF-8 byte-order mark is UTF-8. Without it, bytes that are not
// valid UTF-8 are read as GBK (code page 936), or as GB18030 when only that
// reads them; bytes that are valid in both UTF-8 and GBK are read as GBK
// when that gives more of the common Chinese characters than the UTF-8
// reading gives Chinese text and words of European letters (see csv.cpp).
// A field written as the text constant ="..." is the text inside. Rows whose
// fields are all empty are passed over, as spreadsheet programs write them.
// A UTF-16 file and a zero character (NUL) anywhere are refused before
// anything else.
Parsed readCsv(const QByteArray& bytes);

// "UTF-8", "UTF-8 with byte-order mark", "GBK" or "GB18030".
QString encodingName(Encoding e);

} // namespace rd::exchange
