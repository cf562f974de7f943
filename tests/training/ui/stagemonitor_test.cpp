/*
 * Replays a recorded trainer output into a StageMonitor, one line at a time, and checks the stage
 * table, chart, false-alarm goal and time-left text after the first stage and at the end. startRun
 * sets the stage count and rate and clears whatever an earlier run left. readLogLine takes each
 * output line, and endRun stores the closing sentence and blanks the time estimate. The monitor is
 * shown and exposed before use, so repaint draws on a real window.
 */
#include "base/textfile.h"
#include "training/ui/stagemonitor.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace rastrel {

class StageMonitorTest : public QObject
{
    Q_OBJECT

private:
    // A trainer's output recorded from a run of 6 stages at maxFalseAlarmRate 0.5 that reached
    // its goal after 3.
    static QStringList recordedRun()
    {
        // RASTREL_TEST_DATA is a string macro naming the test data folder; readTextFile gives the
        // recording split into lines.
        return readTextFile(QStringLiteral(RASTREL_TEST_DATA "/training/goal-reached.log")).lines;
    }

    static QStringList row(const QTableWidget *table, int index)
    {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(index, column)->text();
        return cells;
    }

private slots:
    void followsTheRecordedRunStageByStage()
    {
        StageMonitor monitor;
        monitor.resize(700, 300);
        monitor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&monitor));
        monitor.startRun(6, 0.5);
        // Before any output is read, the text only names the stage count.
        QCOMPARE(monitor.timeLeftText(), QStringLiteral("Training 6 stages; the first stage is running."));

        const QStringList lines = recordedRun();
        // Everything before the "1-stage" header belongs to stage 0, so reading up to that header
        // must complete exactly one row.
        const qsizetype secondStage = lines.indexOf(QStringLiteral("===== TRAINING 1-stage ====="));
        QVERIFY(secondStage > 0);
        for (qsizetype i = 0; i < secondStage; ++i)
            monitor.readLogLine(lines[i]);
        QTableWidget *table = monitor.stageTable();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(row(table, 0), (QStringList{"0", "2", "1.0000", "0.1425", "1", "12 s"}));
        // Five more stages at the pace of the 12.4 s one.
        QCOMPARE(monitor.timeLeftText(), QStringLiteral("About 1 min 02 s left for 5 more stage(s), at the pace of the last one."));

        for (qsizetype i = secondStage; i < lines.size(); ++i)
            monitor.readLogLine(lines[i]);
        // Stages 0, 1 and 2 give three rows; the run reached its goal there, three stages short of
        // six.
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(row(table, 1), (QStringList{"1", "2", "1.0000", "0.1925", "0.1672", "12 s"}));
        QCOMPARE(row(table, 2), (QStringList{"2", "2", "1.0000", "0.3625", "0.02426", "12 s"}));
        const std::vector<QPointF> points = monitor.chart()->points();
        // Each point is a stage number and that row's fifth-column value, which the table shows to
        // four significant digits (0.16722408 becomes "0.1672").
        QCOMPARE(points, (std::vector<QPointF>{{0, 1}, {1, 0.16722408}, {2, 0.024264483}}));
        // The goal is the rate raised to the stage count, 0.5^6 = 0.015625; the acceptance
        // expected after stage 2 is 0.5^2 = 0.25.
        QCOMPARE(monitor.progress()->goal(), 0.015625);
        QCOMPARE(monitor.progress()->expectedAcceptance(2), 0.25);
        // Three of the six stages remain; 35 s for three means the last stage took under 12 s,
        // though its row shows the rounded "12 s".
        QCOMPARE(monitor.timeLeftText(), QStringLiteral("About 35 s left for 3 more stage(s), at the pace of the last one."));
        // Paints once with the table and chart filled, so drawing with data is exercised as well.
        monitor.repaint();

        const QString ending = QStringLiteral("The false-alarm goal was reached after 3 stages.");
        monitor.endRun(ending);
        QCOMPARE(monitor.closingSentence(), ending);
        // Once the run has ended, no time estimate is shown.
        QVERIFY(monitor.timeLeftText().isEmpty());

        // The next run starts empty.
        monitor.startRun(2, 0.3);
        // startRun clears the rows, points and closing sentence of the run before.
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(monitor.chart()->points().empty());
        QVERIFY(monitor.closingSentence().isEmpty());
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::StageMonitorTest)
#include "stagemonitor_test.moc"
