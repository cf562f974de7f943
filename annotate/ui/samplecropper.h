#pragma once

#include "base/imagerect.h"

#include <QObject>

class QAction;

namespace rastrel {

class CascadeStore;
class CropDetections;
class Messages;
class PictureCanvas;
class SelectionMarker;

// Saves regions of the shown picture as positive or negative sample crops of the cascade
// selected in the list, and counts them in its numPos and numNeg properties. Crops are taken in
// the two crop modes only: a click on a detection while boxes are being annotated writes nothing.
class SampleCropper : public QObject
{
    Q_OBJECT

public:
    SampleCropper(CascadeStore &store, PictureCanvas &canvas, CropDetections &detections, SelectionMarker &marker,
        Messages &messages, QObject *parent = nullptr);

    // "tbAdd" and "tbDel": the crop modes, checked while crops are positive or negative.
    QAction *positiveModeAction() const { return m_positiveMode; }
    QAction *negativeModeAction() const { return m_negativeMode; }
    // "tbSaveCrop": saves the region under the marker; enabled once a crop mode is chosen.
    QAction *markerCropAction() const { return m_markerCrop; }
    bool cropMode() const;
    // Annotation mode was entered: both crop modes off, no marker crop.
    void leaveCropModes();

    // Saves the region (image pixels) as prefix + index + ".jpg" in the kind's folder of the
    // selected cascade and counts it. An empty region writes nothing and says so in the status
    // line. Returns whether a file was written; throws Error with the user's message.
    bool saveCrop(const ImageRect &region, int index);
    // Saves the region under the selection marker, named with a time stamp that stays the
    // prefix until the next image is shown, and the detection under the pointer.
    void saveMarkerCrop();
    // In a crop mode, saves the detection at index once; a failure is shown and leaves it unsaved.
    void captureDetection(int index);

signals:
    void status(const QString &text);

private:
    void chooseCropMode(QAction *chosen);

    CascadeStore &m_store;
    PictureCanvas &m_canvas;
    CropDetections &m_detections;
    SelectionMarker &m_marker;
    Messages &m_messages;
    QAction *m_positiveMode;
    QAction *m_negativeMode;
    QAction *m_markerCrop;
};

} // namespace rastrel
