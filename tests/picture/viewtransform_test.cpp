/*
 * Checks ViewTransform against worked numbers. fit picks a scale and offset for an image in a
 * view, and the mapping methods convert points and rectangles both ways. zoomAround keeps the
 * anchored image point in place, and zoom and pan are clamped. Each test calls fit first, so later
 * calls start from a known state.
 */
#include "picture/viewtransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rastrel {
namespace {

struct FitCase
{
    QSize image;
    QSize view;
    double scale;
    QPointF offset;
};

class FitTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitTest, ShowsTheWholeImageCentredAndNeverEnlarged)
{
    ViewTransform transform;
    transform.fit(GetParam().image, GetParam().view);
    EXPECT_DOUBLE_EQ(transform.scale(), GetParam().scale);
    EXPECT_EQ(transform.offset(), GetParam().offset);
}

// First case: 800/4000 is 0.2 and 500/3000 about 0.167, so the smaller wins. The image is then
// about 666.7 view pixels wide, and half the remaining 133.3 is expected as a whole 67. Second
// case: 0.2 beats 0.5, the height becomes 200, and (500 - 200) / 2 gives 150.
INSTANTIATE_TEST_SUITE_P(Cases, FitTest,
    testing::Values(
        // A 12-megapixel photo in a window: the narrower ratio wins, the other axis is centred.
        FitCase{{4000, 3000}, {800, 500}, 500.0 / 3000, {67, 0}},
        FitCase{{4000, 1000}, {800, 500}, 0.2, {0, 150}},
        // Smaller than the view: 1:1 in the middle.
        FitCase{{300, 200}, {500, 400}, 1, {100, 100}},
        // Nothing to show: identity.
        FitCase{{0, 0}, {500, 400}, 1, {0, 0}}));

TEST(ViewTransformTest, MapsBothWaysAndFindsThePixelUnderAViewPosition)
{
    ViewTransform transform;
    transform.fit({4000, 3000}, {1000, 750});
    // 1000/4000 and 750/3000 are both 0.25, so the image fills the view with no offset.
    ASSERT_DOUBLE_EQ(transform.scale(), 0.25);
    EXPECT_EQ(transform.toView(QPointF(2000, 1000)), QPointF(500, 250));
    EXPECT_EQ(transform.toImage(QPointF(500, 250)), QPointF(2000, 1000));
    // 0.9 / 0.25 is 3.6 and the pixel is 3: view positions round down to a whole image pixel.
    EXPECT_EQ(transform.imagePixelAt(QPointF(0.9, 0.9)), QPoint(3, 3));
    EXPECT_EQ(transform.toView(ImageRect{400, 800, 600, 1000}), QRectF(100, 200, 50, 50));
    // Mapped back, the area grows outward to whole pixels: 10.1 / 0.25 = 40.4 becomes 40, and 20.1
    // / 0.25 = 80.4 becomes 81.
    EXPECT_EQ(transform.imageAreaOf(QRectF(10.1, 0, 10, 10)), (ImageRect{40, 0, 81, 40}));
}

struct ZoomCase
{
    const char *name;
    QPointF anchor;
    double factor;
};

class ZoomTest : public testing::TestWithParam<ZoomCase>
{
};

TEST_P(ZoomTest, KeepsTheImagePointUnderTheAnchor)
{
    const QSize image(4000, 3000);
    const QSize view(1000, 750);
    ViewTransform transform;
    transform.fit(image, view);
    const QPointF before = transform.toImage(GetParam().anchor);
    transform.zoomAround(GetParam().anchor, GetParam().factor, image, view);
    EXPECT_DOUBLE_EQ(transform.scale(), 0.25 * GetParam().factor);
    // The offset is rounded to whole view pixels.
    const QPointF moved = transform.toView(before) - GetParam().anchor;
    EXPECT_LE(std::abs(moved.x()), 0.5);
    EXPECT_LE(std::abs(moved.y()), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomTest,
    testing::Values(ZoomCase{"centre", {500, 375}, 2}, ZoomCase{"corner", {0, 0}, 4},
        ZoomCase{"off centre", {730, 120}, 1.25}, ZoomCase{"to one to one", {300, 600}, 4}),
    [](const testing::TestParamInfo<ZoomCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ViewTransformTest, ZoomStaysWithinItsLimitsAndPanStopsAtTheImageEdges)
{
    const QSize image(4000, 3000);
    const QSize view(1000, 750);
    ViewTransform transform;
    transform.fit(image, view);
    transform.zoomAround({0, 0}, 1e6, image, view);
    // A factor of a million or a billionth lands on the scale limits, not past them.
    EXPECT_DOUBLE_EQ(transform.scale(), ViewTransform::kMaxScale);
    transform.zoomAround({0, 0}, 1e-9, image, view);
    EXPECT_DOUBLE_EQ(transform.scale(), ViewTransform::kMinScale);

    transform.showActualSize({0, 0}, image, view);
    EXPECT_DOUBLE_EQ(transform.scale(), 1);
    EXPECT_EQ(transform.offset(), QPointF(0, 0));
    transform.pan({-500, -100}, image, view);
    EXPECT_EQ(transform.offset(), QPointF(-500, -100));
    // No gap opens past the right and bottom edges, nor the left and top ones.
    transform.pan({-10000, -10000}, image, view);
    // At scale 1 the 4000 by 3000 image may move left by at most 4000 - 1000 and up by 3000 - 750,
    // so its far edges meet the view's edges.
    EXPECT_EQ(transform.offset(), QPointF(1000 - 4000, 750 - 3000));
    transform.pan({20000, 20000}, image, view);
    EXPECT_EQ(transform.offset(), QPointF(0, 0));
}

} // namespace
} // namespace rastrel
