/*
 * Drives cascade scoring from the window: init writes a two-cascade catalogue and clicks the first
 * row so Faces is picked, then the score action runs the ScorePanel over the images and their
 * labelled box files. The panel reports figures at one neighbour setting, a sweep of eleven
 * settings in a table and a precision-recall plot, and a button narrows the image list to the
 * images scored wrongly. Both folders are emptied after each test so the next one starts without
 * photos or trained files from before.
 */
#include "base/cascadefolder.h"
#include "detect/ui/precisionrecallplot.h"
#include "detect/ui/scorepanel.h"
#include "support/cataloguefiles.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace rastrel {

class ScoreTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir exe;
    QTemporaryDir photos;
    std::unique_ptr<WindowFixture> f;

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Each photo gets a box file and a labels file of the same base name, with one label line per
    // box line.
    void addPhoto(const QString &source, const QString &name, const QByteArray &boxes, const QByteArray &labels)
    {
        QVERIFY(QFile::copy(source, photos.filePath(name + QStringLiteral(".jpg"))));
        writeFile(photos.filePath(name + QStringLiteral(".bboxes.tsv")), boxes);
        writeFile(photos.filePath(name + QStringLiteral(".bboxes.labels.tsv")), labels);
    }

    void pickCascade()
    {
        auto *list = f->child<QTableView>("cxGrid1");
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }

    ScorePanel *startScoring()
    {
        auto *action = f->window->findChild<QAction *>(QStringLiteral("actScoreCascade"));
        if (!action)
            qFatal("no score action");
        // QVERIFY returns from the enclosing function, which startScoring cannot do without a
        // pointer, so the check runs in a lambda; a missing action is made fatal for the same
        // reason.
        [&] { QVERIFY(f->child<QTableView>("cxGrid1")->actions().contains(action)); }();
        action->trigger();
        return f->child<ScorePanel>("dlgScore");
    }

private slots:
    void init()
    {
        // After start-up the list stands past its last cascade; a click on the first picks it.
        writeCatalogue(exe.path() + u'/', {{QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade},
                                              {QStringLiteral("Eyes"), QStringLiteral("True"), QString(), kEyeCascade}});
        f = std::make_unique<WindowFixture>(exe.path());
        f->start(photos.path());
        pickCascade();
    }

    void cleanup()
    {
        f.reset();
        QDir(photos.path()).removeRecursively();
        QDir().mkpath(photos.path());
        QDir(exe.path()).removeRecursively();
        QDir().mkpath(exe.path());
    }

    void scoresTheCascadeAndNarrowsTheListToTheImagesItGotWrong()
    {
        // His face, which the cascade finds beside a false hit on his shoulder; a blurred face in
        // the crowd, which it misses; the ball, labelled otherwise. No face among the fruits.
        addPhoto(kMessiPhoto, QStringLiteral("messi5"), "228\t92\t263\t130\r\n18\t94\t36\t114\r\n341\t290\t391\t336\r\n",
            "Faces\r\nFaces\r\nBall\r\n");
        // The fruits photo has empty box files, so it holds no labelled face.
        addPhoto(QStringLiteral("/usr/share/doc/opencv-doc/examples/data/fruits.jpg"), QStringLiteral("fruits"), "", "");
        f->window->browser().loadPathBoxTarget();

        ScorePanel *panel = startScoring();
        QSignalSpy ended(panel, &ScorePanel::scoringEnded);
        QVERIFY(panel->isVisible());
        // The spy waits up to 60 seconds for the end signal, whose false argument means the run
        // was not cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        QCOMPARE(ended.first().first().toBool(), false);
        // The bar counts the two images scored.
        QCOMPARE(f->child<QProgressBar>("pbScore")->value(), 2);
        QCOMPARE(f->child<QLabel>("lblScoreFigures")->text(),
            QStringLiteral("At 3 neighbours: 2 boxes, 1 hits, 1 false hits, 1 misses. Precision 0.500, recall 0.500, F1 0.500."));
        auto *sweep = f->child<QTableWidget>("tblScoreSweep");
        QCOMPARE(sweep->rowCount(), 11);
        // Row 3 of the sweep and point 3 of the plot agree with the figures at 3 neighbours.
        QCOMPARE(sweep->item(3, 1)->text(), QStringLiteral("1"));
        const std::vector<QPointF> &points = f->child<PrecisionRecallPlot>("PrecisionRecallPlot")->points();
        QCOMPARE(points.size(), size_t(11));
        QCOMPARE(points[3], QPointF(0.5, 0.5));
        // Each plot point takes the recall of its sweep setting as x.
        for (size_t setting = 0; setting < points.size(); ++setting)
            QCOMPARE(points[setting].x(), panel->score().sweep[setting].recall());

        auto *narrow = f->child<QPushButton>("btnShowProblemImages");
        QVERIFY(narrow->isEnabled());
        QTest::mouseClick(narrow, Qt::LeftButton);
        // Only messi5.jpg had a false hit or a miss, so narrowing keeps it alone and makes it the
        // current file.
        QCOMPARE(f->window->browser().imageListEntries(), QStringList{QStringLiteral("messi5.jpg")});
        QCOMPARE(f->window->browser().currentFile(), photos.filePath(QStringLiteral("messi5.jpg")));
    }

    void cancelStopsTheScoreAndShowsNoFigures()
    {
        // Three hundred copies make scoring long enough that the cancel click lands while it runs.
        for (int i = 0; i < 300; ++i)
            addPhoto(kMessiPhoto, QStringLiteral("copy%1").arg(i), "228\t92\t263\t130\r\n", "Faces\r\n");
        ScorePanel *panel = startScoring();
        QSignalSpy ended(panel, &ScorePanel::scoringEnded);
        QVERIFY(panel->isScoring());
        QTest::mouseClick(f->child<QPushButton>("btnScoreCancel"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        // true marks a cancelled run; no figures are shown and narrowing stays disabled.
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(f->child<QLabel>("lblScoreHeading")->text(), QStringLiteral("Scoring Faces was cancelled."));
        QVERIFY(f->child<QLabel>("lblScoreFigures")->text().isEmpty());
        QVERIFY(!f->child<QPushButton>("btnShowProblemImages")->isEnabled());
    }

    void anUntrainedCascadeIsRefusedWithItsFile()
    {
        const QString classifier = CascadeFolder(exe.path(), QStringLiteral("Faces")).classifierFile();
        // With the classifier file gone the cascade counts as untrained.
        QFile::remove(classifier);
        f->messages.expectMessage(QStringLiteral("The cascade Faces is not trained yet: %1 does not exist.").arg(classifier));
        auto *action = f->window->findChild<QAction *>(QStringLiteral("actScoreCascade"));
        action->trigger();
        // No expected message is left pending, so the refusal naming the missing file was shown.
        QCOMPARE(f->messages.pending(), 0);
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::ScoreTest)
#include "score_test.moc"
