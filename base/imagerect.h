#pragma once

#include <vector>

namespace rastrel {

// A rectangle in image pixels; right and bottom lie just outside it (left + width, top + height).
struct ImageRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static ImageRect fromSize(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Width times height, 0 for an empty or inverted rectangle; a double because the product of
    // two 32-bit extents can pass 64-bit integers.
    double area() const;
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Inside and off every edge: a point on an edge is outside.
    bool containsStrictly(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
    // The common part; empty when they do not overlap.
    ImageRect intersected(const ImageRect &other) const;
    bool operator==(const ImageRect &) const = default;
};

// Area of the intersection over area of the union, 0 when either is empty.
double intersectionOverUnion(const ImageRect &a, const ImageRect &b);

// One detection paired with one truth rectangle.
struct RectMatch
{
    int detection = 0;
    int truth = 0;
    double overlap = 0;
};

// Pairs detections with truth rectangles one to one, greedily by intersection over union: the
// pair with the largest overlap first, ties in reading order (lower detection index, then lower
// truth index). Pairs below minimumOverlap are never made.
std::vector<RectMatch> matchOneToOne(const std::vector<ImageRect> &detections,
    const std::vector<ImageRect> &truths, double minimumOverlap);

} // namespace rastrel
