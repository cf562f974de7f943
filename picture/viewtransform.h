#pragma once

#include "base/imagerect.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace rastrel {

// Maps between image pixels and the pixels of the view that shows the image:
// view = image * scale + offset. Zoom, fit, 1:1 and pan are changes of scale and offset; an
// image smaller than the view along an axis is centred on that axis, a larger one never leaves a
// gap at its edges. The offset is always whole view pixels.
class ViewTransform
{
public:
    static constexpr double kMinScale = 1.0 / 64;
    static constexpr double kMaxScale = 32;

    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }

    QPointF toView(QPointF imagePoint) const { return imagePoint * m_scale + m_offset; }
    QPointF toImage(QPointF viewPoint) const { return (viewPoint - m_offset) / m_scale; }
    QRectF toView(const ImageRect &rect) const;
    // The image pixel under a view position (the pixel whose square holds it).
    QPoint imagePixelAt(QPointF viewPoint) const;
    // The part of the image that a view area shows, widened to whole pixels.
    ImageRect imageAreaOf(const QRectF &viewArea) const;

    // The whole image in the view, never enlarged beyond 1:1.
    void fit(QSize imageSize, QSize viewSize);
    // 1:1, keeping the image point under viewAnchor where it is.
    void showActualSize(QPointF viewAnchor, QSize imageSize, QSize viewSize);
    // Scales by factor (within kMinScale..kMaxScale), keeping the image point under viewAnchor
    // where it is, to within half a view pixel.
    void zoomAround(QPointF viewAnchor, double factor, QSize imageSize, QSize viewSize);
    // Moves the image by delta view pixels.
    void pan(QPointF delta, QSize imageSize, QSize viewSize);
    // Brings the offset back into bounds after the view or the image changed size.
    void keepInBounds(QSize imageSize, QSize viewSize);

private:
    void setScaleAround(QPointF viewAnchor, double scale, QSize imageSize, QSize viewSize);

    double m_scale = 1;
    QPointF m_offset;
};

} // namespace rastrel
