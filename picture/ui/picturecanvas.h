#pragma once

#include "base/imagerect.h"
#include "picture/viewtransform.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QAction;

namespace rastrel {

// A pointer event on the picture, its position in image pixels.
struct CanvasPointer
{
    QPointF image;
    Qt::MouseButton button = Qt::NoButton; // the button pressed or released; none for a move
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// Something drawn over the picture: boxes, highlights, the marker. It paints in view pixels
// through the canvas's transform and only what meets the visible part of the image.
class CanvasOverlay
{
public:
    virtual ~CanvasOverlay() = default;
    virtual void paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const = 0;
};

// Takes pointer events on the picture. Like overlays, a handler added later lies above the
// earlier ones: it is asked first, and the first that returns true has taken the event.
class CanvasPointerHandler
{
public:
    virtual ~CanvasPointerHandler() = default;
    virtual bool pointerPressed(const CanvasPointer &) { return false; }
    virtual bool pointerMoved(const CanvasPointer &) { return false; }
    virtual bool pointerReleased(const CanvasPointer &) { return false; }
};

// The one view of the shown picture: scaled through a view transform, zoomed around the pointer
// (Ctrl + wheel, the zoom actions), fitted to the window when a picture is set, panned with the
// wheel or a middle-button drag. Overlays are painted over it and pointer events are handed on
// in image pixels, so nothing outside this class deals with view pixels.
class PictureCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    // Shows the picture fitted to the window.
    void setPicture(const QImage &picture);
    const ViewTransform &transform() const { return m_transform; }

    // Overlays are painted in the order added, later ones on top; the canvas does not own them.
    void addOverlay(const CanvasOverlay *overlay) { m_overlays.append(overlay); }
    void addPointerHandler(CanvasPointerHandler *handler) { m_pointerHandlers.prepend(handler); }
    // Repaints the view area showing that part of the image, widened by margin view pixels for
    // outlines and labels drawn around it.
    void updateImageArea(const ImageRect &area, int margin = 0);

    void zoomIn();
    void zoomOut();
    void fitToWindow();
    void showActualSize();

    QAction *zoomInAction() const { return m_zoomInAction; }
    QAction *zoomOutAction() const { return m_zoomOutAction; }
    QAction *fitAction() const { return m_fitAction; }
    QAction *actualSizeAction() const { return m_actualSizeAction; }

signals:
    // The scale or offset changed.
    void transformChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void zoomAroundPointerOrCentre(double factor);
    CanvasPointer pointerOf(const QMouseEvent &event) const;
    void transformed();

    QImage m_picture;
    // The picture at the current scale while that is below 1:1.
    mutable QImage m_shrunkPicture;
    ViewTransform m_transform;
    // Until the user zooms, the picture follows the window's size.
    bool m_fitted = true;
    QList<const CanvasOverlay *> m_overlays;
    QList<CanvasPointerHandler *> m_pointerHandlers;
    bool m_panning = false;
    QPointF m_panFrom;
    QAction *m_zoomInAction;
    QAction *m_zoomOutAction;
    QAction *m_fitAction;
    QAction *m_actualSizeAction;
};

} // namespace rastrel
