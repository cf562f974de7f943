/*
 * These tests check that closing the main window writes rastrel.ini into the folder given to
 * WindowFixture, and that the next start restores the window from it. The saved items are its
 * placement, pane sizes, command states, image list and current image. Data-driven cases pass
 * WindowStep lambdas as table columns: one arranges the first window before closing, and another
 * checks the second window opened on the same folder. The saved text is compared line by line with
 * golden files whose placeholders are replaced by this machine's screen size, density and photo
 * folder. The remaining cases write a damaged or hand-written file first, then check the lines on
 * the Memo1 console and what was still restored.
 */
#include "support/windowfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QAction>
#include <QToolButton>

#include <functional>

namespace rastrel {

using WindowStep = std::function<void(WindowFixture &)>;

} // namespace rastrel

// Lets a std::function serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(rastrel::WindowStep)

namespace rastrel {

namespace {

// RASTREL_TEST_DATA is a string literal joined to the subfolder at compile time.
const QString kGoldenFolder = QStringLiteral(RASTREL_TEST_DATA "/settings/window/");
// Saved as NormPos=20,30,660,510, the left, top, right and bottom edges: 20+640=660 and
// 30+480=510.
const QRect kArrangedGeometry(20, 30, 640, 480);

QString settingsPath(const QString &exeFolder)
{
    // exeFolder must already end with a slash; every caller appends u'/'.
    return exeFolder + QStringLiteral("rastrel.ini");
}

void writeSettings(const QString &exeFolder, const QByteArray &text)
{
    QFile file(settingsPath(exeFolder));
    // On a failed open QVERIFY returns from this function, so nothing is written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString savedSettings(const QString &exeFolder)
{
    QFile file(settingsPath(exeFolder));
    // A missing file yields readable text, so a comparison fails naming it instead of comparing
    // against an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no settings file)");
    return QString::fromUtf8(file.readAll());
}

// This machine's values in place of the placeholders the golden files hold for them.
QString withMachineValues(QString text, const QHash<QString, QString> &more = {})
{
    // Requires a primary screen; a 1920 by 1080 screen turns ${DESKTOP} into "1920x1080".
    const QScreen &screen = *QGuiApplication::primaryScreen();
    text.replace(QStringLiteral("${DESKTOP}"),
        QStringLiteral("%1x%2").arg(screen.size().width()).arg(screen.size().height()));
    text.replace(QStringLiteral("${PPI}"), QString::number(qRound(screen.logicalDotsPerInch())));
    // Caller placeholders such as ${FOLDER} are replaced after the machine values.
    for (auto at = more.cbegin(); at != more.cend(); ++at)
        text.replace(at.key(), at.value());
    return text;
}

QString golden(const QString &name, const QHash<QString, QString> &placeholders)
{
    QFile file(kGoldenFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no golden file %s", qPrintable(name));
    return withMachineValues(QString::fromUtf8(file.readAll()), placeholders);
}

// Compares line by line, so a failure names the first line that differs.
void compareText(const QString &actual, const QString &expected)
{
    // The file uses CRLF line ends. "a\r\nb\r\n" splits into "a", "b" and "", so a missing final
    // break also counts as a difference.
    const QStringList actualLines = actual.split(QStringLiteral("\r\n"));
    const QStringList expectedLines = expected.split(QStringLiteral("\r\n"));
    // The shared lines are compared first so the first differing line is named; only then are the
    // counts compared.
    for (qsizetype i = 0; i < qMin(actualLines.size(), expectedLines.size()); ++i)
        QCOMPARE(actualLines[i], expectedLines[i]);
    QCOMPARE(actualLines.size(), expectedLines.size());
}

QStringList loggedLines(WindowFixture &f)
{
    QStringList lines = f.child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n');
    // A console holding only its title, or nothing at all, leaves an empty list.
    lines.removeFirst(); // the console's title line
    return lines;
}

// Expects exactly two panes, with index 0 or 1. The other pane absorbs the change so the total
// stays the same. For example, sizes {300, 500} with index 0 and extent 150 become {150, 650}.
void setPane(WindowFixture &f, const char *splitter, int index, int extent)
{
    auto *panes = f.child<QSplitter>(splitter);
    QList<int> sizes = panes->sizes();
    sizes[1 - index] += sizes[index] - extent;
    sizes[index] = extent;
    panes->setSizes(sizes);
}

// A placement and pane sizes unlike the designed ones.
void arrangeWindow(WindowFixture &f)
{
    // verifyArrangement checks the resulting sizes on ListBox1, ScrollBox1, Memo1 and Panel3.
    f.window->setGeometry(kArrangedGeometry);
    setPane(f, "Splitter1", 0, 150);
    setPane(f, "Splitter2", 1, 200);
    setPane(f, "Splitter3", 1, 90);
    setPane(f, "Splitter4", 1, 160);
}

void verifyArrangement(WindowFixture &f)
{
    QCOMPARE(f.window->geometry(), kArrangedGeometry);
    QCOMPARE(f.child<QWidget>("ListBox1")->width(), 150);
    QCOMPARE(f.child<QWidget>("ScrollBox1")->width(), 200);
    QCOMPARE(f.child<QWidget>("Memo1")->height(), 90);
    QCOMPARE(f.child<QWidget>("Panel3")->height(), 160);
    // The gauges sit directly above the status bar, the lowest control.
    const QWidget *gauges = f.child<QWidget>("GridPanel1");
    // The bottom edge of GridPanel1, mapped into window coordinates, must equal the top of the
    // status bar.
    QCOMPARE(gauges->mapTo(f.window.get(), QPoint(0, gauges->height())).y(), f.window->statusBar()->y());
}

void clickEntry(WindowFixture &f, const QString &name)
{
    auto *list = f.child<QListView>("ListBox1");
    // Assumes the view's rows follow the window's entry order. A name not in the list fails here
    // before any click.
    const int row = int(f.window->imageListEntries().indexOf(name));
    QVERIFY(row >= 0);
    // A real mouse click on the centre of the row, so the window reacts as it does to a user and
    // not to a direct selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

QString selectedEntry(WindowFixture &f)
{
    const QModelIndexList selected = f.child<QListView>("ListBox1")->selectionModel()->selectedIndexes();
    // An empty string when nothing is selected.
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

QToolButton *button(WindowFixture &f, const char *name)
{
    return f.child<QToolButton>(name);
}

// The command behind a tool button: its state is what the button shows.
QAction *command(WindowFixture &f, const char *name)
{
    // Looks the action up by object name. Setting it checked is how the arrange steps change a
    // state that verify later reads from the button with the same name.
    return f.child<QAction>(name);
}

} // namespace

// Each case uses its own temporary executable folder. The two photo folders below are shared by
// all cases and filled once.
class SettingsTest : public QObject
{
    Q_OBJECT

private:
    // A folder name outside ASCII: the settings file keeps any path.
    QTemporaryDir photos{QDir::tempPath() + QStringLiteral("/Fotos j\u00F6rg \u20AC-XXXXXX")};
    // Holds only x.jpg. It is the start folder a restored folder must override, and the window's
    // listing when nothing is restored.
    QTemporaryDir otherPhotos;
    // The trailing slash matches what Edit1 shows and what ${FOLDER} stands for in the golden
    // files.
    QString folder() const { return photos.path() + u'/'; }
    QString otherFolder() const { return otherPhotos.path() + u'/'; }

private slots:
    // Runs once before all cases: three images in photos and x.jpg in otherPhotos.
    void initTestCase()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            writeJpeg(folder() + QString::fromLatin1(name), 16, 12);
        writeJpeg(otherFolder() + QStringLiteral("x.jpg"), 16, 12);
    }

    // The columns are: the arrange step, the golden file, whether the second start is given
    // otherFolder, and the verify step.
    void closeAndReopenKeepsTheWindowAndItsWork_data()
    {
        QTest::addColumn<WindowStep>("arrange");
        QTest::addColumn<QString>("goldenFile");
        QTest::addColumn<bool>("startOnOtherFolder");
        QTest::addColumn<WindowStep>("verify");

        QTest::newRow("results view") << WindowStep([](WindowFixture &f) {
            // What the results view's button does to the controls kept.
            command(f, "tbDetect")->setChecked(true);
            command(f, "tbDesign")->setChecked(false);
            f.child<QWidget>("Panel5")->show();
            f.child<QSlider>("trbDetectionPrecentage")->setValue(40);
        }) << QStringLiteral("results-view.ini") << false << WindowStep([](WindowFixture &f) {
            QVERIFY(button(f, "tbDetect")->isChecked());
            QVERIFY(!button(f, "tbDesign")->isChecked());
            QVERIFY(f.child<QWidget>("Panel5")->isVisible());
            QCOMPARE(f.child<QSlider>("trbDetectionPrecentage")->value(), 40);
        });
        QTest::newRow("crop mode") << WindowStep([](WindowFixture &f) {
            command(f, "tbAdd")->setChecked(true);
            command(f, "tbAnnotation")->setChecked(false);
            f.child<QLineEdit>("edtAnnotation")->setText(QStringLiteral("Stra\u00DFenbahn = tram"));
        }) << QStringLiteral("crop-mode.ini") << false << WindowStep([](WindowFixture &f) {
            QVERIFY(button(f, "tbAdd")->isChecked());
            QVERIFY(!button(f, "tbAnnotation")->isChecked());
            // As designed until a mode button is clicked: the label panel shows, the crop button is off.
            QVERIFY(f.child<QWidget>("pnlAnnotation")->isVisible());
            QVERIFY(!button(f, "tbSaveCrop")->isEnabled());
            QVERIFY(!f.child<QWidget>("Panel5")->isVisible());
            QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("Stra\u00DFenbahn = tram"));
        });
        QTest::newRow("filtered list") << WindowStep([](WindowFixture &f) {
            // Narrows the list to b.jpg before clicking it, so the saved list holds a single
            // entry.
            f.window->browser().setImageListEntries({QStringLiteral("b.jpg")});
            clickEntry(f, QStringLiteral("b.jpg"));
        }) << QStringLiteral("filtered-list.ini") << false << WindowStep([](WindowFixture &f) {
            QCOMPARE(f.window->imageListEntries(), QStringList{QStringLiteral("b.jpg")});
            QCOMPARE(selectedEntry(f), QStringLiteral("b.jpg"));
        });
        // The second start is given otherFolder, yet the saved folder wins: Edit1 shows folder(),
        // and the list and selection come from it.
        QTest::newRow("folder argument replaced") << WindowStep([](WindowFixture &f) {
            clickEntry(f, QStringLiteral("c.jpg"));
        }) << QStringLiteral("third-image.ini") << true << WindowStep([](WindowFixture &f) {
            QCOMPARE(f.window->imageListEntries(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
            QCOMPARE(selectedEntry(f), QStringLiteral("c.jpg"));
            QVERIFY(f.window->windowTitle().endsWith(QStringLiteral(" c.jpg")));
        });
    }

    void closeAndReopenKeepsTheWindowAndItsWork()
    {
        QFETCH(WindowStep, arrange);
        QFETCH(QString, goldenFile);
        QFETCH(bool, startOnOtherFolder);
        QFETCH(WindowStep, verify);
        // Both fixtures use this folder, so the second start reads what the first close wrote.
        QTemporaryDir exe;
        const QString exeFolder = exe.path() + u'/';
        QString shownBeforeClose;
        {
            WindowFixture first(exe.path());
            first.start(folder());
            arrangeWindow(first);
            arrange(first);
            // Taken before close, to compare with the image restored at the second start.
            shownBeforeClose = first.window->browser().currentFile();
            QVERIFY(first.window->close());
            // Checked inside the scope, right after close. ${FOLDER} becomes the non-ASCII photo
            // path.
            compareText(savedSettings(exeFolder), golden(goldenFile, {{QStringLiteral("${FOLDER}"), folder()}}));
        }
        WindowFixture second(exe.path());
        // Attached before start so the loads made during start-up are counted.
        QSignalSpy opened(&second.window->browser(), &ImageBrowser::imageLoading);
        second.start(startOnOtherFolder ? otherFolder() : folder());
        // Once by the start-up listing, once by the restore; selecting the entry is no click.
        QCOMPARE(opened.count(), 2);
        // Shows the saved folder even when the start argument was otherFolder.
        QCOMPARE(second.child<QLineEdit>("Edit1")->text(), folder());
        QCOMPARE(second.window->browser().currentFile(), shownBeforeClose);
        verifyArrangement(second);
        verify(second);
        // A clean restore logs nothing to the console.
        QCOMPARE(loggedLines(second), QStringList());
    }

    // Five entries are saved first. The list then shrinks to the three images of folder(), and the
    // golden file holds what the next save must write.
    void aShrunkListDropsItsSurplusEntries()
    {
        QTemporaryDir exe;
        QTemporaryDir five;
        for (const char *name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
            writeJpeg(five.filePath(QString::fromLatin1(name)), 8, 8);
        {
            WindowFixture first(exe.path());
            first.start(five.path());
            QVERIFY(first.window->close());
            QVERIFY(savedSettings(exe.path() + u'/').contains(QStringLiteral("\r\nCount=5\r\n")));
        }
        WindowFixture second(exe.path());
        // Started with no folder, the list comes from the five saved entries.
        second.start();
        QCOMPARE(second.window->imageListEntries().size(), 5);
        arrangeWindow(second);
        auto *pathBox = second.child<QLineEdit>("Edit1");
        pathBox->setText(folder());
        // Return in the path box lists folder() in place of the five images.
        QTest::keyClick(pathBox, Qt::Key_Return);
        QVERIFY(second.window->close());
        compareText(savedSettings(exe.path() + u'/'),
            golden(QStringLiteral("three-of-five.ini"), {{QStringLiteral("${FOLDER}"), folder()}}));
    }

    void closingMaximisedKeepsTheNormalRectangle()
    {
        QTemporaryDir exe;
        {
            WindowFixture first(exe.path());
            first.start();
            first.window->setGeometry(kArrangedGeometry);
            first.window->showMaximized();
            QTRY_VERIFY(first.window->isMaximized());
            QVERIFY(first.window->close());
            const QString saved = savedSettings(exe.path() + u'/');
            QVERIFY2(saved.contains(QStringLiteral("\r\nShowCmd=3\r\n")), qPrintable(saved));
            // The saved rectangle is the arranged normal one, keyed by desktop size, not the
            // maximised one.
            QVERIFY2(saved.contains(withMachineValues(QStringLiteral("\r\nNormPos(${DESKTOP})=20,30,660,510\r\n"))),
                qPrintable(saved));
        }
        WindowFixture second(exe.path());
        second.start();
        QTRY_VERIFY(second.window->isMaximized());
        QCOMPARE(second.window->normalGeometry(), kArrangedGeometry);
    }

    void anUnreadableFileIsReportedAndTheWindowStillOpensAndCloses()
    {
        QTemporaryDir exe;
        // A folder named rastrel.ini makes the file impossible to open, both at start and at
        // close.
        QVERIFY(QDir(exe.path()).mkdir(QStringLiteral("rastrel.ini")));
        WindowFixture f(exe.path());
        f.start();
        QVERIFY(f.window->isVisible());
        const QString prefix = QStringLiteral("rastrel.ini: ");
        // Waits until exactly one line has been logged.
        QTRY_COMPARE(loggedLines(f).size(), 1);
        const QString reported = loggedLines(f).first();
        QVERIFY2(reported.startsWith(prefix + QStringLiteral("Cannot open file")), qPrintable(reported));
        // Closing cannot read the file either: the save shows the same error in a box and writes nothing.
        f.messages.expectMessage(reported.mid(prefix.size()));
        QVERIFY(f.window->close());
        QCOMPARE(f.messages.pending(), 0);
        // Still a folder, so the save replaced nothing.
        QVERIFY(QFileInfo(settingsPath(exe.path() + u'/')).isDir());
    }

    // A name with a line break cannot be a line of the file: it alone is left out, and the save goes on.
    void anImageNameWithALineBreakIsLeftOutAndTheRestIsSaved()
    {
        QTemporaryDir exe;
        QTemporaryDir odd;
        // A file name may hold a line break on the file systems this test runs on.
        for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("two\nlines.jpg"), QStringLiteral("z.jpg")})
            writeJpeg(odd.filePath(name), 8, 8);
        WindowFixture f(exe.path()); // an error box would fail the test
        f.start(odd.path());
        QCOMPARE(f.window->imageListEntries().size(), 3);
        QVERIFY(f.window->close());
        const QString saved = savedSettings(exe.path() + u'/');
        // The remaining names are numbered without a gap: z.jpg becomes Item1, and Count is 2.
        QVERIFY2(saved.contains(QStringLiteral("\r\nCount=2\r\nItem0=a.jpg\r\nItem1=z.jpg\r\n")), qPrintable(saved));
        QVERIFY2(saved.contains(QStringLiteral("\r\nShowCmd=")), qPrintable(saved));
        // In the logged message the line break shows as a space.
        QVERIFY(loggedLines(f).contains(
            QStringLiteral("rastrel.ini: the image name \"two lines.jpg\" holds a line break and was left out of the saved list")));
    }

    // The columns are: the text following [Form2], whether the window ends up at
    // kArrangedGeometry, and the expected console lines.
    void aRectangleIsPlacedOnlyWhereItFitsTheScreen_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QStringList>("logged");
        const QString fitting = QStringLiteral("NormPos=20,30,660,510\r\n");
        // Density equal to the screen's, with a rectangle that fits.
        QTest::newRow("fits") << QStringLiteral("PixelsPerInch=${PPI}\r\n") + fitting << true << QStringList();
        // The key for this desktop size wins over the plain NormPos, even though the plain one
        // comes first.
        QTest::newRow("this desktop's key first")
            << QStringLiteral("PixelsPerInch=${PPI}\r\nNormPos=0,0,600,500\r\nNormPos(${DESKTOP})=20,30,660,510\r\n")
            << true << QStringList();
        // Putting a 1 in front changes the density, for example 96 to 196, so the saved rectangle
        // is not used.
        QTest::newRow("another density") << QStringLiteral("PixelsPerInch=1${PPI}\r\n") + fitting << false << QStringList();
        // Without PixelsPerInch the rectangle is not used either.
        QTest::newRow("no density") << fitting << false << QStringList();
        // The right edge at 20 lies left of the left edge at 660.
        QTest::newRow("right edge left of the left")
            << QStringLiteral("PixelsPerInch=${PPI}\r\nNormPos=660,30,20,510\r\n") << false << QStringList();
        // A bottom edge at 99999 lies beyond the screen.
        QTest::newRow("corner off the screen")
            << QStringLiteral("PixelsPerInch=${PPI}\r\nNormPos=20,30,660,99999\r\n") << false << QStringList();
        // Only a malformed value is logged; the other rejected rectangles are dropped silently.
        QTest::newRow("not a rectangle") << QStringLiteral("PixelsPerInch=${PPI}\r\nNormPos=20,30,660\r\n") << false
                                         << QStringList{"rastrel.ini: NormPos: '20,30,660' is not a valid rectangle"};
    }

    void aRectangleIsPlacedOnlyWhereItFitsTheScreen()
    {
        QFETCH(QString, placement);
        QFETCH(bool, placed);
        QFETCH(QStringList, logged);
        QTemporaryDir exe;
        // The section header is put in front, and the machine values are filled in before writing.
        writeSettings(exe.path() + u'/', withMachineValues(QStringLiteral("[Form2]\r\n") + placement).toUtf8());
        WindowFixture f(exe.path());
        f.start();
        // The window sits at kArrangedGeometry exactly when the rectangle was accepted.
        QCOMPARE(f.window->geometry() == kArrangedGeometry, placed);
        QTRY_COMPARE(loggedLines(f), logged); // the console shows its lines once a frame
    }

    // The columns are: the raw file text, the expected console lines, and a verify step.
    void aHandWrittenOrDamagedFileRestoresWhatCanBeRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<WindowStep>("verify");

        const WindowStep labelRestored = [](WindowFixture &f) {
            QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("bus"));
        };
        // Builds a verify step that expects exactly the given list.
        const auto listRestored = [](QStringList entries) {
            return WindowStep([entries](WindowFixture &f) { QCOMPARE(f.window->imageListEntries(), entries); });
        };
        // "yes" is read as checked.
        QTest::newRow("hand-written yes") << QByteArray("[Form2]\r\ntbAdd_Down=yes\r\n") << QStringList()
                                          << WindowStep([](WindowFixture &f) { QVERIFY(button(f, "tbAdd")->isChecked()); });
        // The saved current image does not exist. The saved list is still restored, the title
        // keeps x.jpg from the start folder, and no row is selected.
        QTest::newRow("current image gone")
            << QByteArray("[Form2]\r\nedtCurrentFilename_Text=/gone/b.jpg\r\n"
                          "[Form2\\ListBox1_Items]\r\nCount=2\r\nItem0=a.jpg\r\nItem1=b.jpg\r\n")
            << QStringList() << WindowStep([](WindowFixture &f) {
                   QCOMPARE(f.window->imageListEntries(), (QStringList{"a.jpg", "b.jpg"}));
                   QVERIFY(f.window->windowTitle().endsWith(QStringLiteral(" x.jpg")));
                   QVERIFY(!f.child<QListView>("ListBox1")->selectionModel()->hasSelection());
               });
        // An empty file leaves the window as designed and logs nothing.
        QTest::newRow("empty") << QByteArray() << QStringList() << WindowStep([](WindowFixture &f) {
            QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("AnnotationLabel"));
            QVERIFY(button(f, "tbDesign")->isChecked());
        });
        // The cut-off third line is skipped while the lines before it still apply.
        QTest::newRow("truncated") << QByteArray("[Form2]\r\nedtAnnotation_Text=bus\r\ntrbDetectionPrecent")
                                   << QStringList{"rastrel.ini: line 3 is no setting and was skipped"} << labelRestored;
        // The explicit length keeps the embedded NUL bytes, which would end a C string; "sizeof
        // binary - 1" leaves out only the terminator.
        static const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8\r\n[Form2]\r\nedtAnnotation_Text=bus\r\n\0\x01\xff";
        // The [Form2] line and the label line still apply amid the skipped lines.
        QTest::newRow("binary")
            << QByteArray(binary, sizeof binary - 1)
            << QStringList{"rastrel.ini: 5 lines that are no settings were skipped, the first is line 1"} << labelRestored;
        // Both bad values are logged, tbShow_Down first, which is the reverse of their order in
        // the text. The label in between is still restored.
        QTest::newRow("text in an integer key")
            << QByteArray("[Form2]\r\nListBox1_Width=wide\r\nedtAnnotation_Text=bus\r\ntbShow_Down=maybe\r\n")
            << QStringList{"rastrel.ini: tbShow_Down: 'maybe' is not a valid integer value",
                   "rastrel.ini: ListBox1_Width: 'wide' is not a valid integer value"}
            << labelRestored;
        // The two entries found are used, not the stated count, and the mismatch is logged.
        QTest::newRow("huge count")
            << QByteArray("[Form2\\ListBox1_Items]\r\nCount=2000000000\r\nItem0=a.jpg\r\nItem1=b.jpg\r\n")
            << QStringList{"rastrel.ini: [Form2\\ListBox1_Items] Count is 2000000000, but 2 entries were found"}
            << listRestored({"a.jpg", "b.jpg"});
        // The missing Item1 leaves a gap; a.jpg and c.jpg are kept in order.
        QTest::newRow("items missing")
            << QByteArray("[Form2\\ListBox1_Items]\r\nCount=3\r\nItem0=a.jpg\r\nItem2=c.jpg\r\n")
            << QStringList{"rastrel.ini: [Form2\\ListBox1_Items] Count is 3, but 2 entries were found"}
            << listRestored({"a.jpg", "c.jpg"});
        // A count that is not a number restores no list, so the listing of the start folder,
        // x.jpg, stays.
        QTest::newRow("count no number") << QByteArray("[Form2\\ListBox1_Items]\r\nCount=three\r\nItem0=a.jpg\r\n")
                                         << QStringList{"rastrel.ini: [Form2\\ListBox1_Items] Count: 'three' is not a "
                                                        "valid integer value"}
                                         << listRestored({"x.jpg"});
    }

    // The file is written before the start, and the window starts on otherFolder, so anything not
    // restored falls back to x.jpg.
    void aHandWrittenOrDamagedFileRestoresWhatCanBeRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, logged);
        QFETCH(WindowStep, verify);
        QTemporaryDir exe;
        writeSettings(exe.path() + u'/', text);
        WindowFixture f(exe.path()); // an unexpected message box fails the test
        f.start(otherFolder());
        QVERIFY(f.window->isVisible());
        verify(f);
        QTRY_COMPARE(loggedLines(f), logged); // the console shows its lines once a frame
    }
};

} // namespace rastrel

// QTEST_MAIN builds the application object that primaryScreen and the widgets need, then runs the
// private slots. The moc include supplies the Q_OBJECT code.
QTEST_MAIN(rastrel::SettingsTest)
#include "settings_test.moc"
