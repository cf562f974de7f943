#include "base/ui/rectangleshape.h"

#include <QPainter>

namespace rastrel {

RectangleShape::RectangleShape(QWidget *parent)
    : QWidget(parent)
{
    // Moves without a button held resize the shape, so they must arrive too.
    setMouseTracking(true);
}

void RectangleShape::setPen(const QColor &color, Qt::PenStyle style, int width)
{
    m_penColor = color;
    m_penStyle = style;
    m_penWidth = width;
    update();
}

void RectangleShape::setBrushStyle(Qt::BrushStyle style)
{
    m_brushStyle = style;
    update();
}

void RectangleShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The pen lies wholly inside the rectangle, as the outline of a shape control does.
    const qreal inset = m_penWidth / 2.0;
    const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_brushStyle != Qt::NoBrush)
        painter.fillRect(rect(), QBrush(Qt::white, m_brushStyle));
    QPen pen(m_penColor, m_penWidth, m_penStyle);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
}

} // namespace rastrel
