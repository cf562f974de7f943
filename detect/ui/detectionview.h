#pragma once

#include "detect/classifiercache.h"
#include "detect/detectionlist.h"

#include <QObject>
#include <QString>

namespace rastrel {

class CascadeStore;
class PictureLayers;

// Runs the enabled cascades on every image as it is shown and makes their detections
// interactive: the one under the pointer is highlighted and reported, a button press over one
// that is not saved yet asks for its capture.
class DetectionView : public QObject
{
    Q_OBJECT

public:
    DetectionView(PictureLayers &layers, CascadeStore &store, const QString &exeFolder, QObject *parent = nullptr);

    // Decodes the image, fills the picture layers and runs the cascades. An image asked for while
    // a run lets events through is shown once that run has ended.
    void showImage(const QString &fileName);

    const DetectionList &detections() const { return m_detections; }
    void markSaved(int index) { m_detections.markSaved(index); }
    const ClassifierCache &classifiers() const { return m_classifiers; }
    // While busy (a training run reports its progress), moving the pointer leaves the status line alone.
    void setBusy(bool busy) { m_busy = busy; }

signals:
    void logLine(const QString &line);
    void status(const QString &text);
    // A button was pressed over the detection at index, which is not saved yet.
    // Any button went down on the picture; detectionPressed follows when it was on an unsaved
    // detection.
    void picturePressed();
    void detectionPressed(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runDetection(const QString &fileName);
    void pointerMoved(int x, int y);
    void pointerPressed();
    void drawHighlight(int index);
    void eraseHighlight(int index);

    PictureLayers &m_layers;
    CascadeStore &m_store;
    const QString m_exeFolder;
    ClassifierCache m_classifiers;
    DetectionList m_detections;
    bool m_busy = false;
    bool m_running = false;
    QString m_pendingFile;
};

} // namespace rastrel
