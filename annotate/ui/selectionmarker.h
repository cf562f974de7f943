#pragma once

#include "base/imagerect.h"
#include "picture/ui/picturecanvas.h"

#include <QObject>
#include <QPointF>

class QAction;

namespace rastrel {

class AnnotationBoxes;
class AnnotationPanel;
class ImageBrowser;
class Messages;
class StatusLine;

// The selection marker, a hatched rectangle over the picture, and the pointer handling it shares
// with every annotation box: a left drag keeps the shape's centre under the pointer, a move with
// shift held resizes it (freely in annotation mode, stepped in crop mode), a press selects the
// box (or none, on the marker), and a right click records a labelled box from the marker in
// annotation mode or asks for a crop otherwise. Everything is in image pixels.
class SelectionMarker : public QObject, public CanvasOverlay, public CanvasPointerHandler
{
    Q_OBJECT

public:
    SelectionMarker(PictureCanvas &canvas, AnnotationBoxes &boxes, AnnotationPanel &panel, ImageBrowser &browser,
        StatusLine &status, Messages &messages, QObject *parent = nullptr);

    ImageRect markerRect() const { return m_marker; }
    void setMarkerRect(const ImageRect &rect);
    // Puts the marker at its start position with that size.
    void setMarkerSize(int width, int height);

    // "tbAnnotation": checked in annotation mode.
    QAction *annotationModeAction() const { return m_annotationMode; }
    // Esc: lets go of the shape being dragged, back where the drag began.
    QAction *leaveAction() const { return m_leaveAction; }
    bool annotationMode() const;
    // The annotation-mode button: annotation mode on, the label panel shown; crop modes are
    // switched off by whoever owns them (annotationModeEntered).
    void enterAnnotationMode();
    // A crop mode was chosen: annotation mode off, the label panel hidden.
    void leaveAnnotationMode();

    void paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const override;
    bool pointerPressed(const CanvasPointer &pointer) override;
    bool pointerMoved(const CanvasPointer &pointer) override;
    bool pointerReleased(const CanvasPointer &pointer) override;

signals:
    void annotationModeEntered();
    // A right click outside annotation mode: save the region under the marker (image pixels).
    void cropRequested(const ImageRect &markerRect);

private:
    // The shape a pointer position lies on: kMarker, a box index, or kNoShape.
    static constexpr int kMarker = -2;
    static constexpr int kNoShape = -1;
    int shapeAt(QPointF imagePoint) const;
    ImageRect shapeRect(int shape) const;
    void setShapeRect(int shape, const ImageRect &rect);
    void recordAnnotation();
    void leaveShape();

    PictureCanvas &m_canvas;
    AnnotationBoxes &m_boxes;
    AnnotationPanel &m_panel;
    ImageBrowser &m_browser;
    StatusLine &m_status;
    Messages &m_messages;
    QAction *m_annotationMode;
    QAction *m_leaveAction;
    ImageRect m_marker;
    // The shape the last press was on, where it was, and where that shape was then.
    int m_pressedShape = kNoShape;
    QPointF m_pressPosition;
    ImageRect m_pressedRect;
    bool m_dragging = false;
    // Counts presses: the moves and resizes between two presses are undone as one.
    int m_gesture = 0;
};

} // namespace rastrel
