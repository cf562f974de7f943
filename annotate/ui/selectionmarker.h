#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QAbstractButton;
class QMouseEvent;
class QWidget;

namespace rastrel {

class AnnotationBoxes;
class AnnotationPanel;
class ImageBrowser;
class Messages;
class StatusLine;

// The tool buttons that choose what the marker's right click does.
struct MarkerModeButtons
{
    QAbstractButton *annotationMode;
    QAbstractButton *positiveCrop;
    QAbstractButton *negativeCrop;
    QAbstractButton *markerCrop;
};

// The pointer handling of the selection marker and of every annotation box: a left drag keeps
// the shape's centre under the pointer, a move with shift held resizes it (freely in annotation
// mode, stepped in crop mode), a press selects the box (or none, on the marker), and a right
// click records a labelled box from the marker in annotation mode or asks for a crop otherwise.
class SelectionMarker : public QObject
{
    Q_OBJECT

public:
    SelectionMarker(QWidget *marker, AnnotationBoxes &boxes, AnnotationPanel &panel, ImageBrowser &browser,
        StatusLine &status, Messages &messages, const MarkerModeButtons &modes, QObject *parent = nullptr);

    bool annotationMode() const;
    // The annotation-mode button: annotation mode on, crop modes off, the label panel shown.
    void enterAnnotationMode();

signals:
    // A right click outside annotation mode: save the region under the marker, whose geometry
    // is given in the image area's coordinates.
    void cropRequested(const QRect &markerGeometry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(QWidget *shape, const QMouseEvent &event);
    void moved(QWidget *shape, const QMouseEvent &event);
    void recordAnnotation();

    QWidget *m_marker;
    AnnotationBoxes &m_boxes;
    AnnotationPanel &m_panel;
    ImageBrowser &m_browser;
    StatusLine &m_status;
    Messages &m_messages;
    MarkerModeButtons m_modes;
    // Where the last press (or resizing move) was, in the shape's own coordinates.
    QPoint m_pressPosition;
};

} // namespace rastrel
