/*
 * Drives the main window through WindowFixture over a temporary folder of small JPEGs, written
 * once in initTestCase along with a PNG and a .jpg that holds no JPEG data. Each test starts a
 * fresh window on a folder or a file, then works the list, the path box, the load dialog, the
 * keyboard and the canvas. It checks the file shown, the list entries and selection, the log, and
 * the picture's transform. Every test shares the photos folder, so none of them writes to it after
 * setup.
 */
#include "detect/ui/detectionview.h"
#include "picture/ui/picturecanvas.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTest>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <fcntl.h>
#include <unistd.h>

namespace rastrel {

class BrowsingTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the files written in initTestCase last for every test.
    QTemporaryDir photos;
    QString photoPath(const QString &name) const { return photos.path() + u'/' + name; }

    // edtCurrentFilename holds the full path of the file shown, which is how the tests tell which
    // image is open.
    static QString shownFile(WindowFixture &f) { return f.child<QLineEdit>("edtCurrentFilename")->text(); }
    static bool anyEntrySelected(WindowFixture &f)
    {
        return f.child<QListView>("ListBox1")->selectionModel()->hasSelection();
    }

private slots:
    void initTestCase()
    {
        writeJpeg(photoPath(QStringLiteral("a.jpg")), 40, 30, Qt::red);
        writeJpeg(photoPath(QStringLiteral("B.JPEG")), 50, 20, Qt::green);
        writeJpeg(photoPath(QStringLiteral("c.jpg")), 64, 48, Qt::blue);
        // The extra true argument is passed only for the file that aGreyJpegIsShownGrey reads.
        writeJpeg(photoPath(QStringLiteral("grey.jpg")), 10, 10, Qt::gray, true);
        writeJpeg(photoPath(QStringLiteral("photo.png")), 10, 10);
        QFile broken(photoPath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Named .jpg so that it is listed, but its content cannot be decoded;
        // anUndecodableJpegGivesEmptyPictures opens it.
        broken.write("not a jpeg at all");
    }

    void startWithAFolderListsItsJpegsAndShowsTheFirst()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
        // Five entries: the PNG is left out, and broken.jpg is kept because only the name decides.
        // The entries are compared as sets because their order follows natural name order.
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()),
            (QSet<QString>{"a.jpg", "B.JPEG", "c.jpg", "grey.jpg", "broken.jpg"}));
        QCOMPARE(shownFile(f), photoPath(entries.first()));
        QVERIFY(f.window->windowTitle().endsWith(u' ' + entries.first()));
        // The first showing re-opens the shown image and selects its entry...
        QCOMPARE(f.child<QListView>("ListBox1")->currentIndex().data().toString(), entries.first());
        // ...while loading the folder shows the first listed image but selects no entry.
        f.window->browser().loadPathBoxTarget();
        QCOMPARE(shownFile(f), photoPath(entries.first()));
        QVERIFY(!anyEntrySelected(f));
    }

    void aNameThatIsNotUtf8IsLeftOutWithOneLogLine()
    {
        QTemporaryDir folder;
        writeJpeg(folder.filePath(QStringLiteral("good.jpg")), 8, 8);
        // Two names, each holding a byte that is not UTF-8; both must be named in one log line,
        // separated by a comma.
        for (const char *name : {"/bad\xE9.jpg", "/worse\xFF.jpg"}) {
            const int descriptor = ::open((QFile::encodeName(folder.path()) + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(descriptor >= 0);
            ::close(descriptor);
        }
        WindowFixture f;
        f.start(folder.path());
        QCOMPARE(f.window->imageListEntries(), QStringList{QStringLiteral("good.jpg")});
        // Only the last line of Memo1 is compared, so earlier log lines do not matter.
        QCOMPARE(f.child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n').last(),
            QStringLiteral("Left out of the image list, their names are not valid UTF-8: bad\ufffd.jpg, worse\ufffd.jpg"));
    }

    void startWithoutArgumentListsTheExecutableFolder()
    {
        WindowFixture f;
        // Written before start, so the listing of the executable folder finds it.
        writeJpeg(f.exeFolder() + QStringLiteral("beside.jpg"), 8, 8);
        f.start();
        // Edit1 is the path box; with no argument it holds the executable folder.
        QCOMPARE(f.child<QLineEdit>("Edit1")->text(), f.exeFolder());
        QCOMPARE(f.window->imageListEntries(), QStringList{QStringLiteral("beside.jpg")});
        QCOMPARE(shownFile(f), f.exeFolder() + QStringLiteral("beside.jpg"));
    }

    void clickingAnEntryShowsItUnenlarged()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
        const int row = entries.indexOf(QStringLiteral("c.jpg"));
        QListView *list = f.child<QListView>("ListBox1");
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // Clicks the middle of the row's cell in the viewport, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shownFile(f), photoPath(QStringLiteral("c.jpg")));
        // The picture and prefix are checked only once detection has finished.
        QVERIFY(f.waitForDetection());
        PictureCanvas &canvas = f.window->canvas();
        QCOMPARE(canvas.picture().size(), QSize(64, 48));
        // The default prefix is the file's base name and a hyphen: c.jpg gives c-.
        QCOMPARE(f.window->detection().defaultPrefix(), QStringLiteral("c-"));
        // A small picture is fitted without enlarging it: 1:1 in the middle of the view.
        QCOMPARE(canvas.transform().scale(), 1.0);
        // The picture's centre, 32,24 of 64 by 48, must map to the view centre within one pixel of
        // rounding.
        const QPoint middle = canvas.transform().toView(QPointF(32, 24)).toPoint();
        QVERIFY(qAbs(middle.x() - canvas.width() / 2) <= 1 && qAbs(middle.y() - canvas.height() / 2) <= 1);
        // Grabbing the painted canvas checks that the pixel actually drawn there is blue.
        const QColor centre = canvas.grab().toImage().pixelColor(middle);
        QVERIFY2(centre.blue() > 200 && centre.red() < 60, qPrintable(centre.name()));
    }

    void keyboardMovesShowTheSelectedImage()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
        f.child<QListView>("ListBox1")->setFocus();
        QTest::keyClick(f.child<QListView>("ListBox1"), Qt::Key_Down);
        QTest::keyClick(f.child<QListView>("ListBox1"), Qt::Key_Down);
        // The row reached is read back from the list, and the shown file must follow it.
        const int row = f.child<QListView>("ListBox1")->currentIndex().row();
        QVERIFY(row >= 0);
        QCOMPARE(shownFile(f), photoPath(entries[row]));
    }

    void enterInThePathBoxShowsAFileWithoutRelisting()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList before = f.window->imageListEntries();
        f.child<QLineEdit>("Edit1")->clear();
        f.child<QLineEdit>("Edit1")->setFocus();
        // Any existing file is shown, whatever its extension.
        QTest::keyClicks(f.child<QLineEdit>("Edit1"), photoPath(QStringLiteral("photo.png")));
        QTest::keyClick(f.child<QLineEdit>("Edit1"), Qt::Key_Return);
        QCOMPARE(shownFile(f), photoPath(QStringLiteral("photo.png")));
        // Showing a file from the path box does not re-list the folder, even for a PNG that is not
        // in the list.
        QCOMPARE(f.window->imageListEntries(), before);
        QVERIFY(f.window->isVisible());
    }

    void enterOnAMissingPathDoesNothing()
    {
        WindowFixture f;
        f.start(photos.path());
        const QString shown = shownFile(f);
        f.child<QLineEdit>("Edit1")->setText(photoPath(QStringLiteral("nothing-here")));
        // Key_Enter from the keypad, where the previous test used Return; a missing path leaves
        // both the shown file and the five entries as they were.
        QTest::keyClick(f.child<QLineEdit>("Edit1"), Qt::Key_Enter);
        QCOMPARE(shownFile(f), shown);
        QCOMPARE(f.window->imageListEntries().size(), 5);
    }

    void anUndecodableJpegGivesEmptyPictures()
    {
        WindowFixture f;
        f.start(photos.path());
        f.window->browser().openImage(photoPath(QStringLiteral("broken.jpg")));
        QCOMPARE(shownFile(f), photoPath(QStringLiteral("broken.jpg")));
        // A decoding failure gives a null picture, while the shown name and the prefix still
        // follow the file.
        QVERIFY(f.window->canvas().picture().isNull());
        QCOMPARE(f.window->detection().defaultPrefix(), QStringLiteral("broken-"));
    }

    void aGreyJpegIsShownGrey()
    {
        WindowFixture f;
        f.start(photoPath(QStringLiteral("grey.jpg")));
        // Equal channels show that no colour was added to the grey image.
        const QColor pixel = f.window->canvas().picture().pixelColor(5, 5);
        QCOMPARE(pixel.red(), pixel.green());
        QCOMPARE(pixel.green(), pixel.blue());
    }

    void theLoadButtonRelistsAndSelectsTheChosenFile()
    {
        WindowFixture f;
        // Starts in the executable folder, so choosing c.jpg moves the window to another folder.
        f.start(f.exeFolder());
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select jpeg file to load, or a directory"));
        dialog->selectFile(photoPath(QStringLiteral("c.jpg")));
        // Invoked by name, as if the user had confirmed the dialog.
        QMetaObject::invokeMethod(dialog, "accept");
        // Choosing a file sets the path box to its folder with a trailing slash, re-lists the five
        // entries and selects the chosen one.
        QCOMPARE(f.child<QLineEdit>("Edit1")->text(), photos.path() + u'/');
        QCOMPARE(f.window->imageListEntries().size(), 5);
        QCOMPARE(shownFile(f), photoPath(QStringLiteral("c.jpg")));
        QCOMPARE(f.child<QListView>("ListBox1")->currentIndex().data().toString(), QStringLiteral("c.jpg"));
        QVERIFY(anyEntrySelected(f));
    }

    void cancellingTheLoadDialogChangesNothing()
    {
        WindowFixture f;
        f.start(photos.path());
        const QString shown = shownFile(f);
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        QMetaObject::invokeMethod(f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1")), "reject");
        // Cancelling leaves the path box exactly as start set it, without a trailing slash.
        QCOMPARE(f.child<QLineEdit>("Edit1")->text(), photos.path());
        QCOMPARE(shownFile(f), shown);
    }

    void theLoadDialogOffersNoFileWhenThePathBoxNamesNone()
    {
        WindowFixture f;
        f.start(photos.path());
        auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1"));
        // First a file is chosen; the next time the path box names a folder, so no file is offered.
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        dialog->selectFile(photoPath(QStringLiteral("c.jpg")));
        QMetaObject::invokeMethod(dialog, "accept");
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        // The dialog's file name box stays empty, so no file is preselected.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QString());
        QMetaObject::invokeMethod(dialog, "reject");
    }

    void aLargePhotoIsFittedAndEveryPartCanBeReached()
    {
        QTemporaryDir folder;
        // 3000 by 2000 is larger than the view, so the fit must scale down.
        const QString big = writeJpeg(folder.filePath(QStringLiteral("big.jpg")), 3000, 2000, Qt::yellow);
        WindowFixture f;
        f.start(big);
        PictureCanvas &canvas = f.window->canvas();
        // Fitted: the whole photo in the view.
        QVERIFY(canvas.transform().scale() < 1);
        const QRectF shown = canvas.transform().toView(ImageRect{0, 0, 3000, 2000});
        // Half a pixel of slack allows for rounding at the edges of the fitted rectangle.
        QVERIFY(QRectF(canvas.rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown));
        // At 1:1 the wheel pans to the bottom-right corner.
        canvas.showActualSize();
        QCOMPARE(canvas.transform().scale(), 1.0);
        // Sixty wheel steps of -120 on both axes scroll right and down further than needed.
        // Panning must stop at the edge with the last pixel, 2999,1999, inside the view.
        for (int step = 0; step < 60; ++step) {
            QWheelEvent wheel(QPointF(10, 10), canvas.mapToGlobal(QPointF(10, 10)), {}, {-120, -120}, Qt::NoButton,
                {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&canvas, &wheel);
        }
        const QPointF corner = canvas.transform().toView(QPointF(2999, 1999));
        QVERIFY2(QRectF(canvas.rect()).contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY(f.window->minimumSize().width() >= 400 && f.window->minimumSize().height() >= 400);
    }

    void tbShowHidesAndShowsTheDetections()
    {
        WindowFixture f;
        f.start(photos.path());
        QToolButton *show = f.child<QToolButton>("tbShow");
        // imageIndex is the button's icon index: 3 while detections show, 4 while they are hidden.
        QCOMPARE(show->property("imageIndex").toInt(), 3);
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(!f.window->detection().detectionsShown());
        QCOMPARE(show->property("imageIndex").toInt(), 4);
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(f.window->detection().detectionsShown());
        QCOMPARE(show->property("imageIndex").toInt(), 3);
    }

    void pageKeysAndDAndAMoveThroughTheList()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
        QVERIFY(entries.size() >= 3);
        // The window must be active for the key clicks to reach the canvas.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.window->canvas().setFocus();
        QCOMPARE(shownFile(f), photoPath(entries[0]));
        QTest::keyClick(&f.window->canvas(), Qt::Key_PageDown);
        QCOMPARE(shownFile(f), photoPath(entries[1]));
        QTest::keyClick(&f.window->canvas(), Qt::Key_D);
        QCOMPARE(shownFile(f), photoPath(entries[2]));
        // Moving by key also moves the list's current row.
        QCOMPARE(f.child<QListView>("ListBox1")->currentIndex().row(), 2);
        QTest::keyClick(&f.window->canvas(), Qt::Key_PageUp);
        // PageUp and A each step back one entry, so from the third entry the first is shown again.
        QTest::keyClick(&f.window->canvas(), Qt::Key_A);
        QCOMPARE(shownFile(f), photoPath(entries[0]));
        // Past the first entry nothing changes; in a text box the letters are typed.
        QTest::keyClick(&f.window->canvas(), Qt::Key_A);
        QCOMPARE(shownFile(f), photoPath(entries[0]));
        auto *label = f.child<QLineEdit>("edtAnnotation");
        label->setFocus();
        QTest::keyClick(label, Qt::Key_D);
        QCOMPARE(shownFile(f), photoPath(entries[0]));
        QVERIFY(label->text().endsWith(u'd'));
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::BrowsingTest)
#include "browsing_test.moc"
