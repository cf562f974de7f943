#include "detect/ui/detectionview.h"

#include "base/error.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "detect/cascadewalk.h"
#include "detect/picture.h"
#include "detect/ui/picturelayers.h"
#include "detect/ui/pictureview.h"

#include "detect/detectionjob.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPromise>
#include <QtConcurrent>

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
    , m_detector([this](const QString &cascadeFile, const DecodedImage &image) {
        return m_classifiers.detect(cascadeFile, image);
    })
{
    m_layers.shownPicture()->setMouseTracking(true);
    m_layers.shownPicture()->installEventFilter(this);
}

DetectionView::~DetectionView()
{
    // The workers use the classifier cache; they end before it goes.
    for (QFuture<void> &job : m_jobs)
        job.cancel();
    for (QFuture<void> &job : m_jobs)
        job.waitForFinished();
}

void DetectionView::showImage(const QString &fileName)
{
    for (QFuture<void> &job : m_jobs)
        job.cancel();
    m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });

    DetectionJob job;
    job.request = ++m_request;
    job.fileName = fileName;
    job.exeFolder = m_exeFolder;
    job.cascadeListColumns = m_store.cascadeList().columns();
    job.cascadeList = m_store.cascadeList().binaryForm();
    job.palette = m_layers.palette();

    m_shownFile = fileName;
    m_detecting = true;
    m_detections.clear();
    m_layers.setDefaultPrefix(QFileInfo(fileName).completeBaseName() + u'-');
    m_layers.setPictures(QImage(), QImage());
    emit status(QStringLiteral("Detecting objects in ") + QFileInfo(fileName).fileName() + QStringLiteral("..."));

    // The steps travel to the window's thread as queued calls on this object, in the order they
    // were made; calls still queued when it goes are dropped with it.
    const CascadeDetector detector = m_detector;
    m_jobs.append(QtConcurrent::run([this, job, detector](QPromise<void> &promise) {
        runDetectionJob(
            job, detector, [&promise] { return promise.isCanceled(); },
            [this](DetectionStep &&step) {
                QMetaObject::invokeMethod(
                    this, [this, step = std::move(step)] { takeStep(step); }, Qt::QueuedConnection);
            });
    }));
}

void DetectionView::takeStep(const DetectionStep &step)
{
    if (step.request != m_request)
        return;
    for (const QString &line : step.logLines)
        emit logLine(line);
    switch (step.kind) {
    case DetectionStep::Kind::Decoded:
        m_layers.setPictures(step.untouched, step.drawn);
        break;
    case DetectionStep::Kind::Cascade:
        for (const ImageRect &box : step.boxes)
            m_detections.add(box, 0);
        m_layers.setPictures(step.untouched, step.drawn);
        break;
    case DetectionStep::Kind::Done:
        m_detecting = false;
        emit status(QStringLiteral("%1: %2 detections").arg(QFileInfo(m_shownFile).fileName()).arg(m_detections.size()));
        emit detectionFinished(m_shownFile);
        break;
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
