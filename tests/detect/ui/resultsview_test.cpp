/*
 * Checks the results view: in detect mode the window swaps the design boxes of the current image
 * for the detection results read from the image's labelrois file, shows the score filter bar, and
 * hides results whose score is not above the slider's percentage. initTestCase writes three images
 * once for all tests, results for a.jpg and b.jpg, and design boxes for a.jpg only. The filter
 * button narrows the image list to images with a result above the threshold, and waits for the
 * answer about unsaved edits before it does.
 */
#include "annotate/ui/annotationboxes.h"
#include "base/ui/filejobrunner.h"
#include "detect/ui/scorefilterbar.h"
#include "support/windowfixture.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace rastrel {

class ResultsViewTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir photos;
    QString photoPath(const QString &name) const { return photos.path() + u'/' + name; }

    static void writeBytes(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QStringList visibleLabels(WindowFixture &f)
    {
        QStringList labels;
        for (const AnnotationBox &box : f.window->annotationBoxes().boxes()) {
            if (box.visible)
                labels.append(box.label);
        }
        return labels;
    }

private slots:
    void initTestCase()
    {
        writeJpeg(photoPath("a.jpg"), 200, 150);
        writeJpeg(photoPath("b.jpg"), 200, 150);
        writeJpeg(photoPath("c.jpg"), 200, 150);
        // Fields may be split by tabs or spaces; "0,51" is read with a comma as decimal point and
        // the extra field is ignored, while the "five" line has only three coordinates and is not
        // loaded, which leaves three results.
        writeBytes(photoPath("a.jpg.bboxes.labelrois.tsv"),
            "car\t0.93\t10\t20\t110\t80\r\ndog 0.50 20 30 60 70\r\ncat\t0,51\t5\t5\t50\t50\tmore\r\nfive 0.99 1 2 3\r\n");
        writeBytes(photoPath("b.jpg.bboxes.labelrois.tsv"), "car\t0.90\t1\t2\t3\t4\r\n");
        // The design boxes of a.jpg: one box, shown outside detect mode.
        writeBytes(photoPath("a.bboxes.tsv"), "1\t2\t3\t4\r\n");
    }

    void theResultsViewShowsBoxesAboveTheThreshold()
    {
        WindowFixture f;
        f.start(photos.path());
        QVERIFY(!f.child<ScoreFilterBar>("Panel5")->isVisible());
        QCOMPARE(f.window->annotationBoxes().boxes().size(), 1);
        f.child<QSlider>("trbDetectionPrecentage")->setValue(50);
        QTest::mouseClick(f.child<QToolButton>("tbDetect"), Qt::LeftButton);
        QVERIFY(f.child<QToolButton>("tbDetect")->isChecked());
        QVERIFY(!f.child<QToolButton>("tbDesign")->isChecked());
        QVERIFY(f.child<ScoreFilterBar>("Panel5")->isVisible());
        // Three results load: car, dog and cat.
        QCOMPARE(f.window->annotationBoxes().boxes().size(), 3);
        // Results are in image pixels, as the box files are.
        const AnnotationBox &car = f.window->annotationBoxes().boxes().first();
        // Coordinates 10 20 110 80 are corners, giving a box at (10, 20) with width 100 and height
        // 60; tag holds the score as a percentage, 0.93 giving 93.
        QCOMPARE(car.rect, ImageRect::fromSize(10, 20, 100, 60));
        QCOMPARE(car.tag, 93);
        // At 50, dog at 0.50 is hidden and cat at 0.51 shown: a result must score above the
        // threshold.
        QCOMPARE(visibleLabels(f), (QStringList{"car", "cat"}));
        f.child<QSlider>("trbDetectionPrecentage")->setValue(90);
        QCOMPARE(visibleLabels(f), QStringList{"car"});

        QTest::mouseClick(f.child<QToolButton>("tbDesign"), Qt::LeftButton);
        QVERIFY(!f.child<QToolButton>("tbDetect")->isChecked());
        QVERIFY(!f.child<ScoreFilterBar>("Panel5")->isVisible());
        QCOMPARE(f.window->annotationBoxes().boxes().size(), 1);
        QCOMPARE(f.window->annotationBoxes().boxes().first().rect, (ImageRect{1, 2, 3, 4}));
    }

    void filterKeepsTheImagesWithAResultAboveTheThreshold()
    {
        WindowFixture f;
        f.start(photos.path());
        QTest::mouseClick(f.child<QToolButton>("tbDetect"), Qt::LeftButton);
        f.child<QSlider>("trbDetectionPrecentage")->setValue(90);
        QTest::mouseClick(f.child<QPushButton>("btnFilter"), Qt::LeftButton);
        // At 90 only a.jpg keeps a result (car 0.93); b.jpg's 0.90 is not above it. QTRY waits for
        // the filter to finish.
        QTRY_COMPARE(f.window->imageListEntries(), QStringList{"a.jpg"});
        f.child<QSlider>("trbDetectionPrecentage")->setValue(0);
        QTest::mouseClick(f.child<QPushButton>("btnFilter"), Qt::LeftButton);
        // At 0 every image returns, including c.jpg, which has no results file.
        QTRY_COMPARE(f.window->imageListEntries(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    }

    // The question about unsaved edits is answered after the click has been handled, as a user
    // answers: nothing is listed or filtered before the answer, and the filter is what remains.
    void filterWaitsForTheAnswerAboutUnsavedEdits()
    {
        WindowFixture f;
        f.start(photos.path());
        QTest::mouseClick(f.child<QToolButton>("tbDetect"), Qt::LeftButton);
        f.window->annotationBoxes().setSelectedAnnotation(0);
        f.window->annotationBoxes().removeSelected();
        QVERIFY(f.window->annotationBoxes().isModified());
        f.child<QSlider>("trbDetectionPrecentage")->setValue(90);
        f.messages.expectQuestionAnsweredLater(
            QStringLiteral("The boxes of a.jpg have changes that are not saved. Save them?"));
        QTest::mouseClick(f.child<QPushButton>("btnFilter"), Qt::LeftButton);
        QVERIFY(f.messages.questionOpen());
        // While the question is open the list is still unfiltered.
        QCOMPARE(f.window->imageListEntries(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
        // Discarding drops the box removal; only then does the filter job run and leave a.jpg
        // alone.
        f.messages.answerOpenQuestion(MessageButton::Discard);
        QTRY_VERIFY(!f.window->fileJobs().isRunning());
        QCOMPARE(f.window->imageListEntries(), QStringList{"a.jpg"});
        QVERIFY(!f.window->annotationBoxes().isModified());
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::ResultsViewTest)
#include "resultsview_test.moc"
