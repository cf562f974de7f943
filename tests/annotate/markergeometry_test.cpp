#include "annotate/markergeometry.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

struct StepCase
{
    QSize before;
    bool movedRight;
    QSize after;
};

class SteppedResizeTest : public testing::TestWithParam<StepCase>
{
};

TEST_P(SteppedResizeTest, StepsOneSideAndMakesTheOtherAWholeMultiple)
{
    const StepCase &c = GetParam();
    EXPECT_EQ(steppedResized(c.before, c.movedRight), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SteppedResizeTest,
    testing::Values(StepCase{{65, 65}, true, {66, 66}}, StepCase{{65, 65}, false, {64, 64}},
        // r = 0.6: the height steps, the width becomes round(1.67) = 2 times it.
        StepCase{{100, 60}, true, {122, 61}},
        // r = 2.5: the width steps, the height becomes 2 times it (the even neighbour).
        StepCase{{40, 100}, true, {41, 82}},
        // r = 1.5 rounds to 2; r = 1/2.5 rounds to 2 as well.
        StepCase{{20, 30}, false, {19, 38}}, StepCase{{50, 20}, true, {42, 21}},
        // A one-pixel square shrinks to nothing; the caller refuses that size.
        StepCase{{1, 1}, false, {0, 0}},
        // Sizes without area stay, a multiple past any widget's size is no width.
        StepCase{{0, 10}, true, {0, 10}}, StepCase{{16777215, 1}, true, {0, 2}}));

TEST(FreeResize, AddsTheMove)
{
    EXPECT_EQ(freelyResized({65, 65}, {10, -5}), QSize(75, 60));
}

} // namespace
} // namespace rastrel
