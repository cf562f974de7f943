#pragma once

namespace rastrel {

// A rectangle in image pixels; right and bottom lie just outside it (left + width, top + height).
struct ImageRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Inside and off every edge: a point on an edge is outside.
    bool containsStrictly(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
    bool operator==(const ImageRect &) const = default;
};

} // namespace rastrel
