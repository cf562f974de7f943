#include "annotate/markergeometry.h"

#include <cmath>
#include <cstdint>

namespace rastrel {
namespace {

// The largest side a widget can take (Qt's limit); a multiple beyond it is no size.
constexpr std::int64_t kLargestSide = (1 << 24) - 1;

int sideOrZero(std::int64_t side)
{
    return side > kLargestSide ? 0 : static_cast<int>(side);
}

} // namespace

QSize freelyResized(QSize size, QPoint move)
{
    return QSize(size.width() + move.x(), size.height() + move.y());
}

QSize steppedResized(QSize size, bool movedRight)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return size;
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    const int step = movedRight ? 1 : -1;
    // std::nearbyint rounds halves to even in the default rounding mode.
    if (ratio <= 1.0f) {
        const std::int64_t newHeight = std::int64_t{height} + step;
        const auto multiple = static_cast<std::int64_t>(std::nearbyint(1.0 / static_cast<double>(ratio)));
        return QSize(sideOrZero(multiple * newHeight), static_cast<int>(newHeight));
    }
    const std::int64_t newWidth = std::int64_t{width} + step;
    const auto multiple = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ratio)));
    return QSize(static_cast<int>(newWidth), sideOrZero(multiple * newWidth));
}

} // namespace rastrel
