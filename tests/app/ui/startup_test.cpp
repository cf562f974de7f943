/*
 * A Qt Test suite that starts the main window through WindowFixture and checks its state right
 * after start-up. Each slot builds its own fixture and calls start() before it inspects any child,
 * so no window state is shared between slots. The checks cover the named children and their first
 * state, the toolbar's order and button properties, the files start-up writes or keeps under the
 * folder given to the fixture, and which key presses close the window. Some fixtures are also
 * given the messages start-up is expected to show.
 */
#include "support/windowfixture.h"
#include "base/cascadefolder.h"
#include "picture/ui/picturecanvas.h"
#include "training/ui/gauge.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace rastrel {

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void everyDesignedComponentExists()
    {
        WindowFixture f;
        f.start();
        // findChild searches the whole child tree, so a child that is renamed or removed fails
        // here, and QVERIFY2 prints the missing name.
        const char *names[] = {"Panel4", "Edit1", "Button1", "edtCurrentFilename", "ListBox1", "Splitter1",
            "Splitter2", "Splitter3", "Splitter4", "ScrollBox1", "Panel1", "pnlAnnotation", "Label2", "edtAnnotation",
            "Label1", "cxGrid1", "Label3", "cxGrid2", "Panel2", "ToolBar1", "Image1",
            "Panel3", "Panel5", "trbDetectionPrecentage", "btnFilter", "cxDBLabel2", "cxDBLabel3", "DBMemo1", "Memo1",
            "GridPanel1", "gSample", "gPos", "gNeg", "gTotal", "StatusBar1", "OpenDialog1", "Timer1"};
        for (const char *name : names)
            QVERIFY2(f.window->findChild<QObject *>(QString::fromLatin1(name)), name);
        QVERIFY(f.child<QLineEdit>("edtCurrentFilename")->isHidden());
        QVERIFY(f.child<QWidget>("Panel5")->isHidden());
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("AnnotationLabel"));
        QCOMPARE(f.child<Gauge>("gTotal")->toolTip(), QStringLiteral("Training stages progress..."));
        // Timer1 is not a widget, so it is looked up as a QTimer rather than through child<>; it
        // must not be running once start-up is done.
        QVERIFY(!f.window->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
        // Only the end of the title is fixed; whatever comes before it is not checked.
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral(" - Rastrel v0.0.0.11b - Images Tagging Taglune : ")));
    }

    void theToolBarHoldsItsButtonsInOrder()
    {
        WindowFixture f;
        f.start();
        // One row for each toolbar action, giving the button's objectName, its "imageIndex"
        // property, whether it is enabled and whether it is checked.
        struct Expected
        {
            const char *name;
            int image;
            bool enabled;
            bool pressed;
        };
        // nullptr stands for a separator.
        const Expected expected[] = {{"ToolButton1", 2, true, false}, {nullptr, 0, true, false},
            {"tbShow", 3, true, false}, {nullptr, 0, true, false}, {"tbAdd", 0, true, false},
            {"tbDel", 1, true, false}, {"tbSaveCrop", 6, false, false}, {nullptr, 0, true, false},
            {"tbAnnotation", 7, true, true}, {"tbRemoveAnnotation", 10, false, false},
            {"tbSaveVirtualAnnotations", 9, true, false}, {"tbScanImagesForBBox", 8, true, false},
            {nullptr, 0, true, false}, {"tbRunTraining", 5, true, false},
            {"tbStopTraining", -1, false, false}, {"tbShrinkToDimensions", 6, true, false},
            {nullptr, 0, true, false}, {"tbDesign", 11, true, true}, {"tbDetect", 12, true, false},
            {nullptr, 0, true, false}, {"actZoomIn", -1, true, false}, {"actZoomOut", -1, true, false},
            {"actFitToWindow", -1, true, false}, {"actActualSize", -1, true, false}};
        const QList<QAction *> actions = f.child<QToolBar>("ToolBar1")->actions();
        // The counts must match before expected[i] is indexed by action position; a failed
        // QCOMPARE returns from the slot, so the loop never reads past the array.
        QCOMPARE(actions.size(), int(std::size(expected)));
        for (int i = 0; i < actions.size(); ++i) {
            if (!expected[i].name) {
                QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
                continue;
            }
            // widgetForAction returns the widget the toolbar made for the action; qobject_cast
            // gives null if that widget is not a QToolButton, and the next check catches this.
            auto *button = qobject_cast<QToolButton *>(f.child<QToolBar>("ToolBar1")->widgetForAction(actions[i]));
            QVERIFY(button);
            QCOMPARE(button->objectName(), QString::fromLatin1(expected[i].name));
            QCOMPARE(button->property("imageIndex").toInt(), expected[i].image);
            QCOMPARE(button->isEnabled(), expected[i].enabled);
            QCOMPARE(button->isChecked(), expected[i].pressed);
            QVERIFY(!button->toolTip().isEmpty());
        }
        // Each tip names the button's key.
        QCOMPARE(f.child<QToolButton>("tbRemoveAnnotation")->toolTip(),
            QStringLiteral("Remove Selected Virtual Annotation (Del)"));
        QCOMPARE(f.child<QToolButton>("tbSaveVirtualAnnotations")->toolTip(),
            QStringLiteral("Save Imae Virtual Annotations List (Ctrl+S)"));
        // The toolbar holds 14 images, so every imageIndex expected above (up to 12) falls inside
        // the list. Each image must also render to a non-null 16x16 pixmap.
        QCOMPARE(f.window->toolBar().images().size(), 14);
        for (const QIcon &image : f.window->toolBar().images())
            QVERIFY(!image.pixmap(16, 16).toImage().isNull());
    }

    void typingIntoThePathBoxDoesNotCloseTheProgram()
    {
        WindowFixture f;
        f.start();
        f.child<QLineEdit>("Edit1")->setFocus();
        QTest::keyClicks(f.child<QLineEdit>("Edit1"), QStringLiteral("xyz"));
        // endsWith is used because the box may already hold text at start-up. A visible window
        // shows that characters typed into a focused control are not taken as the closing key
        // tested in the last slot.
        QVERIFY(f.child<QLineEdit>("Edit1")->text().endsWith(QStringLiteral("xyz")));
        QVERIFY(f.window->isVisible());
    }

    void startUpWritesTheDefaultsAndCreatesTheCascadesFolder()
    {
        // A stale defaultcascade.dat is written into the folder before the fixture starts. The
        // later check that the file begins with "Ver" shows start-up overwrote it instead of
        // keeping the old content.
        QTemporaryDir exe;
        QFile stale(exe.filePath(QStringLiteral("defaultcascade.dat")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        WindowFixture f(exe.path());
        f.start();
        QVERIFY(QFileInfo(CascadeFolder::catalogueFolder(exe.path())).isDir());
        QFile written(exe.filePath(QStringLiteral("defaultcascade.dat")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("Ver"));
        QCOMPARE(f.child<QTreeView>("cxGrid2")->model()->rowCount(), 3); // the three property groups
    }

    void aGarbledCascadeListIsReportedAndStartUpGoesOn()
    {
        QTemporaryDir exe;
        // The catalogue folder has to exist before the list file can be written into it ahead of
        // start-up.
        const QString listFile = CascadeFolder::cascadeListFile(exe.path());
        QVERIFY(QDir().mkpath(CascadeFolder::catalogueFolder(exe.path())));
        QFile list(listFile);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("Ver garbage that is no table");
        list.close();
        // The message names the file and where it was kept.
        WindowFixture f(exe.path(), {},
            {QStringLiteral("Invalid stream format\n%1\nThe file was kept as %1.unreadable-").arg(listFile)});
        // The image is written after the fixture is built but before start(). The check that
        // edtCurrentFilename holds its path shows start-up went on to load an image after the bad
        // list was reported.
        writeJpeg(exe.filePath(QStringLiteral("shown.jpg")), 8, 8);
        f.start();
        // A count of zero means none of the expected messages is still pending.
        QCOMPARE(f.messages.pending(), 0);
        QCOMPARE(f.child<QTableView>("cxGrid1")->model()->rowCount(), 0);
        QVERIFY(!QFileInfo::exists(listFile));
        // The original list file is gone, and exactly one copy named with the "unreadable-" suffix
        // is left in the catalogue folder.
        const QStringList kept = QDir(CascadeFolder::catalogueFolder(exe.path())).entryList({QStringLiteral("cascadelist.dat.*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().startsWith(QStringLiteral("cascadelist.dat.unreadable-")));
        QCOMPARE(f.child<QLineEdit>("edtCurrentFilename")->text(), exe.filePath(QStringLiteral("shown.jpg")));
    }

    void aCharacterKeyClosesTheWindowOnlyWhenTheWindowHoldsTheFocus()
    {
        WindowFixture f;
        f.start();
        // Focus only takes effect in the active window, so the window is made active first;
        // otherwise focusWidget would stay null and the checks below would not test the cases
        // their comments describe.
        QApplication::setActiveWindow(f.window.get());
        // A control with the focus ignores Esc and Ctrl+A: the window stays open.
        QListView *list = f.child<QListView>("ListBox1");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(f.window->isVisible());
        // Nothing holds the focus (as right after a dialog closed): a key arrives at the window.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QVERIFY(!QApplication::focusWidget());
        // With no widget holding the focus, Esc sent to the window must still leave it open.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(f.window->isVisible());
        // The window itself holds the focus: a key without a character keeps it open, a character closes it.
        f.window->setFocus();
        // Shift produces no character, so the window stays open; Q produces one and closes it.
        QTest::keyClick(f.window.get(), Qt::Key_Shift);
        QVERIFY(f.window->isVisible());
        QTest::keyClick(f.window.get(), Qt::Key_Q);
        // QTRY_VERIFY polls until its timeout, in case the window closes through a later event.
        QTRY_VERIFY(!f.window->isVisible());
    }
};

} // namespace rastrel

// QTEST_MAIN creates the application object and runs each private slot in turn; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(rastrel::StartupTest)
#include "startup_test.moc"
