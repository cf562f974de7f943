/*
 * Implements the image/view mapping. Each zoom, 1:1 or pan sets scale and offset and then ends in
 * keepInBounds, which rounds and bounds the offset on each axis through boundedOffset. A fit also
 * ends there, except when the image or view is empty. setScaleAround keeps one image point under a
 * view anchor across a scale change.
 */
#include "picture/viewtransform.h"

#include <algorithm>
#include <cmath>

namespace rastrel {

namespace {

// The offset along one axis: centred when the scaled image is narrower than the view, otherwise
// kept so that neither edge of the image comes inside the view. Whole view pixels, so that at 1:1
// every image pixel lies on one view pixel.
double boundedOffset(double offset, double scaledLength, double viewLength)
{
    // For example, an image 400 wide at scale 0.5 is 200 wide; in a 300-wide view it gets offset
    // 50.
    if (scaledLength <= viewLength)
        return std::round((viewLength - scaledLength) / 2);
    // For example, a scaled length of 1000 in a 300-wide view keeps the offset within -700..0.
    return std::round(std::clamp(offset, viewLength - scaledLength, 0.0));
}

} // namespace

QRectF ViewTransform::toView(const ImageRect &rect) const
{
    return QRectF(toView(QPointF(rect.left, rect.top)), toView(QPointF(rect.right, rect.bottom)));
}

QPoint ViewTransform::imagePixelAt(QPointF viewPoint) const
{
    const QPointF image = toImage(viewPoint);
    // Floor rather than truncation, so view points just left of or above the image (-0.5) give
    // pixel -1, not 0.
    return QPoint(int(std::floor(image.x())), int(std::floor(image.y())));
}

ImageRect ViewTransform::imageAreaOf(const QRectF &viewArea) const
{
    const QPointF topLeft = toImage(viewArea.topLeft());
    const QPointF bottomRight = toImage(viewArea.bottomRight());
    // Floor and ceil widen the area: a view area covering image x 2.3..5.1 gives 2..6.
    return {int(std::floor(topLeft.x())), int(std::floor(topLeft.y())), int(std::ceil(bottomRight.x())),
        int(std::ceil(bottomRight.y()))};
}

void ViewTransform::fit(QSize imageSize, QSize viewSize)
{
    // An empty size gives 1:1 at the origin without bounding; this also avoids dividing by a zero
    // width or height.
    if (imageSize.isEmpty() || viewSize.isEmpty()) {
        m_scale = 1;
        m_offset = {};
        return;
    }
    const double across = double(viewSize.width()) / imageSize.width();
    const double down = double(viewSize.height()) / imageSize.height();
    // The minimum with 1.0 keeps a small image at 1:1. For example, 4000x3000 in 800x600 gives
    // 0.2.
    m_scale = std::clamp(std::min({across, down, 1.0}), kMinScale, kMaxScale);
    // Cleared so that keepInBounds either centres the image or pins its edges.
    m_offset = {};
    keepInBounds(imageSize, viewSize);
}

void ViewTransform::showActualSize(QPointF viewAnchor, QSize imageSize, QSize viewSize)
{
    setScaleAround(viewAnchor, 1, imageSize, viewSize);
}

void ViewTransform::zoomAround(QPointF viewAnchor, double factor, QSize imageSize, QSize viewSize)
{
    // A factor of zero or below is ignored.
    if (factor > 0)
        setScaleAround(viewAnchor, std::clamp(m_scale * factor, kMinScale, kMaxScale), imageSize, viewSize);
}

void ViewTransform::pan(QPointF delta, QSize imageSize, QSize viewSize)
{
    m_offset += delta;
    keepInBounds(imageSize, viewSize);
}

void ViewTransform::keepInBounds(QSize imageSize, QSize viewSize)
{
    m_offset.setX(boundedOffset(m_offset.x(), imageSize.width() * m_scale, viewSize.width()));
    m_offset.setY(boundedOffset(m_offset.y(), imageSize.height() * m_scale, viewSize.height()));
}

void ViewTransform::setScaleAround(QPointF viewAnchor, double scale, QSize imageSize, QSize viewSize)
{
    // Taken before the scale changes; the offset is then solved so that this point maps back to
    // the anchor. The rounding in keepInBounds can move it by up to half a pixel, and clamping at
    // the edges can move it further.
    const QPointF anchoredImagePoint = toImage(viewAnchor);
    m_scale = scale;
    m_offset = viewAnchor - anchoredImagePoint * m_scale;
    keepInBounds(imageSize, viewSize);
}

} // namespace rastrel
