/*
 * GoogleTest checks of intersectionOverUnion and of matchOneToOne, which pairs detections with
 * truth boxes one to one, taking the largest overlaps first. A pair is kept only when its overlap
 * reaches minimumOverlap.
 */
#include "base/imagerect.h"

#include <gtest/gtest.h>

#include <climits>

namespace rastrel {
namespace {

TEST(ImageRect, OverlapIsIntersectionOverUnion)
{
    const ImageRect square = ImageRect::fromSize(0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(intersectionOverUnion(square, square), 1.0);
    // Worked example: the intersection is 5x10 = 50 and the union is 100 + 100 - 50 = 150.
    EXPECT_DOUBLE_EQ(intersectionOverUnion(square, ImageRect::fromSize(5, 0, 10, 10)), 50.0 / 150.0);
    EXPECT_DOUBLE_EQ(intersectionOverUnion(square, ImageRect::fromSize(10, 0, 10, 10)), 0.0); // touching edges
    // The four-value form gives edges, not a size, so equal edges give an empty rectangle and an
    // overlap of 0.
    EXPECT_DOUBLE_EQ(intersectionOverUnion(square, ImageRect{5, 5, 5, 5}), 0.0);             // empty
    // Coordinates whose products pass 32 bits.
    const ImageRect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_DOUBLE_EQ(intersectionOverUnion(huge, huge), 1.0);
    // The second rectangle covers the right half of the huge one. Areas near 2^64 exceed double
    // precision, so the result is checked to within a tolerance.
    EXPECT_NEAR(intersectionOverUnion(huge, ImageRect{0, INT_MIN, INT_MAX, INT_MAX}), 0.5, 1e-9);
}

struct MatchCase
{
    const char *name;
    std::vector<ImageRect> detections;
    std::vector<ImageRect> truths;
    double minimumOverlap;
    std::vector<std::pair<int, int>> expected; // detection, truth
};

class OneToOneMatching : public testing::TestWithParam<MatchCase>
{
};

TEST_P(OneToOneMatching, PairsGreedilyByOverlap)
{
    // The returned matches are turned into (detection, truth) pairs and compared in the order
    // matchOneToOne returns them.
    const MatchCase &c = GetParam();
    std::vector<std::pair<int, int>> pairs;
    for (const RectMatch &match : matchOneToOne(c.detections, c.truths, c.minimumOverlap))
        pairs.emplace_back(match.detection, match.truth);
    EXPECT_EQ(pairs, c.expected);
}

const ImageRect kBox = ImageRect::fromSize(0, 0, 10, 10);
// Worked example: the intersection is 8x10 = 80 and the union is 100 + 100 - 80 = 120, so the IoU
// is about 0.667.
const ImageRect kShifted = ImageRect::fromSize(2, 0, 10, 10); // IoU 80/120 with kBox

// kBox (IoU 1.0) beats kShifted (about 0.667) for the single truth box. The wide detection
// overlaps each box by 100/200 = 0.5; it takes the first box, leaving the second unmatched. An IoU
// of 0.667 is below 0.7, so that pair is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, OneToOneMatching,
    testing::Values(MatchCase{"best_overlap_first", {kShifted, kBox}, {kBox}, 0.5, {{1, 0}}},
        MatchCase{"ties_in_reading_order", {kBox, kBox}, {kBox, kBox}, 0.5, {{0, 0}, {1, 1}}},
        MatchCase{"one_detection_over_two_boxes", {ImageRect::fromSize(0, 0, 20, 10)},
            {kBox, ImageRect::fromSize(10, 0, 10, 10)}, 0.4, {{0, 0}}},
        MatchCase{"below_threshold_unmatched", {kShifted}, {kBox}, 0.7, {}},
        MatchCase{"no_truth", {kBox}, {}, 0.5, {}}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace rastrel
