#pragma once

#include "base/imagerect.h"

#include <QObject>

class QAbstractButton;
class QWidget;

namespace rastrel {

class CascadeStore;
class DetectionView;
class Messages;
class PictureLayers;

// Saves regions of the untouched picture as positive or negative sample crops of the cascade
// selected in the list, and counts them in its numPos and numNeg properties.
class SampleCropper : public QObject
{
    Q_OBJECT

public:
    // The tool buttons and the panel the crop modes switch.
    struct Controls
    {
        QAbstractButton *positiveMode; // pressed: crops are positive, else negative
        QAbstractButton *negativeMode;
        QAbstractButton *markerCrop;
        QAbstractButton *annotationMode;
        QWidget *annotationPanel;
    };

    SampleCropper(const Controls &controls, CascadeStore &store, PictureLayers &layers, DetectionView &detections,
        Messages &messages, QObject *parent = nullptr);

    // Saves the region (image pixels) as prefix + index + ".jpg" in the kind's folder of the
    // selected cascade and counts it. An empty region writes nothing and says so in the status
    // line. Returns whether a file was written; throws Error with the user's message.
    bool saveCrop(const ImageRect &region, int index);
    // Saves the region under the selection marker, named with a time stamp that stays the
    // prefix until the next image is shown, and the detection under the pointer.
    void saveMarkerCrop();
    // Saves the detection at index once; a failure is shown and leaves it unsaved.
    void captureDetection(int index);

signals:
    void status(const QString &text);

private:
    void chooseCropMode(QAbstractButton *clicked);

    Controls m_controls;
    CascadeStore &m_store;
    PictureLayers &m_layers;
    DetectionView &m_detections;
    Messages &m_messages;
};

} // namespace rastrel
