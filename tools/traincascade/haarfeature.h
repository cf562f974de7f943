#pragma once

#include "trainingoptions.h"

#include <array>
#include <vector>

namespace rastrel::traincascade {

struct HaarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float weight = 0;
    bool operator==(const HaarRect&) const = default;
};

// Up to three weighted rectangles; the first covers the whole feature with weight -1, the others
// add back the "white" parts, so most features cost two rectangle sums. A tilted feature's
// rectangles are rotated by 45 degrees: width runs down-right from (x, y), height down-left.
struct HaarFeature {
    std::array<HaarRect, 3> rects{};
    int rectCount = 0;
    bool tilted = false;
    bool operator==(const HaarFeature&) const = default;
};

// Every feature of the set that fits a width x height window, at every position and size.
// BASIC: two- and three-part edges and lines and the four-square checkerboard; CORE adds the
// four-part lines and the centre-surround; ALL adds all of those rotated by 45 degrees.
std::vector<HaarFeature> generateHaarFeatures(int width, int height, HaarMode mode);

// True when every pixel the feature reads lies inside the window.
bool fitsWindow(const HaarFeature& feature, int width, int height);

} // namespace rastrel::traincascade
