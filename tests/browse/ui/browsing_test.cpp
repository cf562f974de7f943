#include "detect/ui/pictureview.h"
#include "support/windowfixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

namespace rastrel {

class BrowsingTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir photos;
    QString photoPath(const QString &name) const { return photos.path() + u'/' + name; }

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
        writeJpeg(photoPath(QStringLiteral("grey.jpg")), 10, 10, Qt::gray, true);
        writeJpeg(photoPath(QStringLiteral("photo.png")), 10, 10);
        QFile broken(photoPath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a jpeg at all");
    }

    void startWithAFolderListsItsJpegsAndShowsTheFirst()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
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
        for (const char *name : {"/bad\xE9.jpg", "/worse\xFF.jpg"}) {
            const int descriptor = ::open((QFile::encodeName(folder.path()) + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(descriptor >= 0);
            ::close(descriptor);
        }
        WindowFixture f;
        f.start(folder.path());
        QCOMPARE(f.window->imageListEntries(), QStringList{QStringLiteral("good.jpg")});
        QCOMPARE(f.child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n').last(),
            QStringLiteral("Left out of the image list, their names are not valid UTF-8: bad\ufffd.jpg, worse\ufffd.jpg"));
    }

    void startWithoutArgumentListsTheExecutableFolder()
    {
        WindowFixture f;
        writeJpeg(f.exeFolder() + QStringLiteral("beside.jpg"), 8, 8);
        f.start();
        QCOMPARE(f.child<QLineEdit>("Edit1")->text(), f.exeFolder());
        QCOMPARE(f.window->imageListEntries(), QStringList{QStringLiteral("beside.jpg")});
        QCOMPARE(shownFile(f), f.exeFolder() + QStringLiteral("beside.jpg"));
    }

    void clickingAnEntryShowsItAtNaturalSize()
    {
        WindowFixture f;
        f.start(photos.path());
        const QStringList entries = f.window->imageListEntries();
        const int row = entries.indexOf(QStringLiteral("c.jpg"));
        QListView *list = f.child<QListView>("ListBox1");
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shownFile(f), photoPath(QStringLiteral("c.jpg")));
        QVERIFY(f.waitForDetection());
        QCOMPARE(f.child<PictureView>("Image1")->picture().size(), QSize(64, 48));
        QCOMPARE(f.child<PictureView>("Image3")->picture().size(), QSize(64, 48));
        QCOMPARE(f.child<PictureView>("Image2")->picture().size(), QSize(64, 48));
        QCOMPARE(f.window->pictures().defaultPrefix(), QStringLiteral("c-"));
        // The picture sits at 3,3 in the image area, unscaled.
        QCOMPARE(f.child<PictureView>("Image1")->pos(), QPoint(3, 3));
        const QColor centre = f.child<PictureView>("Image1")->grab().toImage().pixelColor(32, 24);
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
        QCOMPARE(f.window->imageListEntries(), before);
        QVERIFY(f.window->isVisible());
    }

    void enterOnAMissingPathDoesNothing()
    {
        WindowFixture f;
        f.start(photos.path());
        const QString shown = shownFile(f);
        f.child<QLineEdit>("Edit1")->setText(photoPath(QStringLiteral("nothing-here")));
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
        QVERIFY(f.child<PictureView>("Image1")->picture().isNull());
        QVERIFY(f.child<PictureView>("Image3")->picture().isNull());
        QCOMPARE(f.window->pictures().defaultPrefix(), QStringLiteral("broken-"));
    }

    void aGreyJpegIsShownGrey()
    {
        WindowFixture f;
        f.start(photoPath(QStringLiteral("grey.jpg")));
        const QColor pixel = f.child<PictureView>("Image1")->picture().pixelColor(5, 5);
        QCOMPARE(pixel.red(), pixel.green());
        QCOMPARE(pixel.green(), pixel.blue());
    }

    void theLoadButtonRelistsAndSelectsTheChosenFile()
    {
        WindowFixture f;
        f.start(f.exeFolder());
        QTimer::singleShot(0, f.window.get(), [&] {
            auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1"));
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select jpeg file to load, or a directory"));
            dialog->selectFile(photoPath(QStringLiteral("c.jpg")));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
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
        QTimer::singleShot(0, f.window.get(), [&] {
            QMetaObject::invokeMethod(f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1")), "reject");
        });
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(f.child<QLineEdit>("Edit1")->text(), photos.path());
        QCOMPARE(shownFile(f), shown);
    }

    void theLoadDialogOffersNoFileWhenThePathBoxNamesNone()
    {
        WindowFixture f;
        f.start(photos.path());
        auto *dialog = f.window->findChild<QFileDialog *>(QStringLiteral("OpenDialog1"));
        // First a file is chosen; the next time the path box names a folder, so no file is offered.
        QTimer::singleShot(0, f.window.get(), [&] {
            dialog->selectFile(photoPath(QStringLiteral("c.jpg")));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        QString offered = QStringLiteral("unset");
        QTimer::singleShot(0, f.window.get(), [&] {
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        QTest::mouseClick(f.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(offered, QString());
    }

    void everyPartOfALargePhotoCanBeScrolledTo()
    {
        QTemporaryDir folder;
        const QString big = writeJpeg(folder.filePath(QStringLiteral("big.jpg")), 3000, 2000, Qt::yellow);
        WindowFixture f;
        f.start(big);
        auto *picture = f.child<PictureView>("Image1");
        auto *scroll = f.child<QScrollArea>("ImageScroll");
        // The picture keeps 1:1 and its place at 3,3; the area scrolls to its bottom-right corner.
        QCOMPARE(picture->pos(), QPoint(3, 3));
        QVERIFY(picture->width() >= 3000 && picture->height() >= 2000);
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        const QPoint corner = picture->mapTo(scroll->viewport(), QPoint(2999, 1999));
        QVERIFY2(scroll->viewport()->rect().contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY(f.window->minimumSize().width() >= 400 && f.window->minimumSize().height() >= 400);
    }

    void tbShowSwitchesBetweenThePictures()
    {
        WindowFixture f;
        f.start(photos.path());
        QToolButton *show = f.child<QToolButton>("tbShow");
        QCOMPARE(show->property("imageIndex").toInt(), 3);
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(f.child<PictureView>("Image1")->isHidden());
        QVERIFY(!f.child<PictureView>("Image3")->isHidden());
        QCOMPARE(show->property("imageIndex").toInt(), 4);
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(!f.child<PictureView>("Image1")->isHidden());
        QVERIFY(f.child<PictureView>("Image3")->isHidden());
        QCOMPARE(show->property("imageIndex").toInt(), 3);
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::BrowsingTest)
#include "browsing_test.moc"
