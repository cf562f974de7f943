#include "detect/ui/detectionview.h"

#include "base/error.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "detect/cascadewalk.h"
#include "detect/picture.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

namespace rastrel {

namespace {

// Outline widths in view pixels, so boxes stay readable at every zoom.
constexpr int kBoxWidth = 2;
constexpr int kHighlightWidth = 5;

QColor toColour(quint32 color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

bool meets(const ImageRect &box, const ImageRect &area)
{
    return box.left <= area.right && area.left <= box.right && box.top <= area.bottom && area.top <= box.bottom;
}

} // namespace

DetectionView::DetectionView(PictureCanvas &canvas, CascadeStore &store, const QString &exeFolder, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_store(store)
    , m_exeFolder(exeFolder)
{
    m_showAction = makeToolAction(this, QStringLiteral("tbShow"),
        QStringLiteral("Show/Hide all cascades detections, and annotations"), {QKeySequence(Qt::Key_H)});
    connect(m_showAction, &QAction::triggered, this, [this] {
        m_detectionsShown = !m_detectionsShown;
        setCurrent(-1);
        m_canvas.update();
        emit detectionsShownChanged(m_detectionsShown);
    });
    m_canvas.addOverlay(this);
    m_canvas.addPointerHandler(this);
}

void DetectionView::showImage(const QString &fileName)
{
    if (m_running) {
        m_pendingFile = fileName;
        return;
    }
    m_running = true;
    const auto finished = qScopeGuard([this] { m_running = false; });
    QString next = fileName;
    while (!next.isEmpty()) {
        m_pendingFile.clear();
        runDetection(next);
        next = m_pendingFile;
    }
}

void DetectionView::runDetection(const QString &fileName)
{
    m_detections.clear();
    m_boxColors.clear();
    DecodedImage image = DecodedImage::fromFile(fileName);
    m_defaultPrefix = QFileInfo(fileName).completeBaseName() + u'-';
    m_canvas.setPicture(image.untouchedPicture());
    if (!image.refusal().isEmpty())
        emit logLine(image.refusal());
    if (image.isNull())
        return;

    const QPalette palette = m_canvas.palette();
    try {
        detectWithCascades(m_store.cascadeList(), m_exeFolder, {}, m_classifiers, image,
            [this](const QString &line) { emit logLine(line); },
            [&](const CascadeDetections &found) {
                const QColor colour = toColour(resolveColor(found.color, palette));
                for (const ImageRect &box : found.boxes) {
                    m_detections.add(box, 0);
                    m_boxColors.push_back(colour);
                }
                m_canvas.update();
            });
    } catch (const std::exception &error) {
        emit logLine(QStringLiteral("Error: ") + errorText(error));
    }
}

void DetectionView::paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const
{
    if (!detectionsShown())
        return;
    QPen pen(Qt::black, kBoxWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Drawn straight into the pixels, which keeps many boxes cheap.
    pen.setCosmetic(true);
    QColor penColour; // none yet
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_detections.size(); ++i) {
        const ImageRect &box = m_detections.at(i).r;
        if (!meets(box, visibleArea))
            continue;
        const QColor &colour = m_boxColors[size_t(i)];
        if (colour != penColour) {
            penColour = colour;
            pen.setColor(colour);
            painter.setPen(pen);
        }
        painter.drawRect(transform.toView(box));
    }
    const int current = m_detections.current();
    if (current >= 0) {
        painter.setPen(QPen(toColour(m_detections.at(current).c), kHighlightWidth, Qt::SolidLine, Qt::SquareCap,
            Qt::MiterJoin));
        painter.drawRect(transform.toView(m_detections.at(current).r));
    }
}

bool DetectionView::pointerMoved(const CanvasPointer &pointer)
{
    const int x = int(std::floor(pointer.image.x()));
    const int y = int(std::floor(pointer.image.y()));
    setCurrent(detectionsShown() ? m_detections.indexAt(x, y) : -1);
    if (m_busy)
        return true;
    const int current = m_detections.current();
    const bool saved = current >= 0 && m_detections.at(current).isSaved;
    emit status(QStringLiteral("X: %1 Y: %2 Rect #%3 type: %4 isSaved: %5")
                    .arg(x)
                    .arg(y)
                    .arg(current)
                    .arg(current >= 0 ? m_detections.at(current).detectType : -1)
                    .arg(saved ? QStringLiteral("Saved") : QStringLiteral("Not Saved")));
    return true;
}

void DetectionView::setCurrent(int index)
{
    const int previous = m_detections.current();
    if (index == previous)
        return;
    m_detections.setCurrent(index);
    for (int changed : {previous, index})
        if (changed >= 0)
            m_canvas.updateImageArea(m_detections.at(changed).r, kHighlightWidth);
}

bool DetectionView::pointerPressed(const CanvasPointer &pointer)
{
    const int x = int(std::floor(pointer.image.x()));
    const int y = int(std::floor(pointer.image.y()));
    setCurrent(detectionsShown() ? m_detections.indexAt(x, y) : -1);
    emit picturePressed();
    const int index = m_detections.current();
    if (index >= 0 && !m_detections.at(index).isSaved)
        emit detectionPressed(index);
    return true;
}

} // namespace rastrel
