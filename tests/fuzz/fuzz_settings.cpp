// The settings file "Mouse.dat" (target points, send mode): any bytes.
#include "fuzzsupport.h"
#include "store/store.h"

using namespace rd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put(QStringLiteral("Mouse.dat"), data, size);
    store::Store s(fuzz::folder());
    try {
        s.loadMouse();
    } catch (const store::Failure&) {
        fuzz::require(false, "a regular settings file of any content loads");
    }
    // Written back field by field, a second load reads the same values.
    const std::int32_t values[] = {s.Point1X, s.Point1Y, s.Point2X, s.Point2Y, s.SendMode};
    for (int i = 0; i < 5; ++i)
        fuzz::require(s.writeMouseField(store::MouseField(10 + 5 * i), values[i]),
                      "a field is written");
    store::Store again(fuzz::folder());
    again.loadMouse();
    fuzz::require(again.Point1X == s.Point1X && again.Point1Y == s.Point1Y &&
                      again.Point2X == s.Point2X && again.Point2Y == s.Point2Y &&
                      again.SendMode == s.SendMode,
                  "the settings survive a write and a read");
    return 0;
}
