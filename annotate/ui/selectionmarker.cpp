/*
 * Draws the selection marker over the picture and turns pointer events into drags, resizes,
 * selections and right-click actions on the marker and the annotation boxes. A press finds the
 * shape under the pointer, counts a new gesture and remembers the shape, the point and the shape's
 * rectangle. Later moves resize the shape with shift held, or drag it with the left button. A left
 * release ends the drag, and Esc puts a dragged shape back. Box changes go to AnnotationBoxes
 * tagged with the gesture count, while marker changes only repaint the canvas.
 */
#include "annotate/ui/selectionmarker.h"

#include "annotate/boxfiles.h"
#include "annotate/markergeometry.h"
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/annotationpanel.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"

#include <QAction>
#include <QPainter>

#include <cmath>

namespace rastrel {

namespace {

// Where the marker starts, and its size before a cascade gives one.
constexpr int kMarkerLeft = 22;
constexpr int kMarkerTop = 28;
constexpr int kMarkerSide = 65;
// This is the pen width and also the margin repainted around the marker, so the thick outline is
// erased and drawn whole.
constexpr int kMarkerOutline = 3;

} // namespace

SelectionMarker::SelectionMarker(PictureCanvas &canvas, AnnotationBoxes &boxes, AnnotationPanel &panel,
    ImageBrowser &browser, StatusLine &status, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_boxes(boxes)
    , m_panel(panel)
    , m_browser(browser)
    , m_status(status)
    , m_messages(messages)
    , m_marker(ImageRect::fromSize(kMarkerLeft, kMarkerTop, kMarkerSide, kMarkerSide))
{
    m_annotationMode = makeToolAction(
        this, QStringLiteral("tbAnnotation"), QStringLiteral("Create Virtual Annotation"), {QKeySequence(Qt::Key_B)}, true);
    m_annotationMode->setChecked(true);
    m_leaveAction = makeToolAction(this, QStringLiteral("actLeaveMarker"), tr("Let go of the marker or box"),
        {QKeySequence(Qt::Key_Escape)});
    connect(m_annotationMode, &QAction::triggered, this, [this] { enterAnnotationMode(); });
    connect(m_leaveAction, &QAction::triggered, this, [this] { leaveShape(); });
    // The marker and the boxes lie above the picture's detections.
    m_canvas.addOverlay(this);
    m_canvas.addPointerHandler(this);
}

void SelectionMarker::setMarkerRect(const ImageRect &rect)
{
    // The old area is repainted before the rectangle changes and the new area after, so the old
    // outline disappears and the new one shows.
    m_canvas.updateImageArea(m_marker, kMarkerOutline);
    m_marker = rect;
    m_canvas.updateImageArea(m_marker, kMarkerOutline);
}

void SelectionMarker::setMarkerSize(int width, int height)
{
    setMarkerRect(ImageRect::fromSize(kMarkerLeft, kMarkerTop, width, height));
}

bool SelectionMarker::annotationMode() const
{
    return m_annotationMode->isChecked();
}

void SelectionMarker::enterAnnotationMode()
{
    // The action is checked again because its trigger toggles it, so a click while already on
    // keeps annotation mode on.
    m_annotationMode->setChecked(true);
    emit annotationModeEntered();
    m_panel.setVisible(annotationMode());
}

void SelectionMarker::leaveAnnotationMode()
{
    m_annotationMode->setChecked(false);
    m_panel.hide();
}

int SelectionMarker::shapeAt(QPointF imagePoint) const
{
    const ImageRect &r = m_marker;
    // The marker is tested first, so it wins where it covers a box. Edges are half-open: with left
    // 22 and right 87, x = 86.9 is inside and 87 is not.
    if (r.left <= imagePoint.x() && imagePoint.x() < r.right && r.top <= imagePoint.y() && imagePoint.y() < r.bottom)
        return kMarker;
    return m_boxes.boxAt(imagePoint);
}

ImageRect SelectionMarker::shapeRect(int shape) const
{
    return shape == kMarker ? m_marker : m_boxes.boxes().at(shape).rect;
}

void SelectionMarker::setShapeRect(int shape, const ImageRect &rect)
{
    // Only box changes carry m_gesture, so they can be grouped; the marker just moves and
    // repaints.
    if (shape == kMarker)
        setMarkerRect(rect);
    else
        m_boxes.changeBounds(shape, rect, m_gesture);
}

bool SelectionMarker::pointerPressed(const CanvasPointer &pointer)
{
    const int shape = shapeAt(pointer.image);
    if (shape == kNoShape)
        return false;
    ++m_gesture;
    guarded(m_messages, [&] {
        // A right click on a box, or on the marker outside annotation mode, asks for a crop of the
        // marker's rectangle, not of the box clicked.
        if (pointer.button == Qt::RightButton) {
            if (annotationMode() && shape == kMarker)
                recordAnnotation();
            else
                emit cropRequested(m_marker);
            m_status.setStatus(QStringLiteral("Create Tag on (%1,%2)").arg(m_marker.left).arg(m_marker.top));
        }
    });
    // Press state is kept for every button, but only a left press starts a drag. A press on the
    // marker deselects all boxes.
    m_pressedShape = shape;
    m_pressPosition = pointer.image;
    m_pressedRect = shapeRect(shape);
    m_dragging = pointer.button == Qt::LeftButton;
    m_boxes.setSelectedAnnotation(shape == kMarker ? -1 : shape);
    return true;
}

void SelectionMarker::recordAnnotation()
{
    const QString label = m_panel.labelText();
    // On disk first: a box that could not be written is not drawn either.
    appendAnnotation(m_browser.currentFile(), {label, m_marker});
    m_boxes.addAnnotation(label, m_marker, 0);
    // A click on the marker leaves no box selected, the new one included.
    m_status.setStatus(QStringLiteral("New Annotation added"));
}

bool SelectionMarker::pointerMoved(const CanvasPointer &pointer)
{
    if (pointer.modifiers & Qt::ShiftModifier) {
        // The shape being dragged, or else the one under the pointer.
        const int shape = m_dragging ? m_pressedShape : shapeAt(pointer.image);
        if (shape == kNoShape)
            return false;
        const ImageRect rect = shapeRect(shape);
        // m_pressPosition follows each shift move, so moved is the step since the last event, not
        // since the press. The top-left corner stays put.
        const QPoint moved = (pointer.image - m_pressPosition).toPoint();
        const QSize resized = annotationMode() ? freelyResized({rect.width(), rect.height()}, moved)
                                               : steppedResized({rect.width(), rect.height()},
                                                     pointer.image.x() > m_pressPosition.x());
        m_pressPosition = pointer.image;
        // A step that would shrink the shape to zero or below is dropped, but the event still
        // counts as handled.
        if (resized.width() > 0 && resized.height() > 0) {
            setShapeRect(shape, ImageRect::fromSize(rect.left, rect.top, resized.width(), resized.height()));
            m_status.setStatus(QStringLiteral("Resizing (%1,%2)").arg(resized.width()).arg(resized.height()));
        }
        return true;
    }
    if (m_dragging && (pointer.buttons & Qt::LeftButton)) {
        const ImageRect rect = shapeRect(m_pressedShape);
        // The drag keeps the centre under the pointer. A 65 x 65 shape with the pointer at (100.7,
        // 50.2) gets left 100 - 32 = 68 and top 50 - 32 = 18.
        const int left = int(std::floor(pointer.image.x())) - rect.width() / 2;
        const int top = int(std::floor(pointer.image.y())) - rect.height() / 2;
        setShapeRect(m_pressedShape, ImageRect::fromSize(left, top, rect.width(), rect.height()));
        return true;
    }
    return shapeAt(pointer.image) != kNoShape;
}

bool SelectionMarker::pointerReleased(const CanvasPointer &pointer)
{
    if (pointer.button == Qt::LeftButton)
        m_dragging = false;
    return shapeAt(pointer.image) != kNoShape;
}

void SelectionMarker::leaveShape()
{
    // Outside a drag, Esc only deselects. During a drag the shape goes back to where the press
    // found it, and a box does so under the same gesture.
    if (m_dragging && m_pressedShape != kNoShape)
        setShapeRect(m_pressedShape, m_pressedRect);
    m_dragging = false;
    m_boxes.setSelectedAnnotation(-1);
}

void SelectionMarker::paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &) const
{
    QPen outline(Qt::yellow, kMarkerOutline, Qt::DashDotLine, Qt::FlatCap, Qt::MiterJoin);
    // The pen is cosmetic, so the outline stays 3 device pixels wide at any zoom.
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(QBrush(Qt::black, Qt::FDiagPattern));
    painter.drawRect(transform.toView(m_marker));
}

} // namespace rastrel
