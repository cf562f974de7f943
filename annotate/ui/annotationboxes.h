#pragma once

#include "base/imagerect.h"
#include "picture/ui/picturecanvas.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QUndoStack>

#include <functional>

class QAction;

namespace rastrel {

class AnnotationPanel;
class CascadeStore;
class ImageBrowser;
class Messages;
class StatusLine;

// A labelled box of the shown image, in image pixels. tag is the score percentage of a results
// box, 0 otherwise.
struct AnnotationBox
{
    ImageRect rect;
    QString label;
    int tag = 0;
    QColor color;
    bool visible = true;
};

// The labelled boxes of the shown image, drawn over the picture with their labels: from the
// image's box and label files in the design view, from its results file in the results view.
// Removing, moving and relabelling a box are undoable edits; until they are saved the image is
// modified, and leaving it asks first.
class AnnotationBoxes : public QObject, public CanvasOverlay
{
    Q_OBJECT

public:
    AnnotationBoxes(PictureCanvas &canvas, AnnotationPanel &panel, ImageBrowser &browser, CascadeStore &cascades,
        StatusLine &status, Messages &messages, QObject *parent = nullptr);

    const QList<AnnotationBox> &boxes() const { return m_boxes; }
    // The selected box, -1 for none.
    int selectedIndex() const { return m_selected; }
    // Selects the box, or none for -1: the label box shows its label, it is cross-hatched.
    void setSelectedAnnotation(int index);
    // The topmost shown box holding the point, -1 for none.
    int boxAt(QPointF imagePoint) const;

    // Appends a box and selects it. Not an edit: new boxes reach the files as they are made, and
    // loaded ones come from them.
    void addAnnotation(const QString &label, const ImageRect &rect, int tag);
    void clearAnnotations();
    // Replaces the boxes by those of the current image for the current view; the image is then
    // unmodified.
    void refreshAnnotations();
    void recolorAnnotations();
    // The label files now name the boxes labelled oldName newName: the shown image's boxes follow
    // (in the design view), so that saving them later keeps the new name. Not an edit.
    void renameLabel(const QString &oldName, const QString &newName);
    // The selected box (if any) takes the name as its label, as an edit.
    void labelSelected(const QString &name);
    // Gives the box new bounds, as an edit; the changes of one gesture are undone together.
    void changeBounds(int index, const ImageRect &rect, int gesture);

    // The view the boxes come from; the caller refreshes afterwards.
    void setDesignView(bool designView) { m_designView = designView; }
    // Shows exactly the boxes whose tag exceeds the threshold.
    void applyThreshold(int threshold);

    // Removes the selected box, as an edit; the files change when the boxes are saved.
    void removeSelected();
    // Writes every box, in creation order, to the current image's two files.
    void saveAnnotations();

    // Unsaved edits of the shown image's boxes.
    bool isModified() const { return !m_undoStack.isClean(); }
    // Before the shown image's boxes are dropped: with unsaved edits, asks whether to save them,
    // drop them or stay, then calls `leave` once they are saved or dropped, or `stay`. Without
    // unsaved edits `leave` runs at once. While one such question is open, a second caller stays.
    void confirmLeave(const std::function<void()> &leave, const std::function<void()> &stay = {});

    QUndoStack &undoStack() { return m_undoStack; }
    QAction *removeAction() const { return m_removeAction; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }

    void paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const override;

signals:
    void modifiedChanged(bool modified);

private:
    class RemoveCommand;
    template <typename Value>
    class ChangeCommand;

    void loadBoxAnnotations();
    void loadDetectionAnnotations();
    void insertBox(int index, const AnnotationBox &box);
    AnnotationBox takeBox(int index);
    void setBounds(int index, const ImageRect &rect);
    void setLabel(int index, const QString &label);
    void updateBox(const ImageRect &rect);

    PictureCanvas &m_canvas;
    AnnotationPanel &m_panel;
    ImageBrowser &m_browser;
    CascadeStore &m_cascades;
    StatusLine &m_status;
    Messages &m_messages;
    QList<AnnotationBox> m_boxes;
    int m_selected = -1;
    bool m_designView = true;
    bool m_leaveQuestionOpen = false;
    int m_threshold = 0;
    QUndoStack m_undoStack;
    QAction *m_removeAction;
    QAction *m_saveAction;
    QAction *m_undoAction;
    QAction *m_redoAction;
};

} // namespace rastrel
