/*
 * Enumerates every Haar-like feature of a chosen set at each position and unit-cell size in a
 * width x height window. generateHaarFeatures walks x, y, dx and dy, and for each it has
 * addUpright (and addTilted in All mode) build templates through makeFeature. Each template is
 * kept only if fitsWindow, checking rectangle by rectangle through rectFits, finds it inside the
 * window. Output order is x, then y, dx, dy, then the fixed template order.
 */
#include "haarfeature.h"

#include <cstdint>

namespace rastrel::traincascade {

namespace {

HaarFeature makeFeature(bool tilted, HaarRect whole, HaarRect second, HaarRect third = {})
{
    HaarFeature feature;
    feature.tilted = tilted;
    feature.rects[0] = whole;
    feature.rects[1] = second;
    feature.rects[2] = third;
    // A defaulted third rectangle has weight 0, so two-part templates get rectCount 2 and the
    // checkerboard, with weight 2, gets 3.
    feature.rectCount = third.weight != 0 ? 3 : 2;
    return feature;
}

// Upright templates of unit cell dx x dy placed at (x, y).
void addUpright(std::vector<HaarFeature>& out, HaarMode mode, int x, int y, int dx, int dy, int width, int height)
{
    auto add = [&](const HaarFeature& f) {
        if (fitsWindow(f, width, height))
            out.push_back(f);
    };
    // Whole 2dx x dy at -1 plus the right half at 2 gives right minus left; with dx=2, dy=3 at
    // (0,0) that is a 4x3 rectangle and a 2x3 one at (2,0).
    add(makeFeature(false, {x, y, 2 * dx, dy, -1}, {x + dx, y, dx, dy, 2}));
    add(makeFeature(false, {x, y, dx, 2 * dy, -1}, {x, y + dy, dx, dy, 2}));
    // -(left + middle + right) + 3 middle = 2 middle - left - right.
    add(makeFeature(false, {x, y, 3 * dx, dy, -1}, {x + dx, y, dx, dy, 3}));
    add(makeFeature(false, {x, y, dx, 3 * dy, -1}, {x, y + dy, dx, dy, 3}));
    // The whole square at -1 plus its top-left and bottom-right quarters at 2 gives the
    // checkerboard difference with only three sums.
    add(makeFeature(false, {x, y, 2 * dx, 2 * dy, -1}, {x, y, dx, dy, 2}, {x + dx, y + dy, dx, dy, 2}));
    // Basic stops after these five templates; Core and All also add the three below.
    if (mode == HaarMode::Basic)
        return;
    add(makeFeature(false, {x, y, 4 * dx, dy, -1}, {x + dx, y, 2 * dx, dy, 2}));
    add(makeFeature(false, {x, y, dx, 4 * dy, -1}, {x, y + dy, dx, 2 * dy, 2}));
    // The centre cell is one ninth of the whole, so weight 9 balances the surround's area.
    add(makeFeature(false, {x, y, 3 * dx, 3 * dy, -1}, {x + dx, y + dy, dx, dy, 9}));
}

// The same templates turned by 45 degrees: a step along the width moves (+1, +1), a step along
// the height moves (-1, +1).
void addTilted(std::vector<HaarFeature>& out, int x, int y, int dx, int dy, int width, int height)
{
    auto add = [&](const HaarFeature& f) {
        if (fitsWindow(f, width, height))
            out.push_back(f);
    };
    // dx steps along the tilted width move (+dx, +dx), which places the second rectangle.
    add(makeFeature(true, {x, y, 2 * dx, dy, -1}, {x + dx, y + dx, dx, dy, 2}));
    // dy steps along the tilted height move (-dy, +dy).
    add(makeFeature(true, {x, y, dx, 2 * dy, -1}, {x - dy, y + dy, dx, dy, 2}));
    add(makeFeature(true, {x, y, 3 * dx, dy, -1}, {x + dx, y + dx, dx, dy, 3}));
    add(makeFeature(true, {x, y, dx, 3 * dy, -1}, {x - dy, y + dy, dx, dy, 3}));
    add(makeFeature(true, {x, y, 4 * dx, dy, -1}, {x + dx, y + dx, 2 * dx, dy, 2}));
    add(makeFeature(true, {x, y, dx, 4 * dy, -1}, {x - dy, y + dy, dx, 2 * dy, 2}));
    // The centre lies one cell along both tilted axes: (+dx, +dx) plus (-dy, +dy).
    add(makeFeature(true, {x, y, 3 * dx, 3 * dy, -1}, {x + dx - dy, y + dx + dy, dx, dy, 9}));
}

// In 64 bits: the numbers may come from a damaged file, where their sums overflow an int.
bool rectFits(const HaarRect& r, bool tilted, int width, int height)
{
    const std::int64_t x = r.x, y = r.y, w = r.width, h = r.height;
    // Zero or negative sizes and negative corners are refused before the bounds test.
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return false;
    if (!tilted)
        return x + w <= width && y + h <= height;
    // A tilted rectangle reaches left to x - h, right to x + w and down to y + w + h; x=2, y=0,
    // w=3, h=2 in a 6x6 window gives 0, 5 and 5, so it fits.
    return x - h >= 0 && x + w <= width && y + w + h <= height;
}

} // namespace

bool fitsWindow(const HaarFeature& feature, int width, int height)
{
    for (int i = 0; i < feature.rectCount; ++i) {
        if (!rectFits(feature.rects[i], feature.tilted, width, height))
            return false;
    }
    return true;
}

std::vector<HaarFeature> generateHaarFeatures(int width, int height, HaarMode mode)
{
    std::vector<HaarFeature> features;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Sizes run up to the full window even though most large ones fail fitsWindow; the
            // filter inside add discards them.
            for (int dx = 1; dx <= width; ++dx) {
                for (int dy = 1; dy <= height; ++dy) {
                    addUpright(features, mode, x, y, dx, dy, width, height);
                    if (mode == HaarMode::All)
                        addTilted(features, x, y, dx, dy, width, height);
                }
            }
        }
    }
    return features;
}

} // namespace rastrel::traincascade
