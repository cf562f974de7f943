#include "annotate/ui/annotationboxes.h"

#include "annotate/boxfiles.h"
#include "annotate/ui/annotationpanel.h"
#include "base/ui/statusline.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "detect/detectionresults.h"
#include "detect/ui/picturelayers.h"
#include "detect/ui/pictureview.h"

#include <QAbstractButton>

namespace rastrel {

namespace {

constexpr int kOutlineWidth = 3;

} // namespace

AnnotationBox::AnnotationBox(const QString &label, int tag, QWidget *parent)
    : RectangleShape(parent)
    , m_label(label)
    , m_tag(tag)
{
}

AnnotationBoxes::AnnotationBoxes(PictureLayers &pictures, AnnotationPanel &panel, ImageBrowser &browser,
    CascadeStore &cascades, StatusLine &status, QAbstractButton *removeButton, QObject *parent)
    : QObject(parent)
    , m_pictures(pictures)
    , m_panel(panel)
    , m_browser(browser)
    , m_cascades(cascades)
    , m_status(status)
    , m_removeButton(removeButton)
{
}

void AnnotationBoxes::setSelectedAnnotation(AnnotationBox *box)
{
    if (m_selected)
        m_selected->setBrushStyle(Qt::NoBrush);
    m_selected = box;
    m_removeButton->setEnabled(box != nullptr);
    if (box) {
        m_panel.setLabelText(box->label());
        box->setBrushStyle(Qt::CrossPattern);
    }
}

AnnotationBox *AnnotationBoxes::addAnnotation(const QString &label, const QRect &geometry, int tag)
{
    // The newest child of the image area lies above the pictures and the older boxes.
    auto *box = new AnnotationBox(label, tag, m_pictures.imageArea());
    box->setPen(toQColor(m_cascades.colorOf(label), box->palette()), Qt::SolidLine, kOutlineWidth);
    box->setGeometry(geometry);
    if (m_pointerHandler)
        box->installEventFilter(m_pointerHandler);
    box->show();
    m_boxes.append(box);
    setSelectedAnnotation(box);
    return box;
}

void AnnotationBoxes::clearAnnotations()
{
    m_selected = nullptr;
    m_removeButton->setEnabled(false);
    qDeleteAll(m_boxes);
    m_boxes.clear();
}

void AnnotationBoxes::refreshAnnotations()
{
    clearAnnotations();
    if (m_designView)
        loadBoxAnnotations();
    else
        loadDetectionAnnotations();
}

void AnnotationBoxes::loadBoxAnnotations()
{
    const int top = pictureTop();
    readAnnotations(m_browser.currentFile(), [&](const Annotation &annotation) {
        const BoxEdges &edges = annotation.edges;
        addAnnotation(annotation.label, QRect(edges.x1, edges.y1 + top, edges.x2 - edges.x1, edges.y2 - edges.y1), 0);
    });
    setSelectedAnnotation(nullptr);
}

void AnnotationBoxes::loadDetectionAnnotations()
{
    const int top = pictureTop();
    readResults(m_browser.currentFile(), [&](const ResultLine &line) {
        addAnnotation(line.label, QRect(line.x1, line.y1 + top, line.x2 - line.x1, line.y2 - line.y1), line.scorePercent);
    });
    setSelectedAnnotation(nullptr);
    applyThreshold(m_threshold);
}

void AnnotationBoxes::recolorAnnotations()
{
    for (AnnotationBox *box : std::as_const(m_boxes))
        box->setPen(toQColor(m_cascades.colorOf(box->label()), box->palette()), Qt::SolidLine, kOutlineWidth);
}

void AnnotationBoxes::labelSelected(const QString &name)
{
    if (!m_selected)
        return;
    m_selected->setLabel(name);
    m_selected->setPen(toQColor(m_cascades.colorOf(QString()), m_selected->palette()), Qt::SolidLine, kOutlineWidth);
}

void AnnotationBoxes::applyThreshold(int threshold)
{
    m_threshold = threshold;
    for (AnnotationBox *box : std::as_const(m_boxes))
        box->setVisible(box->tag() > threshold);
}

void AnnotationBoxes::removeSelected()
{
    AnnotationBox *removed = m_selected;
    if (!removed || !m_boxes.removeOne(removed))
        return;
    m_selected = nullptr;
    m_removeButton->setEnabled(false);
    delete removed;
}

void AnnotationBoxes::saveAnnotations()
{
    const int top = pictureTop();
    QList<Annotation> annotations;
    annotations.reserve(m_boxes.size());
    for (const AnnotationBox *box : std::as_const(m_boxes)) {
        const QRect area = box->geometry();
        annotations.append({box->label(), {area.x(), area.y() - top, area.x() + area.width(), area.y() + area.height() - top}});
    }
    rastrel::saveAnnotations(m_browser.currentFile(), annotations);
    m_status.setStatus(QStringLiteral("Virtual Annotations file was resaved. Total #%1 annotations.").arg(m_boxes.size()));
}

int AnnotationBoxes::pictureTop() const
{
    return m_pictures.shownPicture()->y();
}

} // namespace rastrel
