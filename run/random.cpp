#include "run/random.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>

namespace rd {

std::function<double()> seededRandom() {
    auto rng = std::make_shared<std::mt19937_64>(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // The top 53 bits as a fraction: exactly representable, never 1.0
    // (uniform_real_distribution can round up to 1.0 in libstdc++).
    return [rng] { return static_cast<double>((*rng)() >> 11) * 0x1.0p-53; };
}

} // namespace rd
