/*
 * Enumerates multi-block LBP grids and computes their codes. generateLbpFeatures lists every 3 x 3
 * grid that fits the window, and fitsWindow checks one read from elsewhere. LbpOffsets turns a
 * grid into sixteen corner offsets for one stride, and codesOf applies them across many windows
 * stored position-major.
 */
#include "lbpfeature.h"

#include <cstddef>

namespace rastrel::traincascade {

std::vector<LbpFeature> generateLbpFeatures(int width, int height)
{
    std::vector<LbpFeature> features;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // The grid spans 3w columns, so for width 24 and x = 0, w runs from 1 to 8.
            for (int w = 1; x + 3 * w <= width; ++w) {
                for (int h = 1; y + 3 * h <= height; ++h)
                    features.push_back({x, y, w, h});
            }
        }
    }
    return features;
}

bool fitsWindow(const LbpFeature& feature, int width, int height)
{
    // In 64 bits, so that 3 * w and the sums cannot overflow for large values.
    const auto x = static_cast<std::int64_t>(feature.x), y = static_cast<std::int64_t>(feature.y);
    const auto w = static_cast<std::int64_t>(feature.blockWidth), h = static_cast<std::int64_t>(feature.blockHeight);
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + 3 * w <= width && y + 3 * h <= height;
}

LbpOffsets::LbpOffsets(const LbpFeature& feature, int stride)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Corner 5 (row 1, column 1) of a grid at x=1, y=0 with 2x3 blocks and stride 25 is
            // 3*25 + 1 + 2 = 78.
            m_offsets[row * 4 + column] =
                (feature.y + row * feature.blockHeight) * stride + feature.x + column * feature.blockWidth;
        }
    }
}

void LbpOffsets::codesOf(const int* integrals, int count, std::uint8_t* out) const
{
    for (int i = 0; i < count; ++i) {
        auto block = [&](int a, int b, int c, int d) {
            auto at = [&](int corner) {
                // Unsigned reads make the four-corner difference wrap modulo 2^32 instead of
                // overflowing as signed int.
                return static_cast<std::uint32_t>(integrals[size_t(m_offsets[corner]) * count + i]);
            };
            return static_cast<int>(at(a) - at(b) - at(c) + at(d));
        };
        out[i] = static_cast<std::uint8_t>(codeOf(block));
    }
}

} // namespace rastrel::traincascade
