// The place file "Top.dat" (where the panel stood): the file's bytes, then
// the screen the program runs on, both from the input, since a place is
// judged against the screen's metrics, which can be anything a broken
// display reports.
#include "fuzzsupport.h"
#include "store/store.h"

#include <cstring>

using namespace rd;

namespace {
double number(const std::uint8_t* data, std::size_t size, std::size_t at, double fallback) {
    if (at + sizeof(double) > size) return fallback;
    double v;
    std::memcpy(&v, data + at, sizeof v);
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t fileSize = size < 8 ? size : 8;
    fuzz::put(QStringLiteral("Top.dat"), data, fileSize);
    const double width = number(data, size, 8, 1280 * 15.0);
    const double height = number(data, size, 16, 1024 * 15.0);
    const double perX = number(data, size, 24, 15.0);
    const double perY = number(data, size, 32, 15.0);
    store::Store s(fuzz::folder());
    try {
        const auto place = s.JiYiKs(9000, 1500, width, height, perX, perY);
        fuzz::require((place.left == 9000 && place.top == 1500) ||
                          (place.left >= 0 && place.top >= 0),
                      "a place is either kept from the file or the default");
    } catch (const store::Failure&) {
        fuzz::require(false, "a regular place file of any content loads");
    }
    return 0;
}
