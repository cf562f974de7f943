/*
 * Holds the shown image's labelled boxes in a list and paints them over the canvas as dashed
 * two-pixel outlines, grouped by colour, with label tabs above them. The boxes come from the box
 * and label files in the design view and from the results file otherwise. Remove, move and relabel
 * go through the undo stack as commands that call back the private insertBox, takeBox, setBounds
 * and setLabel, so every change and its repaint happens in one place. The stack's clean state is
 * the image's modified flag, which confirmLeave checks before the boxes are dropped.
 */
#include "annotate/ui/annotationboxes.h"

#include "annotate/boxfiles.h"
#include "annotate/detectionresults.h"
#include "annotate/ui/annotationpanel.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"
#include "catalogue/colortext.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QUndoCommand>

namespace rastrel {

namespace {

// The label sits on a tab above the box's top-left corner.
constexpr int kLabelMargin = 24;
// Labels of boxes narrower than this on screen would cover each other and the picture.
constexpr double kSmallestLabelledWidth = 24;
// When more boxes than this are painted, no box gets a label.
constexpr int kMostLabels = 400;

// QUndoStack offers a pushed command to the top command's mergeWith only when both return the same
// id; the default id of -1 turns merging off, so both ids here are positive.
enum CommandId { kBoundsCommand = 1, kRelabelCommand };

// Inclusive overlap on both axes, so a box touching an edge of the visible area still counts as
// meeting it: a box with left 10 and right 20 meets an area whose left is 20.
bool meets(const ImageRect &box, const ImageRect &area)
{
    return box.left <= area.right && area.left <= box.right && box.top <= area.bottom && area.top <= box.bottom;
}

// qGray weighs red, green and blue as (11, 16, 5)/32 into 0..255. Pure yellow gives 215, so it
// gets black text; pure blue gives 39, so it gets white text.
QColor labelTextColour(const QColor &background)
{
    return qGray(background.rgb()) > 128 ? Qt::black : Qt::white;
}

} // namespace

// Copies the box when the command is made, so undo puts the same box back at the same index. The
// index must be valid when the command is pushed.
class AnnotationBoxes::RemoveCommand : public QUndoCommand
{
public:
    RemoveCommand(AnnotationBoxes &boxes, int index)
        : QUndoCommand(QStringLiteral("Remove the box"))
        , m_boxes(boxes)
        , m_index(index)
        , m_box(boxes.m_boxes.at(index))
    {
    }
    // QUndoStack::push calls redo at once, so pushing this command is what removes the box.
    void redo() override { m_boxes.takeBox(m_index); }
    void undo() override { m_boxes.insertBox(m_index, m_box); }

private:
    AnnotationBoxes &m_boxes;
    const int m_index;
    const AnnotationBox m_box;
};

// Changes one part of a box, its bounds or its label. The changes of one run (a drag, a label
// typed letter by letter) merge into a single edit, which is dropped when the run ends where it
// began.
template <typename Value>
class AnnotationBoxes::ChangeCommand : public QUndoCommand
{
public:
    using Setter = void (AnnotationBoxes::*)(int, const Value &);

    // run identifies the gesture. Only changes of the same box and the same run merge, and
    // m_before stays the value from before the run's first change.
    ChangeCommand(AnnotationBoxes &boxes, CommandId id, const QString &text, Setter set, int index, const Value &before,
        const Value &after, int run)
        : QUndoCommand(text)
        , m_boxes(boxes)
        , m_id(id)
        , m_set(set)
        , m_index(index)
        , m_before(before)
        , m_after(after)
        , m_run(run)
    {
    }
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The stack only offers commands of the same id, which share Value.
        const auto *next = static_cast<const ChangeCommand *>(other);
        // Another box or another gesture starts a separate edit.
        if (next->m_index != m_index || next->m_run != m_run)
            return false;
        m_after = next->m_after;
        setObsolete(m_after == m_before);
        return true;
    }
    // The setter is a private member called through its member pointer, so one template serves
    // both bounds and labels.
    void redo() override { (m_boxes.*m_set)(m_index, m_after); }
    void undo() override { (m_boxes.*m_set)(m_index, m_before); }

private:
    AnnotationBoxes &m_boxes;
    const CommandId m_id;
    const Setter m_set;
    const int m_index;
    const Value m_before;
    Value m_after;
    const int m_run;
};

// The undo and redo actions come from the stack and follow its state. Label edits in the panel
// become relabel edits, and registering as an overlay makes the canvas call paintOverlay.
AnnotationBoxes::AnnotationBoxes(PictureCanvas &canvas, AnnotationPanel &panel, ImageBrowser &browser,
    CascadeStore &cascades, StatusLine &status, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_panel(panel)
    , m_browser(browser)
    , m_cascades(cascades)
    , m_status(status)
    , m_messages(messages)
{
    m_removeAction = makeToolAction(this, QStringLiteral("tbRemoveAnnotation"),
        QStringLiteral("Remove Selected Virtual Annotation"), {QKeySequence::Delete});
    // Nothing is selected at start, so there is nothing to remove.
    m_removeAction->setEnabled(false);
    m_saveAction = makeToolAction(this, QStringLiteral("tbSaveVirtualAnnotations"),
        QStringLiteral("Save Imae Virtual Annotations List"), {QKeySequence::Save});
    m_undoAction = m_undoStack.createUndoAction(this, tr("Undo"));
    m_undoAction->setObjectName(QStringLiteral("actUndo"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = m_undoStack.createRedoAction(this, tr("Redo"));
    m_redoAction->setObjectName(QStringLiteral("actRedo"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    connect(m_removeAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { removeSelected(); }); });
    connect(m_saveAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { saveAnnotations(); }); });
    // The stack leaves its clean state at any edit and returns to it on undo back to the saved
    // point, on setClean or on clear. The signal reports the opposite, as modified.
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    connect(&m_panel, &AnnotationPanel::labelEdited, this, &AnnotationBoxes::labelSelected);
    m_canvas.addOverlay(this);
}

// The old selection is repainted first so its hatching disappears. An out-of-range index clears
// the selection, and then the panel keeps its current text.
void AnnotationBoxes::setSelectedAnnotation(int index)
{
    if (m_selected >= 0 && m_selected < m_boxes.size())
        updateBox(m_boxes[m_selected].rect);
    m_selected = index >= 0 && index < m_boxes.size() ? index : -1;
    m_removeAction->setEnabled(m_selected >= 0);
    if (m_selected >= 0) {
        m_panel.setLabelText(m_boxes[m_selected].label);
        updateBox(m_boxes[m_selected].rect);
    }
}

// Walks from the end, so among overlapping boxes the last one in the list wins. Right and bottom
// are exclusive: a box spanning x 10 to 20 misses x = 20. Hidden boxes are skipped.
int AnnotationBoxes::boxAt(QPointF imagePoint) const
{
    for (int i = int(m_boxes.size()) - 1; i >= 0; --i) {
        const AnnotationBox &box = m_boxes[i];
        const ImageRect &r = box.rect;
        if (box.visible && r.left <= imagePoint.x() && imagePoint.x() < r.right && r.top <= imagePoint.y()
            && imagePoint.y() < r.bottom)
            return i;
    }
    return -1;
}

// Every new box starts visible whatever the threshold. The results loader re-applies the threshold
// afterwards.
void AnnotationBoxes::addAnnotation(const QString &label, const ImageRect &rect, int tag)
{
    m_boxes.append({rect, label, tag, toQColor(m_cascades.colorOf(label), m_canvas.palette()), true});
    setSelectedAnnotation(int(m_boxes.size()) - 1);
    updateBox(rect);
}

// Clearing the undo stack also makes it clean, so the image then counts as unmodified.
void AnnotationBoxes::clearAnnotations()
{
    m_selected = -1;
    m_removeAction->setEnabled(false);
    m_boxes.clear();
    m_undoStack.clear();
    m_canvas.update();
}

void AnnotationBoxes::refreshAnnotations()
{
    clearAnnotations();
    if (m_designView)
        loadBoxAnnotations();
    else
        loadDetectionAnnotations();
}

// Each addAnnotation selects its box, so the selection is cleared once loading ends.
void AnnotationBoxes::loadBoxAnnotations()
{
    readAnnotations(m_browser.currentFile(), [&](const Annotation &annotation) {
        addAnnotation(annotation.label, annotation.rect, 0);
    });
    setSelectedAnnotation(-1);
}

void AnnotationBoxes::loadDetectionAnnotations()
{
    // The score percentage becomes the tag that applyThreshold tests.
    readResults(m_browser.currentFile(), [&](const ResultLine &line) {
        addAnnotation(line.label, line.rect, line.scorePercent);
    });
    setSelectedAnnotation(-1);
    applyThreshold(m_threshold);
}

void AnnotationBoxes::recolorAnnotations()
{
    for (AnnotationBox &box : m_boxes)
        box.color = toQColor(m_cascades.colorOf(box.label), m_canvas.palette());
    m_canvas.update();
}

// In the results view nothing changes, because those boxes come from the results file. The colours
// are looked up again because a box's colour follows its label.
void AnnotationBoxes::renameLabel(const QString &oldName, const QString &newName)
{
    if (!m_designView)
        return;
    for (AnnotationBox &box : m_boxes)
        if (box.label == oldName)
            box.label = newName;
    recolorAnnotations();
}

void AnnotationBoxes::labelSelected(const QString &name)
{
    // Every relabel uses run 0, so consecutive relabels of the same box, such as typing letter by
    // letter, merge into one edit. A name equal to the current label pushes nothing.
    if (m_selected >= 0 && m_boxes[m_selected].label != name)
        m_undoStack.push(new ChangeCommand<QString>(*this, kRelabelCommand, QStringLiteral("Relabel the box"),
            &AnnotationBoxes::setLabel, m_selected, m_boxes[m_selected].label, name, 0));
}

void AnnotationBoxes::changeBounds(int index, const ImageRect &rect, int gesture)
{
    // An index out of range or unchanged bounds pushes nothing.
    if (index >= 0 && index < m_boxes.size() && m_boxes[index].rect != rect)
        m_undoStack.push(new ChangeCommand<ImageRect>(*this, kBoundsCommand, QStringLiteral("Move the box"),
            &AnnotationBoxes::setBounds, index, m_boxes[index].rect, rect, gesture));
}

void AnnotationBoxes::applyThreshold(int threshold)
{
    m_threshold = threshold;
    // The test is strictly greater: with threshold 50, a 51% box shows and a 50% box is hidden.
    for (AnnotationBox &box : m_boxes)
        box.visible = box.tag > threshold;
    m_canvas.update();
}

void AnnotationBoxes::removeSelected()
{
    // With nothing selected, nothing is pushed.
    if (m_selected >= 0)
        m_undoStack.push(new RemoveCommand(*this, m_selected));
}

void AnnotationBoxes::saveAnnotations()
{
    QList<Annotation> annotations;
    annotations.reserve(m_boxes.size());
    // Boxes hidden by the threshold are written as well.
    for (const AnnotationBox &box : std::as_const(m_boxes))
        annotations.append({box.label, box.rect});
    rastrel::saveAnnotations(m_browser.currentFile(), annotations);
    // Marks this point as unmodified, so modifiedChanged(false) follows if edits were pending.
    m_undoStack.setClean();
    m_status.setStatus(QStringLiteral("Virtual Annotations file was resaved. Total #%1 annotations.").arg(m_boxes.size()));
}

void AnnotationBoxes::confirmLeave(const std::function<void()> &leave, const std::function<void()> &stay)
{
    if (!isModified()) {
        leave();
        return;
    }
    // A second caller while a question is open gets stay, not a second question.
    if (m_leaveQuestionOpen) {
        if (stay)
            stay();
        return;
    }
    m_leaveQuestionOpen = true;
    // Captured so the answer can be checked against the image that is shown when the answer
    // arrives.
    const QString shownFile = m_browser.currentFile();
    m_messages.ask(QStringLiteral("The boxes of %1 have changes that are not saved. Save them?")
                       .arg(QFileInfo(shownFile).fileName()),
        {MessageButton::Save, MessageButton::Discard, MessageButton::Cancel},
        [this, shownFile, leave, stay](MessageButton answer) {
            m_leaveQuestionOpen = false;
            // The edits asked about belong to the image shown when asking.
            if (answer == MessageButton::Cancel || m_browser.currentFile() != shownFile) {
                if (stay)
                    stay();
                return;
            }
            // Saving writes the current image's files, which the check above confirms is still the
            // image asked about. Discarding clears the stack, so the image is no longer modified.
            if (answer == MessageButton::Save)
                saveAnnotations();
            else
                m_undoStack.clear();
            leave();
        });
}

void AnnotationBoxes::insertBox(int index, const AnnotationBox &box)
{
    m_boxes.insert(index, box);
    // Shifting keeps m_selected on the same box, so setSelectedAnnotation repaints the right old
    // area before selecting the reinserted box.
    if (m_selected >= index)
        ++m_selected;
    setSelectedAnnotation(index);
}

AnnotationBox AnnotationBoxes::takeBox(int index)
{
    // takeAt shifts later boxes down one index, which is why the selection is simply cleared.
    const AnnotationBox taken = m_boxes.takeAt(index);
    // The label box keeps its text: it is the label of the next new box.
    m_selected = -1;
    m_removeAction->setEnabled(false);
    updateBox(taken.rect);
    return taken;
}

void AnnotationBoxes::setBounds(int index, const ImageRect &rect)
{
    // Both the old and new areas are repainted, so no stale outline or tab remains.
    updateBox(m_boxes[index].rect);
    m_boxes[index].rect = rect;
    updateBox(rect);
}

void AnnotationBoxes::setLabel(int index, const QString &label)
{
    AnnotationBox &box = m_boxes[index];
    box.label = label;
    // The colour follows the new label. setLabelText does not emit textEdited, so updating the
    // panel here does not loop back into labelSelected.
    box.color = toQColor(m_cascades.colorOf(label), m_canvas.palette());
    if (index == m_selected)
        m_panel.setLabelText(label);
    updateBox(box.rect);
}

void AnnotationBoxes::updateBox(const ImageRect &rect)
{
    // The margin extends the repainted area beyond the box, covering the outline drawn outside it
    // and the label tab above it.
    m_canvas.updateImageArea(rect, kLabelMargin);
}

void AnnotationBoxes::paintOverlay(QPainter &painter, const ViewTransform &transform, const ImageRect &visibleArea) const
{
    // One-pixel cosmetic pens are drawn straight into the pixels, dashes included, which keeps
    // thousands of boxes cheap (a wider pen goes through the path stroker at several times the
    // cost). So each side of the two-pixel outline is two such lines side by side, both starting
    // at the same corner so that their dashes meet. Boxes of one colour go to the painter together.
    QHash<QRgb, QList<QLineF>> outlines;
    QList<int> shownBoxes;
    for (int i = 0; i < m_boxes.size(); ++i) {
        const AnnotationBox &box = m_boxes[i];
        if (!box.visible || !meets(box.rect, visibleArea))
            continue;
        const QRectF shown = transform.toView(box.rect);
        // The outline lies one view pixel outside the shown rectangle. With the box top at y 10,
        // top is 9, and the lines at 9.5 and 10.5 fill pixel rows 9 and 10.
        const double left = shown.left() - 1, top = shown.top() - 1, right = shown.right() + 1,
                     bottom = shown.bottom() + 1;
        // Keyed by RGBA, so boxes of one colour share a single drawLines call.
        QList<QLineF> &lines = outlines[box.color.rgba()];
        for (const double inward : {0.5, 1.5}) {
            // Clockwise from the top-left corner, as a rectangle's outline runs.
            lines.append(QLineF(left, top + inward, right, top + inward));
            lines.append(QLineF(right - inward, top, right - inward, bottom));
            lines.append(QLineF(right, bottom - inward, left, bottom - inward));
            lines.append(QLineF(left + inward, bottom, left + inward, top));
        }
        shownBoxes.append(i);
    }
    QPen outline(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setDashPattern({8, 4, 2, 4}); // dash, dot, dash at the two pixels' scale
    outline.setCosmetic(true);
    for (auto colour = outlines.cbegin(); colour != outlines.cend(); ++colour) {
        outline.setColor(QColor::fromRgba(colour.key()));
        painter.setPen(outline);
        painter.drawLines(colour.value());
    }
    // A selected box hidden by the threshold is not hatched.
    if (m_selected >= 0 && m_boxes[m_selected].visible) {
        const AnnotationBox &box = m_boxes[m_selected];
        painter.fillRect(transform.toView(box.rect), QBrush(box.color, Qt::CrossPattern));
    }
    // Labels of more boxes than a view can show readably would only cover the picture.
    if (shownBoxes.size() > kMostLabels)
        return;
    const QFontMetrics metrics(painter.font());
    for (int i : std::as_const(shownBoxes)) {
        const AnnotationBox &box = m_boxes[i];
        const QRectF shown = transform.toView(box.rect);
        // Labels are skipped for boxes narrower than the limit on screen and for boxes with an
        // empty label.
        if (shown.width() < kSmallestLabelledWidth || box.label.isEmpty())
            continue;
        // Elides the text to the box's on-screen width.
        const QString text = metrics.elidedText(box.label, Qt::ElideRight, int(shown.width()));
        // The tab sits directly above the box: its height is the font height plus 2, and its width
        // is the text advance plus 6, giving 3 px of padding on each side. With a 16 px font the
        // tab is 18 px tall, which fits inside kLabelMargin.
        const QRectF tab(shown.left(), shown.top() - metrics.height() - 2, metrics.horizontalAdvance(text) + 6,
            metrics.height() + 2);
        painter.fillRect(tab, box.color);
        painter.setPen(labelTextColour(box.color));
        painter.drawText(tab.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace rastrel
