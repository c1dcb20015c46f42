// The report of an import of any bytes against the default phrases: never
// longer than the first hundred problems and a few lines more, each line
// bounded, whatever the file holds.
#include "exchange/exchange.h"
#include "fuzzsupport.h"
#include "store/store.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static store::Store* seeded = [] {
        auto* s = new store::Store(fuzz::folder());
        s->ShuTop();
        s->loadBackup();
        return s;
    }();
    store::Store s = *seeded;
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const exchange::Plan plan = exchange::planImport(s, file);
    const QString name = QStringLiteral("f.csv");
    const QStringList lines = exchange::report(name, plan, nullptr);
    fuzz::require(!lines.isEmpty(), "a report says something");
    fuzz::require(lines.size() <= exchange::ProblemsListed + 2,
                  "a report lists at most a hundred problems, the count of the rest and a close");
    for (const QString& line : lines)
        // A problem's line quotes at most a slot's text of its row; a summary
        // lists slots. Either stays far below this.
        fuzz::require(line.size() <= 4096, "a report line is bounded");
    if (!plan.ok()) {
        fuzz::require(plan.changes.empty(), "a plan with problems changes nothing");
        fuzz::require(lines.last().contains(QString::number(plan.problems.size())),
                      "the close counts every problem");
    }
    return 0;
}
