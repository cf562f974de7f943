/*
 * Drives the annotation window through Qt Test. Each test starts a WindowFixture on a shared
 * photos folder and sends mouse events at image coordinates, key sequences and tool-button clicks.
 * It then checks the box files on disk, the boxes and selection the window shows, the status line
 * and the window title. Image coordinates become canvas pixels through the canvas's current
 * transform, so the same helpers work at any zoom. Questions and messages the window raises are
 * declared on the fixture before the action that raises them, either with the answer to give or to
 * be answered later while the question stays open.
 */
#include "annotate/goldenfolder.h"
#include "annotate/testcatalogue.h"
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/selectionmarker.h"
#include "base/ui/filejobrunner.h"
#include "catalogue/cascadestore.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace rastrel {

// Qt Test runs the private slots in declaration order, calling init before each one.
class AnnotationTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run; init empties and refills it before each test.
    QTemporaryDir photos;
    QString photoPath(const QString &name) const { return photos.path() + u'/' + name; }

    // A missing file reads as "<missing>", so a comparison can tell an absent file from an empty
    // one.
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void writeBytes(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        // On failure, QVERIFY returns only from this helper, so the calling test goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QString status(WindowFixture &f) { return f.window->statusLine().panelText(1); }
    static const QList<AnnotationBox> &boxes(WindowFixture &f) { return f.window->annotationBoxes().boxes(); }
    static int selected(WindowFixture &f) { return f.window->annotationBoxes().selectedIndex(); }
    static SelectionMarker &marker(WindowFixture &f) { return f.window->selectionMarker(); }
    static QToolButton *button(WindowFixture &f, const char *name) { return f.child<QToolButton>(name); }
    // Clicks a tool button of the box-file jobs and waits until the jobs it started have ended.
    static void runBoxFileJob(WindowFixture &f, const char *name)
    {
        QTest::mouseClick(button(f, name), Qt::LeftButton);
        QTRY_VERIFY(!f.window->fileJobs().isRunning());
    }

    // Where an image position is shown in the canvas.
    static QPoint viewPoint(WindowFixture &f, QPointF image)
    {
        // toPoint rounds to the nearest view pixel, so a fractional image position lands on a
        // whole canvas pixel.
        return f.window->canvas().transform().toView(image).toPoint();
    }
    static void clickAt(WindowFixture &f, QPointF image, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(&f.window->canvas(), button, keys, viewPoint(f, image));
    }
    static void pressAt(WindowFixture &f, QPointF image, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&f.window->canvas(), button, {}, viewPoint(f, image));
    }
    // A pointer move with the keys and buttons held, as the window system delivers it.
    static void moveTo(WindowFixture &f, QPointF image, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons = {})
    {
        PictureCanvas &canvas = f.window->canvas();
        const QPoint at = viewPoint(f, image);
        // The event's own button is NoButton, as for any move; buttons says what is held, which
        // tells a drag from a plain move.
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(&canvas, &move);
    }
    static void enterCropMode(WindowFixture &f) { button(f, "tbAdd")->click(); }
    // A key as the user types it: shortcuts reach the active window.
    static void key(WindowFixture &f, QKeySequence keys)
    {
        // Shortcuts only fire in the active window, so this waits for activation and then types
        // into the focused widget, or into the window when nothing has focus.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QWidget *focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : f.window.get(), keys);
    }

private slots:
    void init()
    {
        // QDir::System is included so that links are removed too, such as the dangling one a test
        // leaves behind.
        for (const QString &name : QDir(photos.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(photoPath(name));
        writeJpeg(photoPath("one.jpg"), 300, 200);
        writeJpeg(photoPath("two.jpg"), 300, 200, Qt::darkYellow);
    }

    void rightClickOnTheMarkerRecordsABoxInImagePixelsAtAnyZoom()
    {
        WindowFixture f;
        f.start(photos.path());
        f.child<QLineEdit>("edtAnnotation")->setText("Red");
        marker(f).setMarkerRect(ImageRect::fromSize(50, 80, 20, 30));
        clickAt(f, {55, 85}, Qt::RightButton);
        // The marker's 20 by 30 at (50,80) is stored as corners: 50+20 = 70 and 80+30 = 110, with
        // a CRLF line ending.
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("50\t80\t70\t110\r\n"));
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("Red\r\n"));
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(boxes(f)[0].rect, ImageRect::fromSize(50, 80, 20, 30));
        QCOMPARE(boxes(f)[0].color, QColor(Qt::red));
        QCOMPARE(boxes(f)[0].label, QStringLiteral("Red"));
        // A click on the marker leaves no box selected, the new one included.
        QCOMPARE(selected(f), -1);
        QVERIFY(!button(f, "tbRemoveAnnotation")->isEnabled());
        QCOMPARE(status(f), QStringLiteral("Create Tag on (50,80)"));
        // Adding a box is on disk already: nothing to save.
        QVERIFY(!f.window->windowTitle().endsWith(u'*'));

        // Zoomed in three steps around a point: the next box is still stored in image pixels.
        PictureCanvas &canvas = f.window->canvas();
        // Each Ctrl+wheel notch is a delta of 120; the 1.9 bound lies just below 1.25 cubed, which
        // is about 1.95.
        const double fitted = canvas.transform().scale();
        for (int step = 0; step < 3; ++step) {
            QWheelEvent wheel(QPointF(viewPoint(f, {150, 100})), canvas.mapToGlobal(QPointF(viewPoint(f, {150, 100}))),
                {}, {0, 120}, Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&canvas, &wheel);
        }
        QVERIFY(canvas.transform().scale() > fitted * 1.9);
        marker(f).setMarkerRect(ImageRect::fromSize(140, 95, 12, 8));
        clickAt(f, {141.5, 96.5}, Qt::RightButton);
        // 140+12 = 152 and 95+8 = 103, in image pixels, whatever the zoom.
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("50\t80\t70\t110\r\n140\t95\t152\t103\r\n"));
        QCOMPARE(status(f), QStringLiteral("Create Tag on (140,95)"));
        // Fit, 1:1 and the zoom keys change the view only.
        key(f, QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(canvas.transform().scale(), fitted);
        key(f, QKeySequence(Qt::Key_Plus));
        // Plus multiplies the scale by 1.25, and Minus brings it back to the fitted scale.
        QCOMPARE(canvas.transform().scale(), fitted * 1.25);
        key(f, QKeySequence(Qt::Key_Minus));
        QCOMPARE(canvas.transform().scale(), fitted);
        QCOMPARE(boxes(f)[1].rect, ImageRect::fromSize(140, 95, 12, 8));
    }

    void aFailedRecordDrawsNoBoxAndWritesNoLine()
    {
        WindowFixture f;
        f.start(photos.path());
        // The box file links into a folder that does not exist: it cannot be written.
        QVERIFY(QFile::link(photoPath("missing/boxes.tsv"), photoPath("one.bboxes.tsv")));
        f.messages.expectMessage(QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                     .arg(photoPath("one.bboxes.tsv")));
        // Clicks 5 pixels inside the marker's top-left corner, wherever start-up placed it.
        clickAt(f, QPointF(marker(f).markerRect().left + 5, marker(f).markerRect().top + 5), Qt::RightButton);
        QVERIFY(boxes(f).isEmpty());
        // The labels file is never created: the failed box write ends the record before it.
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("<missing>"));
    }

    void rightClickOutsideAnnotationModeAsksForACrop()
    {
        WindowFixture f;
        f.start(photos.path());
        QSignalSpy crops(&marker(f), &SelectionMarker::cropRequested);
        // Annotation mode, but on a box: the crop is of the marker's region, and the box is selected.
        marker(f).setMarkerRect(ImageRect::fromSize(20, 20, 40, 40));
        // This first right-click is on the marker, so it records a box over (20,20)..(60,60).
        clickAt(f, {25, 25}, Qt::RightButton);
        marker(f).setMarkerRect(ImageRect::fromSize(150, 100, 40, 40));
        // With the marker moved away, the same point now lies on that box, so a crop of the
        // marker's new region is requested and the box becomes selected.
        clickAt(f, {25, 25}, Qt::RightButton);
        QCOMPARE(crops.size(), 1);
        QCOMPARE(crops.first().first().value<ImageRect>(), ImageRect::fromSize(150, 100, 40, 40));
        QCOMPARE(selected(f), 0);

        enterCropMode(f);
        QVERIFY(!f.child<QWidget>("pnlAnnotation")->isVisible());
        QVERIFY(button(f, "tbSaveCrop")->isEnabled());
        // In crop mode, a right-click on the marker asks for a crop and records no box: the list
        // and the file still hold one box.
        clickAt(f, {155, 105}, Qt::RightButton);
        QCOMPARE(crops.size(), 2);
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")).count('\n'), 1);
        QCOMPARE(status(f), QStringLiteral("Create Tag on (150,100)"));

        // The annotation-mode button turns the crop modes off and shows the label panel.
        QTest::mouseClick(button(f, "tbAnnotation"), Qt::LeftButton);
        QVERIFY(button(f, "tbAnnotation")->isChecked());
        QVERIFY(!button(f, "tbAdd")->isChecked());
        QVERIFY(!button(f, "tbSaveCrop")->isEnabled());
        QVERIFY(f.child<QWidget>("pnlAnnotation")->isVisible());
    }

    void shiftMovesResizeSteppedInCropModeAndFreelyInAnnotationMode()
    {
        WindowFixture f;
        f.start(photos.path());
        enterCropMode(f);
        marker(f).setMarkerRect(ImageRect::fromSize(20, 20, 65, 65));
        pressAt(f, {50, 50});
        // Shift-moves after the press resize in steps: one pixel right grows the 65 square to 66,
        // and one pixel back left shrinks it to 65.
        moveTo(f, {51, 50}, Qt::ShiftModifier);
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 66, 66));
        moveTo(f, {50, 50}, Qt::ShiftModifier);
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 65, 65));
        // A purely vertical move counts as a move to the left.
        moveTo(f, {50, 60}, Qt::ShiftModifier);
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 64, 64));
        QCOMPARE(status(f), QStringLiteral("Resizing (64,64)"));
        marker(f).setMarkerRect(ImageRect::fromSize(20, 20, 100, 60));
        moveTo(f, {51, 60}, Qt::ShiftModifier);
        // A 100 by 60 marker has ratio 0.6, so the height steps to 61 and the width becomes
        // round(100/60) = 2 times that, 122.
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 122, 61));
        QTest::mouseRelease(&f.window->canvas(), Qt::LeftButton, {}, viewPoint(f, {51, 60}));

        button(f, "tbAnnotation")->click();
        pressAt(f, {30, 30});
        moveTo(f, {40, 35}, Qt::ShiftModifier, Qt::LeftButton);
        // In annotation mode the resize is free: 122 by 61 plus the move of (10,5) from (30,30)
        // gives 132 by 66.
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 132, 66));
        // A resize to no area is refused.
        moveTo(f, {-200, 35}, Qt::ShiftModifier, Qt::LeftButton);
        // Moving from x 40 to -200 would take 240 off a width of 132.
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(20, 20, 132, 66));
    }

    void leftDragKeepsTheCentreUnderThePointerAndEscLetsGo()
    {
        WindowFixture f;
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(40, 40, 21, 30));
        pressAt(f, {42, 42});
        moveTo(f, {90, 100}, {}, Qt::LeftButton);
        // The marker centre follows the pointer: half of 21 is 10 and half of 30 is 15, in whole
        // pixels.
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(90 - 10, 100 - 15, 21, 30));
        // Esc puts the dragged shape back where the drag began.
        key(f, QKeySequence(Qt::Key_Escape));
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(40, 40, 21, 30));
        // After Esc the button is still held, but the move no longer drags.
        moveTo(f, {150, 150}, {}, Qt::LeftButton);
        QCOMPARE(marker(f).markerRect(), ImageRect::fromSize(40, 40, 21, 30));
    }

    void boxesAreSelectedRemovedMovedAndSavedWithUndoAndRedo()
    {
        // Blank-separated fields are read too, the text line is skipped and a trailing TAB is
        // allowed, which gives three boxes.
        writeBytes(photoPath("one.bboxes.tsv"), "10 20 60 70\r\nnot a box\r\n100\t20\t150\t90\t\r\n200\t30\t250\t80\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        WindowFixture f;
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(260, 150, 20, 20));
        QCOMPARE(boxes(f).size(), 3);
        QCOMPARE(boxes(f)[0].rect, (ImageRect{10, 20, 60, 70}));
        // The labels file has two lines, so the third box gets an empty label.
        QCOMPARE(boxes(f)[2].label, QString());
        QCOMPARE(selected(f), -1);

        // (120,50) lies in the second box, which spans 100..150 by 20..90.
        clickAt(f, {120, 50});
        QCOMPARE(selected(f), 1);
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("dog"));
        QVERIFY(button(f, "tbRemoveAnnotation")->isEnabled());
        // A click on the marker, or on the bare picture, selects none again.
        clickAt(f, {265, 155});
        QCOMPARE(selected(f), -1);
        clickAt(f, {120, 50});
        clickAt(f, {5, 150});
        QCOMPARE(selected(f), -1);
        clickAt(f, {120, 50});

        f.child<QLineEdit>("edtAnnotation")->setText("typed");
        key(f, QKeySequence::Delete);
        QCOMPARE(boxes(f).size(), 2);
        QVERIFY(!button(f, "tbRemoveAnnotation")->isEnabled());
        // Deleting the box leaves the label field's text as it was.
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("typed"));
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral("one.jpg*")));
        key(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(boxes(f).size(), 3);
        QCOMPARE(boxes(f)[1].label, QStringLiteral("dog"));
        // Undoing back to the saved state drops the asterisk from the title.
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral("one.jpg")));
        key(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(boxes(f).size(), 2);

        // A drag is one edit, undone at once.
        pressAt(f, {30, 40});
        moveTo(f, {35, 50}, {}, Qt::LeftButton);
        moveTo(f, {36, 53}, {}, Qt::LeftButton);
        QTest::mouseRelease(&f.window->canvas(), Qt::LeftButton, {}, viewPoint(f, {36, 53}));
        // The drag puts the box centre under the pointer: the 50 by 50 box centred at (36,53)
        // starts at 36-25 = 11 and 53-25 = 28.
        QCOMPARE(boxes(f)[0].rect, ImageRect::fromSize(11, 28, 50, 50));
        key(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(boxes(f)[0].rect, (ImageRect{10, 20, 60, 70}));
        key(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

        // Files change only on saving; a moved box is saved where it is now.
        QVERIFY(bytes(photoPath("one.bboxes.tsv")).contains("100\t20\t150\t90"));
        key(f, QKeySequence::Save);
        // The deleted box is gone, the moved box is written with its new corners, the text line is
        // dropped and every line is TAB-separated. The last box's empty label becomes a blank
        // line.
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("11\t28\t61\t78\r\n200\t30\t250\t80\r\n"));
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("car\r\n\r\n"));
        QCOMPARE(status(f), QStringLiteral("Virtual Annotations file was resaved. Total #2 annotations."));
        QVERIFY(!f.window->windowTitle().endsWith(u'*'));
    }

    void typingALabelRelabelsTheSelectedBoxAsOneEdit()
    {
        writeBytes(photoPath("one.bboxes.tsv"), "10\t20\t60\t70\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\n");
        WindowFixture f;
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(260, 150, 20, 20));
        auto *label = f.child<QLineEdit>("edtAnnotation");
        // Nothing selected: the text is only the label of the next box.
        label->selectAll();
        QTest::keyClicks(label, "bus");
        QCOMPARE(boxes(f)[0].label, QStringLiteral("car"));
        clickAt(f, {30, 30});
        label->selectAll();
        QTest::keyClicks(label, "truck");
        QCOMPARE(boxes(f)[0].label, QStringLiteral("truck"));
        QVERIFY(f.window->annotationBoxes().isModified());
        // The five typed keys undo in one step back to car, and the field follows the label; the
        // box list then counts as unmodified.
        f.window->annotationBoxes().undoStack().undo();
        QCOMPARE(boxes(f)[0].label, QStringLiteral("car"));
        QCOMPARE(label->text(), QStringLiteral("car"));
        QVERIFY(!f.window->annotationBoxes().isModified());
        f.window->annotationBoxes().undoStack().redo();
        QCOMPARE(boxes(f)[0].label, QStringLiteral("truck"));
    }

    void leavingAnEditedImageAsksToSaveDiscardOrStay()
    {
        writeBytes(photoPath("one.bboxes.tsv"), "10\t20\t60\t70\r\n100\t20\t150\t90\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        const QByteArray savedBoxes = bytes(photoPath("one.bboxes.tsv"));
        const QString question = QStringLiteral("The boxes of one.jpg have changes that are not saved. Save them?");
        WindowFixture f;
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(260, 150, 20, 20));
        clickAt(f, {30, 30});
        key(f, QKeySequence::Delete);

        // Cancel: the image, its edit and the list's selection stay.
        f.messages.expectQuestion(question, MessageButton::Cancel);
        // PageDown would show the next image, so the unsaved delete raises the question first.
        key(f, QKeySequence(Qt::Key_PageDown));
        QCOMPARE(f.window->browser().currentFile(), photoPath("one.jpg"));
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(f.window->browser().imageList()->currentIndex().row(), 0);
        // Discard: the next image is shown and the files are as they were.
        f.messages.expectQuestion(question, MessageButton::Discard);
        key(f, QKeySequence(Qt::Key_D));
        QCOMPARE(f.window->browser().currentFile(), photoPath("two.jpg"));
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), savedBoxes);
        key(f, QKeySequence(Qt::Key_A));
        QCOMPARE(f.window->browser().currentFile(), photoPath("one.jpg"));
        QCOMPARE(boxes(f).size(), 2);

        // Save: written before the folder is loaded again.
        clickAt(f, {30, 30});
        key(f, QKeySequence::Delete);
        f.messages.expectQuestion(question, MessageButton::Save);
        // Reloading the folder asks too, and Save writes the one remaining box before the reload.
        f.window->browser().loadPathBoxTarget();
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("100\t20\t150\t90\r\n"));

        // Answered later, as a user does: the image stays until the answer, then goes.
        clickAt(f, {120, 50});
        key(f, QKeySequence::Delete);
        f.messages.expectQuestionAnsweredLater(question);
        key(f, QKeySequence(Qt::Key_PageDown));
        QVERIFY(f.messages.questionOpen());
        QCOMPARE(f.window->browser().currentFile(), photoPath("one.jpg"));
        key(f, QKeySequence(Qt::Key_PageDown)); // no second question while one is open
        f.messages.answerOpenQuestion(MessageButton::Save);
        // The only box was deleted, so Save writes an empty file, and the pending PageDown then
        // goes on to two.jpg.
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray(""));
        QCOMPARE(f.window->browser().currentFile(), photoPath("two.jpg"));
        key(f, QKeySequence(Qt::Key_PageUp));
        QCOMPARE(f.window->browser().currentFile(), photoPath("one.jpg"));
        // Restores a box so the close checks below have one to delete.
        writeBytes(photoPath("one.bboxes.tsv"), "100\t20\t150\t90\r\n");
        f.window->browser().loadPathBoxTarget();

        // Closing asks too; Cancel keeps the window open.
        clickAt(f, {120, 50});
        key(f, QKeySequence::Delete);
        f.messages.expectQuestion(question, MessageButton::Cancel);
        // close() returns false while the answer keeps the window open.
        QVERIFY(!f.window->close());
        QVERIFY(f.window->isVisible());
        // Answered later, the window closes once the answer lets it.
        f.messages.expectQuestionAnsweredLater(question);
        QVERIFY(!f.window->close());
        QVERIFY(f.window->isVisible());
        f.messages.answerOpenQuestion(MessageButton::Discard);
        // Discard lets the delayed close finish, and the window hides.
        QVERIFY(!f.window->isVisible());
    }

    void aBadBoxLineKeepsTheBoxesBeforeItAndAnotherImageReplacesThem()
    {
        writeBytes(photoPath("one.bboxes.tsv"), "10\t20\t60\t70\r\n1\t2\t\t3\t4\r\n5\t6\t7\t8\r\n");
        WindowFixture f;
        // Start-up shows the image; at the first showing the restored view and the re-opened image
        // refresh the boxes again.
        for (int refresh = 0; refresh < 3; ++refresh)
            f.messages.expectMessage(QStringLiteral("'' is not a valid integer value"));
        f.start(photos.path());
        // Only the box before the bad line is kept, the one with the empty field between 2 and 3;
        // the line after it is not loaded.
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(selected(f), 0);
        f.window->browser().openImage(photoPath("two.jpg"));
        // two.jpg has no box file, so the list empties and the remove button turns off.
        QVERIFY(boxes(f).isEmpty());
        QCOMPARE(selected(f), -1);
        QVERIFY(!button(f, "tbRemoveAnnotation")->isEnabled());
    }

    void aChosenCascadeRelabelsTheSelectedBoxAndANewColourRecoloursTheBoxes()
    {
        QTemporaryDir exe;
        makeCatalogue(exe.path(), {{"car", "clRed"}});
        writeBytes(photoPath("one.bboxes.tsv"), "10\t20\t60\t70\r\n80\t30\t130\t80\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        WindowFixture f(exe.path());
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(260, 150, 20, 20));
        QCOMPARE(boxes(f)[0].color, QColor(Qt::red));
        // dog has no cascade in the catalogue and is drawn yellow; car takes its cascade's red.
        QCOMPARE(boxes(f)[1].color, QColor(Qt::yellow));
        clickAt(f, {100, 50});
        // Choosing a cascade while box 1 is selected gives that box the cascade's label and
        // colour.
        f.window->showCascadeLabel("car");
        QCOMPARE(boxes(f)[1].label, QStringLiteral("car"));
        QCOMPARE(boxes(f)[1].color, QColor(Qt::red));
        CascadeStore &store = f.window->catalogue().store();
        store.setCascadeProperty(6, "clBlue");
        store.applyPropertyEdit(6, [](bool) {});
        // Once car's stored colour becomes blue and the change is announced, both boxes, now both
        // labelled car, are redrawn blue.
        emit f.window->catalogue().cascadeColorChanged();
        QCOMPARE(boxes(f)[0].color, QColor(Qt::blue));
        QCOMPARE(boxes(f)[1].color, QColor(Qt::blue));
    }

    void clampingSettlesUnsavedEditsFirstAndShowsTheClampedBoxes()
    {
        writeBytes(photoPath("one.bboxes.tsv"), "0\t20\t60\t400\r\n100\t20\t150\t90\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        const QByteArray unclamped = bytes(photoPath("one.bboxes.tsv"));
        WindowFixture f;
        f.start(photos.path());
        marker(f).setMarkerRect(ImageRect::fromSize(260, 150, 20, 20));
        clickAt(f, {120, 50});
        key(f, QKeySequence::Delete);
        QCOMPARE(boxes(f).size(), 1);

        const QString clamp = QStringLiteral(
            "Bring every coordinate of 1 box files into 1..395? 0 boxes would lose their whole width or height.");
        const QString unsaved = QStringLiteral("The boxes of one.jpg have changes that are not saved. Save them?");
        // Staying with the edit leaves every file as it was.
        f.messages.expectQuestion(clamp, MessageButton::Yes);
        f.messages.expectQuestion(unsaved, MessageButton::Cancel);
        runBoxFileJob(f, "tbShrinkToDimensions");
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), unclamped);
        QVERIFY(f.window->annotationBoxes().isModified());

        // Saving it first: the saved box is clamped, and the window shows what the file now holds.
        f.messages.expectQuestion(clamp, MessageButton::Yes);
        f.messages.expectQuestion(unsaved, MessageButton::Save);
        // Save writes the single remaining box, the clamp then turns 0 into 1 and 400 into 395,
        // and the window reloads the result.
        runBoxFileJob(f, "tbShrinkToDimensions");
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("1\t20\t60\t395\r\n"));
        QVERIFY(!f.window->annotationBoxes().isModified());
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(boxes(f)[0].rect, (ImageRect{1, 20, 60, 395}));
    }

    void clampAsksFirstAndExportWritesTheGoldenFiles()
    {
        QTemporaryDir exe;
        makeCatalogue(exe.path(), {{"car", "clRed"}, {"dog", "clBlue"}, {"cat", "clLime"}});
        QTemporaryDir work;
        const GoldenFolder exported{QStringLiteral(RASTREL_TEST_DATA "/export")};
        exported.copyInputTo(work.path(), {});
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            writeJpeg(work.path() + u'/' + QLatin1String(name), 8, 8);
        WindowFixture f(exe.path());
        f.start(work.path());
        // Export runs over the five images and must leave the folder as the golden export case
        // expects; afterwards the status shows e's labels file path.
        runBoxFileJob(f, "tbScanImagesForBBox");
        QCOMPARE(exported.differencesIn(work.path()), QStringList());
        QCOMPARE(status(f), work.path() + QStringLiteral("/e.bboxes.labels.tsv"));

        QTemporaryDir clampWork;
        const GoldenFolder clamped{QStringLiteral(RASTREL_TEST_DATA "/clamp")};
        clamped.copyInputTo(clampWork.path(), {});
        for (const char *name : {"a.jpg", "b.jpg"})
            writeJpeg(clampWork.path() + u'/' + QLatin1String(name), 8, 8);
        // Pointing the browser at the clamp case and reloading makes its box files the target of
        // the next job.
        f.window->browser().setPathText(clampWork.path());
        f.window->browser().loadPathBoxTarget();
        const QString question = QStringLiteral(
            "Bring every coordinate of 2 box files into 1..395? 1 boxes would lose their whole width or height.");
        f.messages.expectQuestion(question, MessageButton::Cancel);
        runBoxFileJob(f, "tbShrinkToDimensions");
        // Cancel runs nothing, so both box files still differ from their clamped form.
        QCOMPARE(clamped.differencesIn(clampWork.path()).size(), 2);
        f.messages.expectQuestion(question, MessageButton::Yes);
        runBoxFileJob(f, "tbShrinkToDimensions");
        QCOMPARE(clamped.differencesIn(clampWork.path()), QStringList());
        QCOMPARE(status(f), QStringLiteral("2 of 2 box files changed"));

        // A bad field names its file; nothing is changed.
        writeBytes(clampWork.path() + "/a.bboxes.tsv", "1\t2\t3\tfour\r\n");
        // The message gives the full path and the line, counted from 1, of the bad field.
        f.messages.expectMessage(clampWork.path() + "/a.bboxes.tsv, line 1: 'four' is not a valid integer value");
        runBoxFileJob(f, "tbShrinkToDimensions");
    }
};

} // namespace rastrel

// Builds the QApplication the window tests need and runs every slot; the moc include follows
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(rastrel::AnnotationTest)
#include "annotation_test.moc"
