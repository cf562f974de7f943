/*
 * Holds a QImage and paints it unscaled from the top-left corner. drawFrame and copyArea draw into
 * the image itself, so their changes last until the picture is replaced. Copying an area back from
 * a view that holds an unmarked copy is how a drawn frame is erased.
 */
#include "detect/ui/pictureview.h"

#include <QPaintEvent>
#include <QPainter>

namespace rastrel {

PictureView::PictureView(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    // The widget is not declared opaque, so parts it does not paint show what lies beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureView::drawFrame(const QRect &frame, const QColor &colour, int penWidth)
{
    // With no picture there is nothing to draw into.
    if (m_picture.isNull())
        return;
    {
        QPainter painter(&m_picture);
        painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
    // The pen is centred on the outline and spreads past the rectangle; growing the repaint area
    // by the full pen width covers that.
    update(frame.adjusted(-penWidth, -penWidth, penWidth, penWidth));
}

void PictureView::copyArea(const PictureView &source, const QRect &area)
{
    // Clipped to both images, so an area partly outside either one copies only the overlap; with
    // no overlap nothing happens.
    const QRect inside = area & m_picture.rect() & source.picture().rect();
    if (inside.isEmpty())
        return;
    {
        QPainter painter(&m_picture);
        // Source mode replaces pixels, alpha included, instead of blending the copied area over
        // the frame beneath it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(inside.topLeft(), source.picture(), inside);
    }
    update(inside);
}

void PictureView::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull())
        return;
    // Only the exposed part is converted and drawn, which keeps large photos cheap to repaint.
    const QRect exposed = event->rect() & m_picture.rect();
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), m_picture, exposed);
}

} // namespace rastrel
