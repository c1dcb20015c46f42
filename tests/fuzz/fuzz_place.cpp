// The place file "Top.dat" (where the panel stood): any bytes, judged by the
// place rule against one monitor.
#include "fuzzsupport.h"
#include "screens/screens.h"
#include "store/store.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t fileSize = size < 8 ? size : 8;
    fuzz::put(QStringLiteral("Top.dat"), data, fileSize);
    store::Store s(fuzz::folder());
    // The panel's figure on one 1280 x 1024 monitor.
    const auto fits = [](QPoint p) {
        return screens::fitsOnAMonitor(p, QRect(-1, 399, 81, 81), {QRect(0, 0, 1280, 1024)});
    };
    try {
        const auto place = s.JiYiKs(9000, 1500, fits);
        // The window's corner may lie off the monitor; the figure may not.
        fuzz::require((place.left == 9000 && place.top == 1500) ||
                          fits(QPoint(place.left / 15, place.top / 15)),
                      "a place is either the default or shows the figure on the monitor");
    } catch (const store::Failure&) {
        fuzz::require(false, "a regular place file of any content loads");
    }
    return 0;
}
