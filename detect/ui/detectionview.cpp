/*
 * Runs detection for the image shown on a picture canvas and paints the detections over it.
 * showImage copies what a worker needs into a DetectionJob with a new request number and starts it
 * on the Qt thread pool. The worker's steps come back as queued calls to takeStep, which ignores
 * steps of older requests and fills the detection list. As the canvas's overlay and pointer
 * handler, the view draws the boxes and the highlight and reports the pointer and presses on
 * detections.
 */
#include "detect/ui/detectionview.h"

#include "base/error.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"
#include "detect/detectionjob.h"
#include "detect/picture.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>
#include <QPromise>
#include <QtConcurrent>

#include <cmath>

namespace rastrel {

namespace {

// Outline widths in view pixels, so boxes stay readable at every zoom.
constexpr int kBoxWidth = 2;
constexpr int kHighlightWidth = 5;

QColor toColour(quint32 color)
{
    // In 0x00BBGGRR, the low byte is red and the third byte blue.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

bool meets(const ImageRect &box, const ImageRect &area)
{
    // Touching edges count as meeting, so a box right at the visible area's border is still
    // painted.
    return box.left <= area.right && area.left <= box.right && box.top <= area.bottom && area.top <= box.bottom;
}

} // namespace

DetectionView::DetectionView(PictureCanvas &canvas, CascadeStore &store, const QString &exeFolder, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_store(store)
    , m_exeFolder(exeFolder)
    , m_detector([this](const QString &cascadeFile, const DecodedImage &image) {
        // Called on worker threads, where one classifier cache serves several detections at once.
        return m_classifiers.detect(cascadeFile, image);
    })
{
    m_showAction = makeToolAction(this, QStringLiteral("tbShow"),
        QStringLiteral("Show/Hide all cascades detections, and annotations"), {QKeySequence(Qt::Key_H)});
    connect(m_showAction, &QAction::triggered, this, [this] {
        m_detectionsShown = !m_detectionsShown;
        // Hiding drops the highlight, and showing again starts without one until the pointer
        // moves.
        setCurrent(-1);
        m_canvas.update();
        emit detectionsShownChanged(m_detectionsShown);
    });
    m_canvas.addOverlay(this);
    m_canvas.addPointerHandler(this);
}

DetectionView::~DetectionView()
{
    // The workers use the classifier cache; they end before it goes.
    for (QFuture<void> &job : m_jobs)
        job.cancel();
    // Waiting only after every job was cancelled lets them all stop at once rather than one after
    // another.
    for (QFuture<void> &job : m_jobs)
        job.waitForFinished();
}

void DetectionView::showImage(const QString &fileName)
{
    for (QFuture<void> &job : m_jobs)
        job.cancel();
    // Only finished jobs are forgotten; cancelled jobs still running stay listed, so the
    // destructor waits for them too.
    m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });

    DetectionJob job;
    // The new number makes takeStep ignore every step still queued from an earlier showing.
    job.request = ++m_request;
    job.fileName = fileName;
    job.exeFolder = m_exeFolder;
    job.cascadeListColumns = m_store.cascadeList().columns();
    // The list travels in its binary form, so the worker never reads the store while the window
    // changes it.
    job.cascadeList = m_store.cascadeList().binaryForm();
    job.palette = m_canvas.palette();

    m_shownFile = fileName;
    m_detecting = true;
    m_detections.clear();
    m_boxColors.clear();
    m_defaultPrefix = QFileInfo(fileName).completeBaseName() + u'-';
    // The canvas stays blank until the Decoded step brings the picture.
    m_canvas.setPicture(QImage());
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
        m_canvas.setPicture(step.untouched);
        break;
    case DetectionStep::Kind::Cascade:
        for (const ImageRect &box : step.boxes) {
            // Stored as type 0, so the highlight takes the list's type 0 colour. m_boxColors keeps
            // the cascade's colour for the outline, one entry per detection at the same index.
            m_detections.add(box, 0);
            m_boxColors.push_back(toColour(step.color));
        }
        m_canvas.update();
        break;
    case DetectionStep::Kind::Done:
        m_detecting = false;
        emit status(QStringLiteral("%1: %2 detections").arg(QFileInfo(m_shownFile).fileName()).arg(m_detections.size()));
        emit detectionFinished(m_shownFile);
        break;
    }
}

void DetectionView::paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const
{
    if (!detectionsShown())
        return;
    QPen pen(Qt::black, kBoxWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Drawn straight into the pixels, which keeps many boxes cheap.
    pen.setCosmetic(true);
    // An invalid colour differs from every box colour, so the first box painted sets the pen.
    QColor penColour; // none yet
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_detections.size(); ++i) {
        const ImageRect &box = m_detections.at(i).rect;
        if (!meets(box, visibleArea))
            continue;
        const QColor &colour = m_boxColors[size_t(i)];
        // The pen is changed only when the colour does, since consecutive boxes of one cascade
        // share a colour.
        if (colour != penColour) {
            penColour = colour;
            pen.setColor(colour);
            painter.setPen(pen);
        }
        painter.drawRect(transform.toView(box));
    }
    const int current = m_detections.current();
    // The highlight is drawn last, over the other boxes, in the colour of the detection's type.
    if (current >= 0) {
        painter.setPen(QPen(toColour(m_detections.at(current).color), kHighlightWidth, Qt::SolidLine, Qt::SquareCap,
            Qt::MiterJoin));
        painter.drawRect(transform.toView(m_detections.at(current).rect));
    }
}

bool DetectionView::pointerMoved(const CanvasPointer &pointer)
{
    // Uses floor rather than truncation, so -0.5 becomes -1 and a point just left of the image is
    // not taken as column 0.
    const int x = int(std::floor(pointer.image.x()));
    const int y = int(std::floor(pointer.image.y()));
    setCurrent(detectionsShown() ? m_detections.indexAt(x, y) : -1);
    const int current = m_detections.current();
    const bool saved = current >= 0 && m_detections.at(current).isSaved;
    // -1 stands for no detection in both the index and the type.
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
    // Moving within the same box causes no repaint.
    if (index == previous)
        return;
    m_detections.setCurrent(index);
    // Repaints both the old and the new highlight, widened by the highlight width so the thick
    // outline is covered.
    for (int changed : {previous, index})
        if (changed >= 0)
            m_canvas.updateImageArea(m_detections.at(changed).rect, kHighlightWidth);
}

bool DetectionView::pointerPressed(const CanvasPointer &pointer)
{
    const int x = int(std::floor(pointer.image.x()));
    const int y = int(std::floor(pointer.image.y()));
    setCurrent(detectionsShown() ? m_detections.indexAt(x, y) : -1);
    emit picturePressed();
    const int index = m_detections.current();
    // A press on a saved detection, or on none, emits only picturePressed.
    if (index >= 0 && !m_detections.at(index).isSaved)
        emit detectionPressed(index);
    return true;
}

} // namespace rastrel
