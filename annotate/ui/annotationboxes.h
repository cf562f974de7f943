#pragma once

#include "base/ui/rectangleshape.h"

#include <QList>
#include <QObject>

class QAbstractButton;

namespace rastrel {

class AnnotationPanel;
class CascadeStore;
class ImageBrowser;
class PictureLayers;
class StatusLine;

// A labelled box over the picture. tag is the score percentage of a results box, 0 otherwise.
class AnnotationBox : public RectangleShape
{
    Q_OBJECT

public:
    AnnotationBox(const QString &label, int tag, QWidget *parent);

    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    int tag() const { return m_tag; }

private:
    QString m_label;
    int m_tag;
};

// The labelled boxes of the shown image, drawn on the image area: from the image's box and
// label files in the design view, from its results file in the results view. Boxes are
// selected, removed and saved back to the files here; the marker moves and resizes them.
class AnnotationBoxes : public QObject
{
    Q_OBJECT

public:
    // removeButton is enabled exactly while a box is selected.
    AnnotationBoxes(PictureLayers &pictures, AnnotationPanel &panel, ImageBrowser &browser, CascadeStore &cascades,
        StatusLine &status, QAbstractButton *removeButton, QObject *parent = nullptr);

    const QList<AnnotationBox *> &boxes() const { return m_boxes; }
    AnnotationBox *selectedAnnotation() const { return m_selected; }
    // Selects the box, or none for nullptr: the label box shows its label, it is cross-hatched.
    void setSelectedAnnotation(AnnotationBox *box);

    // Creates a box with its geometry in the image area's coordinates and selects it.
    AnnotationBox *addAnnotation(const QString &label, const QRect &geometry, int tag);
    void clearAnnotations();
    // Replaces the boxes by those of the current image for the current view.
    void refreshAnnotations();
    void recolorAnnotations();
    // The selected box (if any) takes the name as its label and the current cascade's colour.
    void labelSelected(const QString &name);

    // The view the boxes come from; the caller refreshes afterwards.
    void setDesignView(bool designView) { m_designView = designView; }
    // Shows exactly the boxes whose tag exceeds the threshold.
    void applyThreshold(int threshold);

    // Removes the selected box from the screen; the files change when the boxes are saved.
    void removeSelected();
    // Writes every box, in creation order, to the current image's two files.
    void saveAnnotations();

    // The top of the picture in the image area: box files hold rows relative to it.
    int pictureTop() const;

    // Every box gets the pointer handling of the marker.
    void setPointerHandler(QObject *handler) { m_pointerHandler = handler; }

private:
    void loadBoxAnnotations();
    void loadDetectionAnnotations();

    PictureLayers &m_pictures;
    AnnotationPanel &m_panel;
    ImageBrowser &m_browser;
    CascadeStore &m_cascades;
    StatusLine &m_status;
    QAbstractButton *m_removeButton;
    QObject *m_pointerHandler = nullptr;
    QList<AnnotationBox *> m_boxes;
    AnnotationBox *m_selected = nullptr;
    bool m_designView = true;
    int m_threshold = 0;
};

} // namespace rastrel
