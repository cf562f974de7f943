#pragma once

#include "detect/classifiercache.h"
#include "detect/detectionlist.h"
#include "picture/ui/picturecanvas.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <vector>

class QAction;

namespace rastrel {

class CascadeStore;

// Runs the enabled cascades on every image as it is shown, draws their detections over the
// picture and makes them interactive: the one under the pointer is highlighted and reported, a
// button press over one that is not saved yet asks for its capture.
class DetectionView : public QObject, public CanvasOverlay, public CanvasPointerHandler
{
    Q_OBJECT

public:
    DetectionView(PictureCanvas &canvas, CascadeStore &store, const QString &exeFolder, QObject *parent = nullptr);

    // Decodes the image, shows it and runs the cascades. An image asked for while a run lets
    // events through is shown once that run has ended.
    void showImage(const QString &fileName);

    const DetectionList &detections() const { return m_detections; }
    void markSaved(int index) { m_detections.markSaved(index); }
    const ClassifierCache &classifiers() const { return m_classifiers; }
    // While busy (a training run reports its progress), moving the pointer leaves the status line alone.
    void setBusy(bool busy) { m_busy = busy; }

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
    void status(const QString &text);
    // Any button went down on the picture; detectionPressed follows when it was on an unsaved
    // detection.
    void picturePressed();
    void detectionPressed(int index);
    void detectionsShownChanged(bool shown);

private:
    void runDetection(const QString &fileName);
    void setCurrent(int index);

    PictureCanvas &m_canvas;
    CascadeStore &m_store;
    const QString m_exeFolder;
    ClassifierCache m_classifiers;
    DetectionList m_detections;
    // The outline colour of each detection, its cascade's colour.
    std::vector<QColor> m_boxColors;
    QAction *m_showAction;
    QString m_defaultPrefix;
    bool m_detectionsShown = true;
    bool m_busy = false;
    bool m_running = false;
    QString m_pendingFile;
};

} // namespace rastrel
