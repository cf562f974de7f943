/*
 * Drives the main window through WindowFixture to check how cascade detections are found, drawn,
 * hovered and saved as crops, and how the selection marker's crop and annotation modes behave.
 * Each test starts from init, which copies the photo into the shared folder, writes a one-cascade
 * catalogue and waits for the first detection, so every test begins with two face detections shown
 * at scale 1. The helpers map image pixels to canvas pixels through the canvas transform, so
 * pointer positions and grabbed colours are given in image coordinates. cleanup destroys the
 * window before wiping the catalogue folder, but the photo folder persists between tests, so tests
 * remove any extra pictures they write there.
 */
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/samplecropper.h"
#include "annotate/ui/selectionmarker.h"
#include "base/cascadefolder.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"
#include "detect/picture.h"
#include "detect/ui/detectionview.h"
#include "picture/ui/picturecanvas.h"
#include "support/cataloguefiles.h"
#include "support/hostileimages.h"
#include "support/windowfixture.h"

#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

namespace rastrel {

namespace {

// The first detection of the frontal-face cascade in the photo.
const ImageRect kFace{246, 64, 327, 145};
const QPoint kInsideFace(286, 104);

} // namespace

class DetectionViewTest : public QObject
{
    Q_OBJECT

private:
    // Holds the catalogue and the cascade folders; cleanup empties it after each test.
    QTemporaryDir exe;
    // Holds the pictures; it survives between tests, so tests delete the files they add there.
    QTemporaryDir photos;
    // Built by init and destroyed by cleanup, so each test gets a new window.
    std::unique_ptr<WindowFixture> f;

    QString exeFolder() const { return exe.path() + u'/'; }
    CascadeFolder cascadeFolder() const { return CascadeFolder(exeFolder(), QStringLiteral("Faces")); }
    PictureCanvas &canvas() const { return f->window->canvas(); }
    QString status() const { return f->window->statusLine().panelText(1); }
    const DetectionList &detections() const { return f->window->detection().detections(); }
    QStringList logLines() const
    {
        // Flushes the log console first so the memo text holds the lines logged just before the
        // call; empty lines are dropped by the split.
        f->window->logConsole().flushLines();
        return f->child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    QToolButton *button(const char *name) const { return f->child<QToolButton>(name); }
    // Where the image pixel lies in the canvas; the photo is shown at 1:1.
    QPoint viewPoint(QPoint image) const { return canvas().transform().toView(QPointF(image)).toPoint(); }
    // The colour the canvas shows at the image pixel.
    QColor shownColour(QPoint image) const { return canvas().grab().toImage().pixelColor(viewPoint(image)); }
    // Moves the pointer there; the pointer may rest at that place from an earlier test.
    void pointAt(const QPoint &image)
    {
        // Moving first to a neighbouring pixel makes the second move a real change of position, so
        // the canvas gets a move event even when the pointer already rests at the target.
        QTest::mouseMove(&canvas(), viewPoint(image) + QPoint(1, 1));
        QTest::mouseMove(&canvas(), viewPoint(image));
    }
    void clickAt(const QPoint &image, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(&canvas(), button, {}, viewPoint(image));
    }
    void showPhoto(const QString &path)
    {
        // Emits the browser's loading signal directly, as a chosen file would, and fails the
        // calling test if detection does not finish.
        emit f->window->browser().imageLoading(path);
        QVERIFY(f->waitForDetection());
    }

private slots:
    void init()
    {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(photos.filePath(QStringLiteral("messi5.jpg")));
        QVERIFY(QFile::copy(kMessiPhoto, photos.filePath(QStringLiteral("messi5.jpg"))));
        writeCatalogue(exeFolder(), {{QStringLiteral("Faces"), QStringLiteral("True"), QStringLiteral("clRed"), kFaceCascade}});
        f = std::make_unique<WindowFixture>(exe.path());
        f->start(photos.filePath(QStringLiteral("messi5.jpg")));
        QVERIFY(f->waitForDetection());
        // Large enough for the photo at 1:1, where every image pixel has its own view pixel.
        f->window->resize(1400, 1000);
        // QTRY_COMPARE polls until the resize has settled and the canvas reaches scale 1.
        QTRY_COMPARE(canvas().transform().scale(), 1.0);
    }

    void cleanup()
    {
        // The window goes first so it lets go of the catalogue files; mkpath recreates the folder
        // because removeRecursively deletes the folder itself and the next init writes into it.
        f.reset();
        QDir(exe.path()).removeRecursively();
        QDir().mkpath(exe.path());
    }

    void showingAnImageRecordsAndDrawsItsDetectionsOverThePicture()
    {
        // The photo yields two detections, the first being kFace; current is -1 because nothing is
        // hovered yet.
        QCOMPARE(detections().size(), 2);
        QCOMPARE(detections().at(0).rect, kFace);
        QCOMPARE(detections().current(), -1);
        // The left edge's midpoint is (246, 104), a pixel the box outline covers.
        const QPoint onLeftEdge(kFace.left, (kFace.top + kFace.bottom) / 2);
        QCOMPARE(shownColour(onLeftEdge), QColor(Qt::red));
        // An overlay: the picture itself is untouched.
        QVERIFY(canvas().picture().pixelColor(onLeftEdge) != QColor(Qt::red));
        const QString classifier = cascadeFolder().classifierFile();
        // The last two log lines report the loaded cascade file and the count; each logLines call
        // reads the whole memo again.
        QCOMPARE(logLines().mid(logLines().size() - 2),
            (QStringList{QStringLiteral("Loading cascade: ") + classifier,
                QStringLiteral("total found: %1").arg(detections().size())}));
        // The crop prefix is the picture's base name followed by a dash.
        QCOMPARE(f->window->detection().defaultPrefix(), QStringLiteral("messi5-"));

        // The show button hides the boxes, and they take no pointer while hidden.
        QTest::mouseClick(button("tbShow"), Qt::LeftButton);
        QVERIFY(shownColour(onLeftEdge) != QColor(Qt::red));
        QCOMPARE(button("tbShow")->property("imageIndex").toInt(), 4);
        // With the boxes hidden, hovering the face leaves current at -1.
        pointAt(kInsideFace);
        QCOMPARE(detections().current(), -1);
        QTest::mouseClick(button("tbShow"), Qt::LeftButton);
        QCOMPARE(shownColour(onLeftEdge), QColor(Qt::red));
    }

    void hoveringHighlightsTheDetectionAndReportsIt()
    {
        const QPoint onLeftEdge(kFace.left, (kFace.top + kFace.bottom) / 2);
        pointAt(kInsideFace);
        QCOMPARE(detections().current(), 0);
        // The status gives image coordinates, the hovered index, its type and whether its crop has
        // been written.
        QCOMPARE(status(), QStringLiteral("X: 286 Y: 104 Rect #0 type: 0 isSaved: Not Saved"));
        // The hovered box is drawn in cyan instead of red.
        QCOMPARE(shownColour(onLeftEdge), QColor(0, 255, 255));

        pointAt(QPoint(5, 5));
        QCOMPARE(detections().current(), -1);
        QCOMPARE(status(), QStringLiteral("X: 5 Y: 5 Rect #-1 type: -1 isSaved: Not Saved"));
        // The highlight is gone and the box under it is back.
        QCOMPARE(shownColour(onLeftEdge), QColor(Qt::red));
        // Four pixels left of the box the canvas shows the picture's own pixel, so the highlight
        // leaves nothing drawn outside the box.
        QCOMPARE(shownColour(QPoint(kFace.left - 4, kFace.top)), canvas().picture().pixelColor(kFace.left - 4, kFace.top));

        // Zoomed in, the status still tells image pixels.
        canvas().zoomIn();
        pointAt(kInsideFace);
        QVERIFY(status().startsWith(QStringLiteral("X: 286 Y: 104 Rect #0")));
        canvas().fitToWindow();
    }

    void clickingADetectionSavesItOnceAsACropOfTheChosenKind()
    {
        // Saving the marker's crop is disabled in annotation mode, which init leaves active.
        QVERIFY(!button("tbSaveCrop")->isEnabled());
        // tbAdd, tbDel and tbAnnotation act as one exclusive choice: checking tbAdd clears the
        // other two, enables crop saving and hides the annotation panel.
        QTest::mouseClick(button("tbAdd"), Qt::LeftButton);
        QVERIFY(button("tbAdd")->isChecked());
        QVERIFY(!button("tbDel")->isChecked());
        QVERIFY(!button("tbAnnotation")->isChecked());
        QVERIFY(button("tbSaveCrop")->isEnabled());
        QVERIFY(f->child<QWidget>("pnlAnnotation")->isHidden());

        // Hovers first, as every capture here does, so the face is the current detection when
        // clicked.
        pointAt(kInsideFace);
        clickAt(kInsideFace, Qt::RightButton);
        // The crop is named with the prefix and the detection index, 0 here, inside the cascade's
        // positive folder.
        const QString crop = cascadeFolder().positiveImages() + QStringLiteral("/messi5-0.jpg");
        QCOMPARE(QImageReader::imageFormat(crop), QByteArray("jpeg"));
        // The saved crop has the face's size, so the whole detection rectangle is cut out.
        QCOMPARE(QImageReader(crop).size(), QSize(kFace.width(), kFace.height()));
        QCOMPARE(status(), QStringLiteral("messi5-0.jpg  saved;  positive_images count: 1"));
        QVERIFY(detections().at(0).isSaved);
        CascadeStore &store = f->window->catalogue().store();
        // Store property 203 reads "1" after this first positive crop, matching the count in the
        // status line.
        QCOMPARE(store.propertyValue(203), QStringLiteral("1"));

        // A second click saves nothing more.
        QFile::remove(crop);
        clickAt(kInsideFace);
        QVERIFY(!QFile::exists(crop));
        QCOMPARE(store.propertyValue(203), QStringLiteral("1"));
        // Shifting one pixel gives a fresh hover so the status line is rewritten with the saved
        // flag.
        pointAt(kInsideFace + QPoint(1, 0));
        QVERIFY(status().endsWith(QStringLiteral("isSaved: Saved")));

        // Negative mode; the same detection is captured again once the image is shown anew.
        QTest::mouseClick(button("tbDel"), Qt::LeftButton);
        QVERIFY(!button("tbAdd")->isChecked());
        showPhoto(photos.filePath(QStringLiteral("messi5.jpg")));
        pointAt(kInsideFace);
        clickAt(kInsideFace, Qt::RightButton);
        QVERIFY(QFile::exists(cascadeFolder().negativeImages() + QStringLiteral("/messi5-0.jpg")));
        // Property 204 reads "1" after this first negative crop.
        QCOMPARE(store.propertyValue(204), QStringLiteral("1"));
    }

    void inAnnotationModeAClickOnADetectionWritesNoCrop()
    {
        // Annotation mode is the state init leaves the window in.
        QVERIFY(button("tbAnnotation")->isChecked());
        for (Qt::MouseButton pressed : {Qt::LeftButton, Qt::RightButton}) {
            pointAt(kInsideFace);
            clickAt(kInsideFace, pressed);
        }
        // Neither crop folder is even created, and property 204 stays empty.
        QVERIFY(!QDir(cascadeFolder().negativeImages()).exists());
        QVERIFY(!QDir(cascadeFolder().positiveImages()).exists());
        QVERIFY(!detections().at(0).isSaved);
        QCOMPARE(f->window->catalogue().store().propertyValue(204), QString());
    }

    void aCounterThatIsNotANumberStopsTheCaptureBeforeAnythingIsWritten()
    {
        QTest::mouseClick(button("tbAdd"), Qt::LeftButton);
        // A counter value that does not parse as an integer stops the capture; the fixture checks
        // that the message below is shown.
        f->window->catalogue().store().setCascadeProperty(203, QStringLiteral("many"));
        f->messages.expectMessage(QStringLiteral("'many' is not a valid integer value"));
        pointAt(kInsideFace);
        clickAt(kInsideFace);
        // No folder is created, the detection stays unsaved and the counter keeps its bad value,
        // so nothing was written before the parse failed.
        QVERIFY(!QDir(cascadeFolder().positiveImages()).exists());
        QVERIFY(!detections().at(0).isSaved);
        QCOMPARE(f->window->catalogue().store().propertyValue(203), QStringLiteral("many"));
    }

    void theMarkerCropIsNamedWithATimeStampAndIsBlackPastTheImage()
    {
        QTest::mouseClick(button("tbDel"), Qt::LeftButton);
        SelectionMarker &marker = f->window->selectionMarker();
        // The marker starts 20 pixels left of the image, so its first 20 columns have no picture
        // under them.
        marker.setMarkerRect(ImageRect::fromSize(-20, 10, 65, 40));
        pointAt(QPoint(100, 300));
        QTest::mouseClick(button("tbSaveCrop"), Qt::LeftButton);

        const QStringList saved = QDir(cascadeFolder().negativeImages()).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        // The name must be exactly 17 digits, then "-1.jpg".
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{17}-1\\.jpg$")).match(saved.first()).hasMatch(), qPrintable(saved.first()));
        const QImage crop(cascadeFolder().negativeImages() + u'/' + saved.first());
        QCOMPARE(crop.size(), QSize(65, 40));
        // Crop pixel (5, 20) maps to image x = -20 + 5 = -15, outside the picture, so it must be
        // near black; the bound of 8 allows for JPEG noise.
        QVERIFY(qGray(crop.pixel(5, 20)) < 8);
        QCOMPARE(status(), saved.first() + QStringLiteral("  saved;  negative_images count: 1"));
        // The time stamp stays the prefix of detection crops until the next image.
        QCOMPARE(f->window->detection().defaultPrefix(), saved.first().left(17));

        // A marker without width, or wholly past the picture, writes nothing.
        for (const ImageRect &nothingToCut : {ImageRect::fromSize(10, 10, 0, 40), ImageRect::fromSize(600, 10, 30, 30)}) {
            // The first marker has zero width; the second starts at x = 600, right of the
            // 548-pixel-wide photo; each must leave the folder with its one earlier file and
            // report "not saved".
            marker.setMarkerRect(nothingToCut);
            QTest::mouseClick(button("tbSaveCrop"), Qt::LeftButton);
            QCOMPARE(QDir(cascadeFolder().negativeImages()).entryList(QDir::Files).size(), 1);
            QVERIFY(status().contains(QStringLiteral("not saved")));
        }
    }

    void noCropIsWrittenWhileNoPictureIsShown()
    {
        // The file holds text, so it cannot be decoded and the canvas ends with a null picture.
        QFile damaged(photos.filePath(QStringLiteral("damaged.jpg")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a picture");
        damaged.close();
        // The guard deletes the file even when a check fails early, since the photo folder is
        // shared with later tests.
        const auto removeDamaged = qScopeGuard([&] { damaged.remove(); });
        showPhoto(damaged.fileName());
        QVERIFY(canvas().picture().isNull());

        QTest::mouseClick(button("tbAdd"), Qt::LeftButton);
        f->window->selectionMarker().setMarkerRect(ImageRect::fromSize(30, 30, 40, 24));
        QTest::mouseClick(button("tbSaveCrop"), Qt::LeftButton);
        // A missing folder and an empty one both count as nothing written.
        QVERIFY(!QDir(cascadeFolder().positiveImages()).exists()
                || QDir(cascadeFolder().positiveImages()).entryList(QDir::Files).isEmpty());
        QVERIFY2(status().endsWith(QStringLiteral("not saved;  no picture is shown")), qPrintable(status()));
        QCOMPARE(f->window->catalogue().store().propertyValue(203), QString());
    }

    void aRightClickOnTheMarkerInCropModeSavesTheMarkersRegion()
    {
        QTest::mouseClick(button("tbAdd"), Qt::LeftButton);
        f->window->selectionMarker().setMarkerRect(ImageRect::fromSize(30, 30, 40, 24));
        // (35, 35) lies inside the marker's span 30..70 by 30..54; in crop mode the right click
        // saves the marker's region, here 40 by 24 pixels.
        clickAt(QPoint(35, 35), Qt::RightButton);
        const QStringList saved = QDir(cascadeFolder().positiveImages()).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(QImage(cascadeFolder().positiveImages() + u'/' + saved.first()).size(), QSize(40, 24));
    }

    void pressingThePictureDeselectsTheSelectedBox()
    {
        AnnotationBoxes &boxes = f->window->annotationBoxes();
        // Adding an annotation selects it, so index 0 is selected.
        boxes.addAnnotation(QStringLiteral("face"), ImageRect::fromSize(10, 140, 30, 30), 0);
        QCOMPARE(boxes.selectedIndex(), 0);
        // (2, 300) is outside the box at x 10..40, y 140..170, so the press lands on bare picture.
        pointAt(QPoint(2, 300));
        clickAt(QPoint(2, 300));
        QCOMPARE(boxes.selectedIndex(), -1);
    }

    void aSecondImageShownDuringASlowDetectionIsTheOneEverythingNames()
    {
        const QString big = photos.filePath(QStringLiteral("messi5.jpg"));
        // The small picture is 40 by 30, which lets the end of the test tell which image the
        // canvas holds.
        const QString small = writeJpeg(photos.filePath(QStringLiteral("plain.jpg")), 40, 30);
        DetectionView &detection = f->window->detection();
        // A detector as slow as a large photo makes the real one: it waits until the test lets it go.
        QSemaphore letGo;
        // Counts detector calls so the test knows when the first one is blocked.
        std::atomic<int> started = 0;
        ClassifierCache classifiers;
        detection.setCascadeDetector([&](const QString &cascadeFile, const DecodedImage &image) {
            ++started;
            // Each call blocks here until the test releases permits.
            letGo.acquire();
            return classifiers.detect(cascadeFile, image);
        });
        // The window goes before the stand-in's state, so no worker outlives what it uses.
        const auto release = qScopeGuard([&] {
            // The 100 permits let through every detector call that is blocked or still to come, so
            // none stays waiting when the window is destroyed.
            letGo.release(100);
            f.reset();
        });

        ImageBrowser &browser = f->window->browser();
        browser.setPathText(photos.path());
        browser.loadPathBoxTarget(big);
        // Waits until the photo's detection is blocked inside the detector.
        QTRY_COMPARE(started.load(), 1);
        QVERIFY(detection.isDetecting());
        // While blocked, detection reports busy and the status line names the photo.
        QCOMPARE(status(), QStringLiteral("Detecting objects in messi5.jpg..."));

        // The window answers while the photo is detected on: a click on the small image shows it.
        QListView *list = f->child<QListView>("ListBox1");
        // Row 1 is plain.jpg, which sorts after messi5.jpg.
        const QModelIndex smallEntry = list->model()->index(1, 0);
        QCOMPARE(smallEntry.data().toString(), QStringLiteral("plain.jpg"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(smallEntry).center());
        QCOMPARE(browser.currentFile(), small);
        // Releases the blocked photo detection and any call started for the small image.
        letGo.release(100);
        QVERIFY(f->waitForDetection());

        // The picture, the list, the caption, the current file and the crop prefix name one image.
        QCOMPARE(canvas().picture().size(), QSize(40, 30));
        QCOMPARE(list->selectionModel()->selectedIndexes().value(0).data().toString(), QStringLiteral("plain.jpg"));
        QVERIFY(f->window->windowTitle().endsWith(QStringLiteral(" plain.jpg")));
        QCOMPARE(browser.currentFile(), small);
        QCOMPARE(detection.defaultPrefix(), QStringLiteral("plain-"));
        QCOMPARE(detections().size(), 0);
        // The log ends with the small image's empty result.
        QCOMPARE(logLines().last(), QStringLiteral("total found: 0"));
        QCOMPARE(logLines().count(QStringLiteral("total found: 2")), 1); // only the first showing of the photo

        // An annotation goes to the small image's files.
        QTest::mouseClick(button("tbAnnotation"), Qt::LeftButton);
        QVERIFY(button("tbAnnotation")->isChecked());
        f->child<QLineEdit>("edtAnnotation")->setText(QStringLiteral("face"));
        f->window->selectionMarker().setMarkerRect(ImageRect::fromSize(2, 2, 10, 10));
        // The right click in annotation mode writes the marker as a box for the small image.
        clickAt(QPoint(5, 5), Qt::RightButton);
        QVERIFY(QFile::exists(photos.filePath(QStringLiteral("plain.bboxes.tsv"))));
        QVERIFY(!QFile::exists(photos.filePath(QStringLiteral("messi5.bboxes.tsv"))));
        // Removes the small image's box files and the image itself, since the photo folder
        // outlives this test.
        QFile::remove(photos.filePath(QStringLiteral("plain.bboxes.tsv")));
        QFile::remove(photos.filePath(QStringLiteral("plain.bboxes.labels.tsv")));
        QFile::remove(small);
    }

    void damagedImagesAndCascadesLeaveTheWindowWorking()
    {
        QFile bomb(photos.filePath(QStringLiteral("bomb.jpg")));
        QVERIFY(bomb.open(QIODevice::WriteOnly));
        // jpegClaiming writes a JPEG whose header claims 30000 by 30000 pixels; the picture is
        // refused and the log names the claimed size.
        bomb.write(jpegClaiming(30000, 30000));
        bomb.close();
        showPhoto(bomb.fileName());
        QVERIFY(canvas().picture().isNull());
        QCOMPARE(detections().size(), 0);
        QVERIFY(logLines().last().contains(bomb.fileName() + QStringLiteral(" is 30000 x 30000 pixels")));

        QFile cascade(cascadeFolder().classifierFile());
        QVERIFY(cascade.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the trained classifier with a short XML document; detecting with it then logs
        // an error.
        cascade.write("<?xml version=\"1.0\"?>\n<opencv_storage>\n<size>3</size>\n</opencv_storage>\n");
        cascade.close();
        // Remembered so the check below shows that the failed detection leaves the marker where it
        // was.
        const ImageRect markerBounds = f->window->selectionMarker().markerRect();
        showPhoto(photos.filePath(QStringLiteral("messi5.jpg")));
        // The photo still shows at its full 548 by 342 size though its detection failed.
        QCOMPARE(canvas().picture().size(), QSize(548, 342));
        QVERIFY(logLines().last().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(detections().size(), 0);
        QCOMPARE(f->window->selectionMarker().markerRect(), markerBounds);
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::DetectionViewTest)
#include "detectionview_test.moc"
