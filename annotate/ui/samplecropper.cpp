/*
 * Writes regions of the shown picture as JPEG samples of the current cascade, positive or negative
 * according to which of two mode actions is checked. chooseCropMode keeps one mode on, enables the
 * marker crop and takes the marker out of annotation mode, and leaveCropModes turns these off
 * again. captureDetection and saveMarkerCrop both end in saveCrop. saveCrop checks the region
 * against the canvas picture, bumps the cascade's counter property, writes the file and reports
 * through the status signal.
 */
#include "annotate/ui/samplecropper.h"

#include "annotate/samplecrop.h"
#include "annotate/ui/cropdetections.h"
#include "annotate/ui/selectionmarker.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
#include "picture/ui/picturecanvas.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>

namespace rastrel {

SampleCropper::SampleCropper(CascadeStore &store, PictureCanvas &canvas, CropDetections &detections,
    SelectionMarker &marker, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_canvas(canvas)
    , m_detections(detections)
    , m_marker(marker)
    , m_messages(messages)
{
    m_positiveMode = makeToolAction(this, QStringLiteral("tbAdd"),
        QStringLiteral("Add Positive Cropped Image on Right Mouse click"), {QKeySequence(Qt::Key_P)}, true);
    m_negativeMode = makeToolAction(this, QStringLiteral("tbDel"),
        QStringLiteral("Add negitive Cropped Image on Right Mouse Click"), {QKeySequence(Qt::Key_N)}, true);
    m_markerCrop = makeToolAction(this, QStringLiteral("tbSaveCrop"),
        QStringLiteral("Mark Positive/negative in the NewMarker place"), {QKeySequence(Qt::Key_C)});
    m_markerCrop->setEnabled(false);
    // Each lambda captures its own action. A click on the mode already on leaves it on, because
    // chooseCropMode checks the chosen one last.
    for (QAction *mode : {m_positiveMode, m_negativeMode})
        connect(mode, &QAction::triggered, this, [this, mode] { chooseCropMode(mode); });
    // saveCrop can throw Error, so the save runs inside guarded with m_messages instead of
    // throwing out of the slot.
    connect(m_markerCrop, &QAction::triggered, this, [this] { guarded(m_messages, [this] { saveMarkerCrop(); }); });
}

bool SampleCropper::cropMode() const
{
    return m_positiveMode->isChecked() || m_negativeMode->isChecked();
}

// Both modes are cleared before the chosen one is checked, so exactly one mode is on whichever was
// on before.
void SampleCropper::chooseCropMode(QAction *chosen)
{
    m_negativeMode->setChecked(false);
    m_positiveMode->setChecked(false);
    m_markerCrop->setEnabled(true);
    chosen->setChecked(true);
    m_marker.leaveAnnotationMode();
}

void SampleCropper::leaveCropModes()
{
    m_positiveMode->setChecked(false);
    m_negativeMode->setChecked(false);
    m_markerCrop->setEnabled(false);
}

bool SampleCropper::saveCrop(const ImageRect &region, int index)
{
    const QString fileName = cropFileName(m_detections.cropPrefix(), index);
    // The name is built first so every refusal names the file. A 0 x 40 region is refused with
    // that size in the status line, and nothing is counted.
    if (region.width() <= 0 || region.height() <= 0) {
        emit status(fileName + QStringLiteral("  not saved;  the region is %1 x %2 pixels")
                                   .arg(region.width())
                                   .arg(region.height()));
        return false;
    }
    // With no picture, or none of it under the region, the crop would be all black: a sample
    // that teaches the trainer nothing true.
    const QImage &picture = m_canvas.picture();
    if (picture.isNull()) {
        emit status(fileName + QStringLiteral("  not saved;  no picture is shown"));
        return false;
    }
    // Only a region wholly outside the picture is refused. On a 640 x 480 picture, a 50-wide
    // region at left -30 still overlaps and is saved.
    if (!QRect(region.left, region.top, region.width(), region.height()).intersects(picture.rect())) {
        emit status(fileName + QStringLiteral("  not saved;  the region lies outside the picture"));
        return false;
    }
    // Anything but the positive mode, even no mode at all, writes a negative sample.
    const SampleKind kind = m_positiveMode->isChecked() ? SampleKind::Positive : SampleKind::Negative;
    const int counter = sampleCounterProperty(kind);
    const QString counterText = m_store.focusOrAddProperty(counter);
    const QString folder = sampleFolder(CascadeFolder(m_store.cascadePath(m_store.currentCascadeName())), kind);
    // The stored counter text and the folder decide the start. If startingSampleCount gives 12,
    // the count reported and stored becomes 13.
    const int count = startingSampleCount(counterText, folder) + 1;
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    writeSampleJpeg(cutRegion(picture, region), folder + u'/' + fileName);
    // The counter is stored only after the write returns, so a throw from mkpath or the write
    // leaves it unchanged.
    m_store.setCascadeProperty(counter, QString::number(count));
    emit status(fileName + QStringLiteral("  saved;  ") + QFileInfo(folder).fileName() + QStringLiteral(" count: ")
        + QString::number(count));
    return true;
}

void SampleCropper::saveMarkerCrop()
{
    // The prefix is set before saveCrop reads it, so the name carries the time stamp. No detection
    // is marked saved.
    m_detections.setCropPrefix(timeStampPrefix(QDateTime::currentDateTime()));
    saveCrop(m_marker.markerRect(), m_detections.currentDetection());
}

void SampleCropper::captureDetection(int index)
{
    if (!cropMode())
        return;
    guarded(m_messages, [&] {
        if (saveCrop(m_detections.detectionRect(index), index))
            m_detections.markDetectionSaved(index);
    });
}

} // namespace rastrel
