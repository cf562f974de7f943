#pragma once

#include "detect/cascadewalk.h"
#include "detect/classifiercache.h"
#include "detect/detectionlist.h"
#include "picture/ui/picturecanvas.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QString>

#include <vector>

class QAction;

namespace rastrel {

class CascadeStore;
struct DetectionStep;

// Runs the enabled cascades on every image as it is shown, draws their detections over the
// picture and makes them interactive: the one under the pointer is highlighted and reported, a
// button press over one that is not saved yet asks for its capture. Decoding and detection run on
// a worker thread; each showing carries a request number, and the steps of a showing that a newer
// one replaced are dropped, so the picture and the detections always belong to the image shown last.
class DetectionView : public QObject, public CanvasOverlay, public CanvasPointerHandler
{
    Q_OBJECT

public:
    DetectionView(PictureCanvas &canvas, CascadeStore &store, const QString &exeFolder, QObject *parent = nullptr);
    ~DetectionView() override;

    // Shows the image: the picture is emptied at once, and the decoded image and each cascade's
    // detections follow as the worker hands them over.
    void showImage(const QString &fileName);
    // The image shown last, and whether its detection is still going on.
    QString shownFile() const { return m_shownFile; }
    bool isDetecting() const { return m_detecting; }

    const DetectionList &detections() const { return m_detections; }
    void markSaved(int index) { m_detections.markSaved(index); }
    const ClassifierCache &classifiers() const { return m_classifiers; }
    // Runs each cascade file instead of the classifier cache; called on the worker thread.
    void setCascadeDetector(CascadeDetector detector) { m_detector = std::move(detector); }

    // The prefix of crop file names: the image's name without extension and "-" once an image
    // is shown; a marker crop replaces it with a time stamp.
    QString defaultPrefix() const { return m_defaultPrefix; }
    void setDefaultPrefix(const QString &prefix) { m_defaultPrefix = prefix; }

    // "tbShow": hides the detection boxes, or shows them again. A plain button, as the settings
    // know it: the boxes are shown at every start.
    QAction *showDetectionsAction() const { return m_showAction; }
    bool detectionsShown() const { return m_detectionsShown; }

    void paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const override;
    bool pointerPressed(const CanvasPointer &pointer) override;
    bool pointerMoved(const CanvasPointer &pointer) override;

signals:
    void logLine(const QString &line);
    // A pointer readout or a note on the detection going on.
    void status(const QString &text);
    // Any button went down on the picture; detectionPressed follows when it was on an unsaved
    // detection.
    void picturePressed();
    void detectionPressed(int index);
    // The showing of the file has ended: every cascade ran, or the file could not be decoded.
    void detectionFinished(const QString &fileName);
    void detectionsShownChanged(bool shown);

private:
    void takeStep(const DetectionStep &step);
    void setCurrent(int index);

    PictureCanvas &m_canvas;
    CascadeStore &m_store;
    const QString m_exeFolder;
    ClassifierCache m_classifiers;
    CascadeDetector m_detector;
    DetectionList m_detections;
    // The outline colour of each detection, its cascade's colour.
    std::vector<QColor> m_boxColors;
    QAction *m_showAction;
    QString m_defaultPrefix;
    bool m_detectionsShown = true;
    QString m_shownFile;
    quint64 m_request = 0;
    bool m_detecting = false;
    // The showings still running on workers; a replaced one is told to stop where it can.
    QList<QFuture<void>> m_jobs;
};

} // namespace rastrel
