// The find window's send counts, "Counts.txt": any bytes.
#include "find/counts.h"
#include "fuzzsupport.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    find::Counts c(fuzz::folder() + QStringLiteral("Counts.txt"));
    if (!c.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) return 0;
    // What was read survives a write and a read.
    const QByteArray once = c.serialise();
    find::Counts again(c.path());
    fuzz::require(again.parse(once), "a written counts file reads");
    fuzz::require(again.serialise() == once, "the counts survive a write and a read");
    return 0;
}
