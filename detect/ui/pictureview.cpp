#include "detect/ui/pictureview.h"

#include <QPaintEvent>
#include <QPainter>

namespace rastrel {

PictureView::PictureView(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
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
