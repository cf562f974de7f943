#include "annotate/ui/samplecropper.h"

#include "annotate/samplecrop.h"
#include "base/error.h"
#include "base/messages.h"
#include "catalogue/cascadestore.h"
#include "detect/ui/detectionview.h"
#include "detect/ui/picturelayers.h"
#include "detect/ui/pictureview.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>

namespace rastrel {

SampleCropper::SampleCropper(const Controls &controls, CascadeStore &store, PictureLayers &layers,
    DetectionView &detections, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_store(store)
    , m_layers(layers)
    , m_detections(detections)
    , m_messages(messages)
{
    for (QAbstractButton *mode : {m_controls.positiveMode, m_controls.negativeMode})
        connect(mode, &QAbstractButton::clicked, this, [this, mode] { chooseCropMode(mode); });
    connect(m_controls.markerCrop, &QAbstractButton::clicked, this,
        [this] { guarded(m_messages, [this] { saveMarkerCrop(); }); });
}

void SampleCropper::chooseCropMode(QAbstractButton *clicked)
{
    m_controls.negativeMode->setChecked(false);
    m_controls.positiveMode->setChecked(false);
    m_controls.markerCrop->setEnabled(true);
    clicked->setChecked(true);
    m_controls.annotationMode->setChecked(false);
    m_controls.annotationPanel->hide();
}

bool SampleCropper::saveCrop(const ImageRect &region, int index)
{
    const QString fileName = cropFileName(m_layers.defaultPrefix(), index);
    if (region.width() <= 0 || region.height() <= 0) {
        emit status(fileName + QStringLiteral("  not saved;  the region is %1 x %2 pixels")
                                   .arg(region.width())
                                   .arg(region.height()));
        return false;
    }
    const SampleKind kind = m_controls.positiveMode->isChecked() ? SampleKind::Positive : SampleKind::Negative;
    const int counter = sampleCounterProperty(kind);
    const QString counterText = m_store.cascadeProperty(counter);
    const QString folder = sampleFolder(CascadeFolder(m_store.cascadePath(m_store.currentCascadeName())), kind);
    const int count = startingSampleCount(counterText, folder) + 1;
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    writeSampleJpeg(cutRegion(m_layers.untouchedPicture()->picture(), region), folder + u'/' + fileName);
    m_store.setCascadeProperty(counter, QString::number(count));
    emit status(fileName + QStringLiteral("  saved;  ") + QFileInfo(folder).fileName() + QStringLiteral(" count: ")
        + QString::number(count));
    return true;
}

void SampleCropper::saveMarkerCrop()
{
    m_layers.setDefaultPrefix(timeStampPrefix(QDateTime::currentDateTime()));
    const QRect marker = m_layers.marker()->geometry();
    const QPoint image = m_layers.shownPicture()->pos();
    const int left = marker.left() - image.x();
    const int top = marker.top() - image.y();
    saveCrop({left, top, left + marker.width(), top + marker.height()}, m_detections.detections().current());
}

void SampleCropper::captureDetection(int index)
{
    guarded(m_messages, [&] {
        if (saveCrop(m_detections.detections().at(index).r, index))
            m_detections.markSaved(index);
    });
}

} // namespace rastrel
