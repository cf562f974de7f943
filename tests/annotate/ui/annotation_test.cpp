#include "annotate/goldenfolder.h"
#include "annotate/testcatalogue.h"
#include "catalogue/cascadestore.h"
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/selectionmarker.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace rastrel {

class AnnotationTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir photos;
    QString photoPath(const QString &name) const { return photos.path() + u'/' + name; }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void writeBytes(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QWidget *marker(WindowFixture &f) { return f.child<QWidget>("Shape1"); }
    static QString status(WindowFixture &f) { return f.window->statusLine().panelText(1); }
    static QList<AnnotationBox *> boxes(WindowFixture &f) { return f.window->annotationBoxes().boxes(); }

    // A pointer move with the keys and buttons held, as the window system delivers it.
    static void moveOver(QWidget *shape, QPoint position, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons = {})
    {
        QMouseEvent move(QEvent::MouseMove, position, shape->mapToGlobal(position), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(shape, &move);
    }
    static void enterCropMode(WindowFixture &f)
    {
        f.child<QToolButton>("tbAnnotation")->setChecked(false);
        f.child<QToolButton>("tbAdd")->setChecked(true);
    }

private slots:
    void init()
    {
        for (const QString &name : QDir(photos.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(photoPath(name));
        writeJpeg(photoPath("one.jpg"), 300, 200);
        writeJpeg(photoPath("two.jpg"), 300, 200, Qt::darkYellow);
    }

    void rightClickOnTheMarkerRecordsALabelledBox()
    {
        WindowFixture f;
        f.start(photos.path());
        f.child<QLineEdit>("edtAnnotation")->setText("Red");
        marker(f)->setGeometry(50, 80, 20, 30);
        QTest::mouseClick(marker(f), Qt::RightButton, {}, QPoint(5, 5));
        // The picture's top is 3 in the image area: rows are relative to it, columns are not.
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("50\t77\t70\t107\r\n"));
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("Red\r\n"));
        QCOMPARE(boxes(f).size(), 1);
        AnnotationBox *box = boxes(f).first();
        QCOMPARE(box->geometry(), QRect(50, 80, 20, 30));
        QCOMPARE(box->penColor(), QColor(Qt::red));
        QCOMPARE(box->label(), QStringLiteral("Red"));
        // The marker lies above the new box, and no box stays selected.
        QCOMPARE(f.window->pictures().imageArea()->childAt(60, 95), marker(f));
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), nullptr);
        QVERIFY(!f.child<QToolButton>("tbRemoveAnnotation")->isEnabled());
        QCOMPARE(status(f), QStringLiteral("Create Tag on (50,80)"));
    }

    void aFailedRecordDrawsNoBoxAndWritesNoLine()
    {
        WindowFixture f;
        f.start(photos.path());
        // The box file links into a folder that does not exist: it cannot be written.
        QVERIFY(QFile::link(photoPath("missing/boxes.tsv"), photoPath("one.bboxes.tsv")));
        f.messages.expectMessage(QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                     .arg(photoPath("one.bboxes.tsv")));
        QTest::mouseClick(marker(f), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(boxes(f).isEmpty());
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("<missing>"));
    }

    void rightClickOutsideAnnotationModeAsksForACrop()
    {
        WindowFixture f;
        f.start(photos.path());
        QSignalSpy crops(&f.window->selectionMarker(), &SelectionMarker::cropRequested);
        // Annotation mode, but on a box: the crop is of the marker's region, and the box is selected.
        QTest::mouseClick(marker(f), Qt::RightButton, {}, QPoint(5, 5));
        marker(f)->move(150, 100);
        AnnotationBox *box = boxes(f).first();
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(crops.size(), 1);
        QCOMPARE(crops.first().first().toRect(), marker(f)->geometry());
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), box);

        enterCropMode(f);
        QTest::mouseClick(marker(f), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(crops.size(), 2);
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")).count('\n'), 1);
        QCOMPARE(status(f), QStringLiteral("Create Tag on (150,100)"));

        // The annotation-mode button turns the crop modes off and shows the label panel.
        f.child<QWidget>("pnlAnnotation")->hide();
        f.child<QToolButton>("tbSaveCrop")->setEnabled(true);
        QTest::mouseClick(f.child<QToolButton>("tbAnnotation"), Qt::LeftButton);
        QVERIFY(f.child<QToolButton>("tbAnnotation")->isChecked());
        QVERIFY(!f.child<QToolButton>("tbAdd")->isChecked());
        QVERIFY(!f.child<QToolButton>("tbSaveCrop")->isEnabled());
        QVERIFY(f.child<QWidget>("pnlAnnotation")->isVisible());
    }

    void shiftMovesResizeSteppedInCropModeAndFreelyInAnnotationMode()
    {
        WindowFixture f;
        f.start(photos.path());
        enterCropMode(f);
        QWidget *shape = marker(f);
        shape->resize(65, 65);
        QTest::mousePress(shape, Qt::LeftButton, {}, QPoint(30, 30));
        moveOver(shape, {31, 30}, Qt::ShiftModifier);
        QCOMPARE(shape->size(), QSize(66, 66));
        moveOver(shape, {30, 30}, Qt::ShiftModifier);
        QCOMPARE(shape->size(), QSize(65, 65));
        // A purely vertical move counts as a move to the left.
        moveOver(shape, {30, 40}, Qt::ShiftModifier);
        QCOMPARE(shape->size(), QSize(64, 64));
        QCOMPARE(status(f), QStringLiteral("Resizing (64,64)"));
        shape->resize(100, 60);
        moveOver(shape, {31, 40}, Qt::ShiftModifier);
        QCOMPARE(shape->size(), QSize(122, 61));

        f.child<QToolButton>("tbAnnotation")->click();
        QTest::mousePress(shape, Qt::LeftButton, {}, QPoint(10, 10));
        moveOver(shape, {20, 15}, Qt::ShiftModifier, Qt::LeftButton);
        QCOMPARE(shape->size(), QSize(132, 66));
        // A resize to no area is refused.
        moveOver(shape, {-200, 15}, Qt::ShiftModifier);
        QCOMPARE(shape->size(), QSize(132, 66));
    }

    void leftDragKeepsTheCentreUnderThePointer()
    {
        WindowFixture f;
        f.start(photos.path());
        QWidget *shape = marker(f);
        shape->setGeometry(40, 40, 21, 30);
        QTest::mousePress(shape, Qt::LeftButton, {}, QPoint(2, 2));
        moveOver(shape, {50, 60}, {}, Qt::LeftButton);
        QCOMPARE(shape->geometry(), QRect(40 + 50 - 10, 40 + 60 - 15, 21, 30));
        // Without a button nothing moves.
        moveOver(shape, {0, 0}, {});
        QCOMPARE(shape->pos(), QPoint(80, 85));
    }

    void boxesFromTheFilesAreSelectedRemovedAndSaved()
    {
        writeBytes(photoPath("one.bboxes.tsv"), "10 20 60 70\r\nnot a box\r\n100\t20\t150\t90\t\r\n200\t30\t250\t80\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        WindowFixture f;
        f.start(photos.path());
        QCOMPARE(boxes(f).size(), 3);
        QCOMPARE(boxes(f)[0]->geometry(), QRect(10, 23, 50, 50));
        QCOMPARE(boxes(f)[2]->label(), QString());
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), nullptr);

        AnnotationBox *dog = boxes(f)[1];
        QTest::mouseClick(dog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), dog);
        QCOMPARE(dog->brushStyle(), Qt::CrossPattern);
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("dog"));
        QVERIFY(f.child<QToolButton>("tbRemoveAnnotation")->isEnabled());
        // A click on the marker selects none again.
        QTest::mouseClick(marker(f), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dog->brushStyle(), Qt::NoBrush);
        QTest::mouseClick(dog, Qt::LeftButton, {}, QPoint(5, 5));

        f.child<QLineEdit>("edtAnnotation")->setText("typed");
        QTest::mouseClick(f.child<QToolButton>("tbRemoveAnnotation"), Qt::LeftButton);
        QCOMPARE(boxes(f).size(), 2);
        QVERIFY(!f.child<QToolButton>("tbRemoveAnnotation")->isEnabled());
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("typed"));
        // Files change only on saving; a moved box is saved where it is now.
        QVERIFY(bytes(photoPath("one.bboxes.tsv")).contains("100\t20\t150\t90"));
        boxes(f)[0]->move(11, 33);
        QTest::mouseClick(f.child<QToolButton>("tbSaveVirtualAnnotations"), Qt::LeftButton);
        QCOMPARE(bytes(photoPath("one.bboxes.tsv")), QByteArray("11\t30\t61\t80\r\n200\t30\t250\t80\r\n"));
        QCOMPARE(bytes(photoPath("one.bboxes.labels.tsv")), QByteArray("car\r\n\r\n"));
        QCOMPARE(status(f), QStringLiteral("Virtual Annotations file was resaved. Total #2 annotations."));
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
        QCOMPARE(boxes(f).size(), 1);
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), boxes(f).first());
        f.window->browser().openImage(photoPath("two.jpg"));
        QVERIFY(boxes(f).isEmpty());
        QCOMPARE(f.window->annotationBoxes().selectedAnnotation(), nullptr);
        QVERIFY(!f.child<QToolButton>("tbRemoveAnnotation")->isEnabled());
    }

    void aChosenCascadeRelabelsTheSelectedBoxAndANewColourRecoloursTheBoxes()
    {
        QTemporaryDir exe;
        makeCatalogue(exe.path(), {{"car", "clRed"}});
        writeBytes(photoPath("one.bboxes.tsv"), "10\t20\t60\t70\r\n20\t30\t70\t80\r\n");
        writeBytes(photoPath("one.bboxes.labels.tsv"), "car\r\ndog\r\n");
        WindowFixture f(exe.path());
        f.start(photos.path());
        QCOMPARE(boxes(f)[0]->penColor(), QColor(Qt::red));
        QCOMPARE(boxes(f)[1]->penColor(), QColor(Qt::yellow));
        QTest::mouseClick(boxes(f)[1], Qt::LeftButton, {}, QPoint(5, 5));
        f.window->showCascadeLabel("car");
        QCOMPARE(boxes(f)[1]->label(), QStringLiteral("car"));
        CascadeStore &store = f.window->catalogue().store();
        store.setCascadeProperty(6, "clBlue");
        store.applyPropertyEdit(6);
        emit f.window->catalogue().cascadeColorChanged();
        QCOMPARE(boxes(f)[0]->penColor(), QColor(Qt::blue));
        QCOMPARE(boxes(f)[1]->penColor(), QColor(Qt::blue));
    }

    void clampAndExportButtonsWriteTheGoldenFiles()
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
        QTest::mouseClick(f.child<QToolButton>("tbScanImagesForBBox"), Qt::LeftButton);
        QCOMPARE(exported.differencesIn(work.path()), QStringList());
        QCOMPARE(status(f), work.path() + QStringLiteral("/e.bboxes.labels.tsv"));

        QTemporaryDir clampWork;
        const GoldenFolder clamped{QStringLiteral(RASTREL_TEST_DATA "/clamp")};
        clamped.copyInputTo(clampWork.path(), {});
        for (const char *name : {"a.jpg", "b.jpg"})
            writeJpeg(clampWork.path() + u'/' + QLatin1String(name), 8, 8);
        f.window->browser().setPathText(clampWork.path());
        f.window->browser().loadPathBoxTarget();
        QTest::mouseClick(f.child<QToolButton>("tbShrinkToDimensions"), Qt::LeftButton);
        QCOMPARE(clamped.differencesIn(clampWork.path()), QStringList());
        QCOMPARE(status(f), clampWork.path() + QStringLiteral("/b.bboxes.tsv"));
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::AnnotationTest)
#include "annotation_test.moc"
