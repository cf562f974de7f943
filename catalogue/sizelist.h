#pragma once

#include <QSize>
#include <QStringList>

#include <cstdint>

namespace rastrel {

// The entries a size box offers for the other box's size n: the divisors of n in ascending
// order, then n times 2 to 10. A multiple that does not fit a signed 32-bit integer is left out.
// n = 0 gives nine "0" entries and a negative n only its nine multiples.
QStringList sizeListEntries(std::int32_t n);

// The training sample size for a cascade of the given size: 8 on the shorter side and 8 times
// the whole ratio on the longer one (400 x 200 gives 16 x 8). Throws rastrel::Error unless both
// are positive, or when the longer side does not fit.
QSize sampleSize(std::int32_t width, std::int32_t height);

} // namespace rastrel
