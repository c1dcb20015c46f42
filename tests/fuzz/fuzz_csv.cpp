// A phrase spreadsheet handed to --import: any bytes.
#include "exchange/csv.h"
#include "fuzzsupport.h"

using namespace rd;
using namespace rd::exchange;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Parsed p = readCsv(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    int previousLine = 0;
    for (const Row& r : p.rows) {
        fuzz::require(r.slot >= 1 && r.slot <= slotCount(r.set), "a kept row names a real slot");
        // Blanks at the end are the field's padding anyway, so they may run past 100.
        qsizetype kept = r.text.size();
        while (kept > 0 && r.text[kept - 1] == QLatin1Char(' '))
            --kept;
        fuzz::require(kept <= 100, "a kept row fits its slot");
        fuzz::require(r.line > previousLine, "rows come in line order");
        previousLine = r.line;
    }
    for (const Problem& problem : p.problems) {
        fuzz::require(problem.line >= 1, "a problem names a line");
        fuzz::require(!problem.reason.isEmpty(), "a problem says what is wrong");
    }
    // What the program writes, it reads back unchanged.
    if (p.problems.empty() && !p.rows.empty()) {
        QString texts[7][101];
        for (const Row& r : p.rows)
            texts[r.set][r.slot] = r.text;
        const QByteArray again = writeCsv([&](int set, int slot) { return texts[set][slot]; });
        const Parsed back = readCsv(again);
        fuzz::require(back.problems.empty(), "a written file reads without problems");
        for (const Row& r : back.rows)
            fuzz::require(r.text == texts[r.set][r.slot], "a written text reads back the same");
    }
    return 0;
}
