#pragma once

#include <functional>

namespace rd {

// A source of values in [0, 1), seeded from the clock; each call of the
// returned function draws the next one.
std::function<double()> seededRandom();

} // namespace rd
