#include "detect/ui/detectionview.h"

#include "base/error.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "detect/cascadewalk.h"
#include "detect/picture.h"
#include "detect/ui/picturelayers.h"
#include "detect/ui/pictureview.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QScopeGuard>

namespace rastrel {

namespace {

constexpr int kHighlightWidth = 8;
// One pixel more than the highlight reaches, so erasing leaves nothing of it.
constexpr int kEraseMargin = 9;

QRect toQRect(const ImageRect &r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

QColor toColour(quint32 color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace

DetectionView::DetectionView(PictureLayers &layers, CascadeStore &store, const QString &exeFolder, QObject *parent)
    : QObject(parent)
    , m_layers(layers)
    , m_store(store)
    , m_exeFolder(exeFolder)
{
    m_layers.shownPicture()->setMouseTracking(true);
    m_layers.shownPicture()->installEventFilter(this);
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
    DecodedImage image = DecodedImage::fromFile(fileName);
    m_layers.setDefaultPrefix(QFileInfo(fileName).completeBaseName() + u'-');
    m_layers.setPictures(image.untouchedPicture(), image.drawnPicture());
    if (!image.refusal().isEmpty())
        emit logLine(image.refusal());
    if (image.isNull())
        return;

    QWidget *marker = m_layers.marker();
    const QRect markerBounds = marker->geometry();
    marker->hide();
    const auto restoreMarker = qScopeGuard([&] {
        marker->setGeometry(markerBounds);
        marker->show();
    });
    const QPalette palette = m_layers.palette();
    try {
        detectWithCascades(m_store.cascadeList(), m_exeFolder, {}, m_classifiers, image,
            [this](const QString &line) { emit logLine(line); },
            [&](const CascadeDetections &found) {
                for (const ImageRect &box : found.boxes)
                    m_detections.add(box, 0);
                image.drawBoxes(found.boxes, resolveColor(found.color, palette));
                m_layers.setPictures(image.untouchedPicture(), image.drawnPicture());
            });
    } catch (const std::exception &error) {
        emit logLine(QStringLiteral("Error: ") + errorText(error));
    }
}

bool DetectionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_layers.shownPicture()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            pointerMoved(at.x(), at.y());
        } else if (event->type() == QEvent::MouseButtonPress) {
            pointerPressed();
        }
    }
    return QObject::eventFilter(watched, event);
}

void DetectionView::pointerMoved(int x, int y)
{
    const int under = m_detections.indexAt(x, y);
    if (under != m_detections.current()) {
        eraseHighlight(m_detections.current());
        drawHighlight(under);
        m_detections.setCurrent(under);
    }
    if (m_busy)
        return;
    const int current = m_detections.current();
    const bool saved = current >= 0 && m_detections.at(current).isSaved;
    emit status(QStringLiteral("X: %1 Y: %2 Rect #%3 type: %4 isSaved: %5")
                    .arg(x)
                    .arg(y)
                    .arg(current)
                    .arg(current >= 0 ? m_detections.at(current).detectType : -1)
                    .arg(saved ? QStringLiteral("Saved") : QStringLiteral("Not Saved")));
}

void DetectionView::pointerPressed()
{
    emit picturePressed();
    const int index = m_detections.current();
    if (index < 0 || m_detections.at(index).isSaved)
        return;
    emit detectionPressed(index);
}

void DetectionView::drawHighlight(int index)
{
    if (index < 0)
        return;
    const DetectionRect &detection = m_detections.at(index);
    m_layers.shownPicture()->drawFrame(toQRect(detection.r), toColour(detection.c), kHighlightWidth);
}

void DetectionView::eraseHighlight(int index)
{
    if (index < 0)
        return;
    const QRect area = toQRect(m_detections.at(index).r).adjusted(-kEraseMargin, -kEraseMargin, kEraseMargin, kEraseMargin);
    m_layers.shownPicture()->copyArea(*m_layers.cleanCopy(), area);
}

} // namespace rastrel
