/*
 * Computes the entries offered in size boxes and the training sample size derived from a cascade's
 * size. Both use 64-bit arithmetic, so a result too large for a signed 32-bit integer is left out
 * or refused instead of wrapping round.
 */
#include "catalogue/sizelist.h"

#include "base/error.h"

#include <limits>
#include <vector>

namespace rastrel {
namespace {

constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

bool fitsInt32(std::int64_t value)
{
    return value >= int32Min && value <= int32Max;
}

// Divisors come in pairs d and n / d with d <= sqrt(n), so only those d are tried; an odd n
// has only odd divisors.
QStringList divisorsAscending(std::int32_t n)
{
    std::vector<std::int32_t> small;
    std::vector<std::int32_t> large;
    // For n = 12 the step is 1 and d runs 1 to 3, giving small 1, 2, 3 and large 12, 6, 4; for n =
    // 9 the step is 2 and only 1 and 3 are tried.
    const std::int32_t step = n % 2 == 0 ? 1 : 2;
    // d * d is widened so that the bound test cannot overflow when n is near the 32-bit maximum.
    for (std::int32_t d = 1; std::int64_t{d} * d <= n; d += step) {
        if (n % d != 0)
            continue;
        small.push_back(d);
        // An exact square root is added only once: for n = 9 and d = 3, 3 goes only into small.
        if (d != n / d)
            large.push_back(n / d);
    }
    QStringList result;
    result.reserve(qsizetype(small.size() + large.size()));
    for (const std::int32_t d : small)
        result.append(QString::number(d));
    // large fills in descending order, so reading it backwards continues the ascending list: 1, 2,
    // 3, 4, 6, 12.
    for (auto d = large.rbegin(); d != large.rend(); ++d)
        result.append(QString::number(*d));
    return result;
}

} // namespace

QStringList sizeListEntries(std::int32_t n)
{
    QStringList entries = n >= 1 ? divisorsAscending(n) : QStringList();
    for (std::int64_t m = 2; m <= 10; ++m) {
        // For n = 300000000, times 8 gives 2400000000, which is past the 32-bit maximum, so the
        // multiples from 8 to 10 are left out.
        if (const std::int64_t multiple = std::int64_t{n} * m; fitsInt32(multiple))
            entries.append(QString::number(multiple));
    }
    return entries;
}

QSize sampleSize(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        throw Error(QStringLiteral("Width and height must be positive numbers"));
    constexpr int shortSide = 8;
    const bool tall = height > width;
    // Integer division drops the remainder: 300 x 200 gives a ratio of 1 and so 8 x 8, while 200 x
    // 400 gives 8 x 16.
    const std::int64_t longSide = std::int64_t{tall ? height / width : width / height} * shortSide;
    // Only a ratio above a quarter of a billion overflows, for example a width of 2^30 with a
    // height of 1.
    if (!fitsInt32(longSide))
        throw Error(QStringLiteral("The sample size for %1 x %2 is too large").arg(width).arg(height));
    return tall ? QSize(shortSide, int(longSide)) : QSize(int(longSide), shortSide);
}

} // namespace rastrel
