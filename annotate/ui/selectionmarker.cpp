#include "annotate/ui/selectionmarker.h"

#include "annotate/boxfiles.h"
#include "annotate/markergeometry.h"
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/annotationpanel.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "browse/ui/imagebrowser.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWidget>

namespace rastrel {

SelectionMarker::SelectionMarker(QWidget *marker, AnnotationBoxes &boxes, AnnotationPanel &panel,
    ImageBrowser &browser, StatusLine &status, Messages &messages, const MarkerModeButtons &modes, QObject *parent)
    : QObject(parent)
    , m_marker(marker)
    , m_boxes(boxes)
    , m_panel(panel)
    , m_browser(browser)
    , m_status(status)
    , m_messages(messages)
    , m_modes(modes)
{
    m_marker->setMouseTracking(true);
    m_marker->installEventFilter(this);
    m_boxes.setPointerHandler(this);
    connect(m_modes.annotationMode, &QAbstractButton::clicked, this, [this] { enterAnnotationMode(); });
}

bool SelectionMarker::annotationMode() const
{
    return m_modes.annotationMode->isChecked();
}

void SelectionMarker::enterAnnotationMode()
{
    m_modes.annotationMode->setChecked(true);
    m_modes.positiveCrop->setChecked(false);
    m_modes.negativeCrop->setChecked(false);
    m_modes.markerCrop->setEnabled(false);
    m_panel.setVisible(annotationMode());
}

bool SelectionMarker::eventFilter(QObject *watched, QEvent *event)
{
    auto *shape = qobject_cast<QWidget *>(watched);
    if (!shape || (shape != m_marker && !qobject_cast<AnnotationBox *>(shape)))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        guarded(m_messages, [&] { pressed(shape, *static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseMove:
        guarded(m_messages, [&] { moved(shape, *static_cast<QMouseEvent *>(event)); });
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void SelectionMarker::pressed(QWidget *shape, const QMouseEvent &event)
{
    if (event.buttons() & Qt::RightButton) {
        if (annotationMode() && shape == m_marker)
            recordAnnotation();
        else
            emit cropRequested(m_marker->geometry());
        m_status.setStatus(QStringLiteral("Create Tag on (%1,%2)").arg(m_marker->x()).arg(m_marker->y()));
    }
    m_pressPosition = event.position().toPoint();
    m_boxes.setSelectedAnnotation(shape == m_marker ? nullptr : static_cast<AnnotationBox *>(shape));
}

void SelectionMarker::recordAnnotation()
{
    const QString label = m_panel.labelText();
    const QRect area = m_marker->geometry();
    const int top = m_boxes.pictureTop();
    // On disk first: a box that could not be written is not drawn either.
    appendAnnotation(m_browser.currentFile(),
        {label, {area.x(), area.y() - top, area.x() + area.width(), area.y() + area.height() - top}});
    m_boxes.addAnnotation(label, area, 0);
    m_marker->raise();
    m_status.setStatus(QStringLiteral("New Annotation added"));
}

void SelectionMarker::moved(QWidget *shape, const QMouseEvent &event)
{
    const QPoint position = event.position().toPoint();
    if (event.modifiers() & Qt::ShiftModifier) {
        const QSize resized = annotationMode() ? freelyResized(shape->size(), position - m_pressPosition)
                                               : steppedResized(shape->size(), position.x() > m_pressPosition.x());
        m_pressPosition = position;
        if (resized.width() > 0 && resized.height() > 0) {
            shape->resize(resized);
            m_status.setStatus(QStringLiteral("Resizing (%1,%2)").arg(resized.width()).arg(resized.height()));
        }
        return;
    }
    if (event.buttons() & Qt::LeftButton) {
        const QPoint centre = shape->mapToParent(position);
        shape->move(centre.x() - shape->width() / 2, centre.y() - shape->height() / 2);
    }
}

} // namespace rastrel
