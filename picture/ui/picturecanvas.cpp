/*
 * Implements the picture widget: it holds the image, a ViewTransform that maps image pixels to
 * view pixels, and a fitted flag that decides whether a resize refits the picture or only corrects
 * the offset. Every change of scale or offset ends in transformed(), which repaints and emits
 * transformChanged. Below 1:1, painting draws a cached shrunk copy; otherwise it draws only the
 * exposed source pixels; overlays are drawn on top in their list order. Mouse events other than a
 * middle-button pan become CanvasPointer values in image pixels and are offered to the handlers in
 * list order until one takes them.
 */
#include "picture/ui/picturecanvas.h"

#include "base/ui/toolaction.h"

#include <QAction>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace rastrel {

namespace {

// Each zoom step multiplies or divides the scale by this. One Ctrl+wheel notch (angle delta 120)
// is exactly one step: 1.0 becomes 1.25, and two notches give 1.5625.
constexpr double kZoomStep = 1.25;

} // namespace

PictureCanvas::PictureCanvas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    // Tracking is on so that moves with no button held still reach the pointer handlers.
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // paintEvent fills the whole exposed rectangle itself, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    m_zoomInAction = makeToolAction(this, QStringLiteral("actZoomIn"), tr("Zoom in"),
        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    m_zoomOutAction = makeToolAction(
        this, QStringLiteral("actZoomOut"), tr("Zoom out"), {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    m_fitAction = makeToolAction(this, QStringLiteral("actFitToWindow"), tr("Fit the picture to the window"),
        {QKeySequence(Qt::CTRL | Qt::Key_0)});
    m_actualSizeAction = makeToolAction(this, QStringLiteral("actActualSize"), tr("Show the picture at 1:1"),
        {QKeySequence(Qt::CTRL | Qt::Key_1)});
    connect(m_zoomInAction, &QAction::triggered, this, &PictureCanvas::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, this, &PictureCanvas::zoomOut);
    connect(m_fitAction, &QAction::triggered, this, &PictureCanvas::fitToWindow);
    connect(m_actualSizeAction, &QAction::triggered, this, &PictureCanvas::showActualSize);
}

void PictureCanvas::setPicture(const QImage &picture)
{
    m_picture = picture;
    // The cache is matched by size only, so it must be dropped here; otherwise a new picture with
    // the same scaled size would paint the old one.
    m_shrunkPicture = QImage();
    fitToWindow();
}

void PictureCanvas::updateImageArea(const ImageRect &area, int margin)
{
    // Normalised so the rectangle keeps a positive size even if the area's edges come reversed.
    const QRectF shown = m_transform.toView(area).normalized();
    // toAlignedRect rounds outward, so view pixels that the area only partly covers are repainted
    // too.
    update(shown.toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

void PictureCanvas::zoomIn()
{
    zoomAroundPointerOrCentre(kZoomStep);
}

void PictureCanvas::zoomOut()
{
    zoomAroundPointerOrCentre(1 / kZoomStep);
}

void PictureCanvas::fitToWindow()
{
    m_fitted = true;
    m_transform.fit(m_picture.size(), size());
    transformed();
}

void PictureCanvas::showActualSize()
{
    m_fitted = false;
    m_transform.showActualSize(rect().center(), m_picture.size(), size());
    transformed();
}

void PictureCanvas::zoomAroundPointerOrCentre(double factor)
{
    // Key and menu triggers carry no position, so the cursor is read here; when it is outside the
    // widget, the zoom keeps the widget's centre still.
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    m_fitted = false;
    m_transform.zoomAround(rect().contains(pointer) ? QPointF(pointer) : QPointF(rect().center()), factor,
        m_picture.size(), size());
    transformed();
}

void PictureCanvas::transformed()
{
    update();
    emit transformChanged();
}

void PictureCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().dark());
    if (m_picture.isNull())
        return;
    if (m_transform.scale() < 1) {
        // Shrunk once per scale and then copied: frames of a fitted photo cost what the window
        // shows, not what the file holds.
        const QSize shrunk = (QSizeF(m_picture.size()) * m_transform.scale()).toSize();
        if (m_shrunkPicture.size() != shrunk)
            m_shrunkPicture = m_picture.scaled(shrunk, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The whole copy is drawn at the offset; the painter of a paint event is clipped to the
        // exposed region.
        painter.drawImage(m_transform.offset(), m_shrunkPicture);
    } else {
        // Only the image pixels behind the exposed area are enlarged and drawn.
        const ImageRect exposed = m_transform.imageAreaOf(QRectF(event->rect()))
                                      .intersected({0, 0, m_picture.width(), m_picture.height()});
        if (exposed.isEmpty())
            return;
        const QRect source(exposed.left, exposed.top, exposed.width(), exposed.height());
        // The source pixels are drawn into their view rectangle, which enlarges them by the scale.
        painter.drawImage(m_transform.toView(exposed), m_picture, source);
    }
    // Overlays get the exposed area in image pixels, not clipped to the picture's bounds.
    for (const CanvasOverlay *overlay : std::as_const(m_overlays))
        overlay->paintOverlay(painter, m_transform, m_transform.imageAreaOf(QRectF(event->rect())));
}

void PictureCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fitted view refits, so the scale follows the window; a zoomed view keeps its scale and
    // only brings the offset back into bounds.
    if (m_fitted)
        m_transform.fit(m_picture.size(), size());
    else
        m_transform.keepInBounds(m_picture.size(), size());
    transformed();
}

void PictureCanvas::wheelEvent(QWheelEvent *event)
{
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        m_fitted = false;
        // angleDelta is in eighths of a degree and 120 is one notch. The power gives fractional
        // steps for fine-grained wheels, e.g. 60 gives about 1.118, and negative deltas zoom out.
        m_transform.zoomAround(event->position(), std::pow(kZoomStep, steps.y() / 120.0), m_picture.size(), size());
    } else {
        // Shift turns the wheel sideways, as in most viewers.
        const QPointF delta = event->modifiers() & Qt::ShiftModifier ? QPointF(steps.y(), 0) : QPointF(steps);
        m_transform.pan(delta, m_picture.size(), size());
    }
    transformed();
    // Accepted so the wheel is not passed on to the parent widget as well.
    event->accept();
}

CanvasPointer PictureCanvas::pointerOf(const QMouseEvent &event) const
{
    return {m_transform.toImage(event.position()), event.button(), event.buttons(), event.modifiers()};
}

void PictureCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // The middle button only pans and is never offered to the handlers.
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panFrom = event->position();
        return;
    }
    const CanvasPointer pointer = pointerOf(*event);
    // Handlers are prepended when added, so the one added last is asked first.
    for (CanvasPointerHandler *handler : std::as_const(m_pointerHandlers))
        if (handler->pointerPressed(pointer))
            return;
}

void PictureCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        // Panning is by the movement since the last event. pan clamps the offset, but the stored
        // position still advances, so dragging back moves the picture at once.
        m_transform.pan(event->position() - m_panFrom, m_picture.size(), size());
        m_panFrom = event->position();
        transformed();
        return;
    }
    const CanvasPointer pointer = pointerOf(*event);
    for (CanvasPointerHandler *handler : std::as_const(m_pointerHandlers))
        if (handler->pointerMoved(pointer))
            return;
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of other buttons during a pan still reach the handlers, but every move goes to the
    // pan until the middle button is released.
    if (event->button() == Qt::MiddleButton) {
        m_panning = false;
        return;
    }
    const CanvasPointer pointer = pointerOf(*event);
    for (CanvasPointerHandler *handler : std::as_const(m_pointerHandlers))
        if (handler->pointerReleased(pointer))
            return;
}

} // namespace rastrel
