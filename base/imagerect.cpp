/*
 * Computes rectangle overlap and pairs detections with truths greedily by it; matchOneToOne builds
 * on intersectionOverUnion, which builds on intersected and area.
 */
#include "base/imagerect.h"

#include <algorithm>

namespace rastrel {

double ImageRect::area() const
{
    if (isEmpty())
        return 0;
    // Each extent is computed in double before subtracting, so no int overflow occurs even for
    // extents spanning the whole int range.
    return (static_cast<double>(right) - left) * (static_cast<double>(bottom) - top);
}

ImageRect ImageRect::intersected(const ImageRect &other) const
{
    const ImageRect common{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom)};
    // Rectangles that do not overlap, including ones that only touch, give the default rectangle.
    return common.isEmpty() ? ImageRect{} : common;
}

double intersectionOverUnion(const ImageRect &a, const ImageRect &b)
{
    const double common = a.intersected(b).area();
    const double joined = a.area() + b.area() - common;
    return joined > 0 ? common / joined : 0.0;
}

std::vector<RectMatch> matchOneToOne(const std::vector<ImageRect> &detections,
    const std::vector<ImageRect> &truths, double minimumOverlap)
{
    std::vector<RectMatch> candidates;
    for (size_t d = 0; d < detections.size(); ++d) {
        for (size_t t = 0; t < truths.size(); ++t) {
            const double overlap = intersectionOverUnion(detections[d], truths[t]);
            // The overlap > 0 test keeps disjoint pairs out even when minimumOverlap is 0.
            if (overlap > 0 && overlap >= minimumOverlap)
                candidates.push_back({static_cast<int>(d), static_cast<int>(t), overlap});
        }
    }
    // Stable sort keeps reading order among equal overlaps.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const RectMatch &a, const RectMatch &b) { return a.overlap > b.overlap; });
    std::vector<bool> detectionUsed(detections.size()), truthUsed(truths.size());
    std::vector<RectMatch> matches;
    // Example: candidates (d0,t1,0.7), (d1,t1,0.65) and (d0,t0,0.6) give only d0 with t1, since
    // the other two reuse t1 or d0; matches come out in falling overlap.
    for (const RectMatch &candidate : candidates) {
        if (detectionUsed[static_cast<size_t>(candidate.detection)] || truthUsed[static_cast<size_t>(candidate.truth)])
            continue;
        detectionUsed[static_cast<size_t>(candidate.detection)] = true;
        truthUsed[static_cast<size_t>(candidate.truth)] = true;
        matches.push_back(candidate);
    }
    return matches;
}

} // namespace rastrel
