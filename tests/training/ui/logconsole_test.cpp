/*
 * Checks the training window's log console. Lines written through it reach the Memo1 text box.
 * Progress lines of known forms move the gSample, gPos, gNeg and gTotal gauges, and a stage line
 * also writes a status panel. Each test starts its own WindowFixture, drives the console through
 * f.window->logConsole() and reads the results back from named child widgets and status panels.
 * Text reaches the box in batches, so some checks of the box wait with QTRY_COMPARE.
 */
#include "support/windowfixture.h"
#include "training/ui/gauge.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace rastrel {

class LogConsoleTest : public QObject
{
    Q_OBJECT

private:
    // Splits the box's whole text at line feeds, one entry per line; it does not flush held-back
    // lines first, which is why some callers retry.
    static QStringList logLines(WindowFixture &f) { return f.child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n'); }

private slots:
    void theLogStartsWithItsTitleLineAndGrows()
    {
        WindowFixture f;
        f.start();
        // Right after start the box holds only the title line, so no waiting is needed here.
        QCOMPARE(logLines(f), QStringList{QStringLiteral("<< Log console window >>")});
        // log adds the "Log: " prefix, while appendLine writes its text as given.
        f.window->logConsole().log(QStringLiteral("abc"));
        f.window->logConsole().appendLine(QStringLiteral("plain"));
        // Lines reach the text box at most once a frame.
        QTRY_COMPARE(logLines(f), (QStringList{QStringLiteral("<< Log console window >>"), QStringLiteral("Log: abc"),
                                  QStringLiteral("plain")}));
    }

    void progressLinesMoveTheGauges()
    {
        WindowFixture f;
        f.start();
        f.window->logConsole().logValue(QStringLiteral("Processing sample #"), 7);
        // logValue joins the text and the number, 7 giving "Processing sample #7"; the test
        // expects the line and the gauge at once, without waiting for a frame.
        QCOMPARE(logLines(f).last(), QStringLiteral("Processing sample #7"));
        QCOMPARE(f.child<Gauge>("gSample")->progress(), 7);
        // At the default range of 100, the text shows the progress as a percentage: 7 becomes
        // "7%".
        QCOMPARE(f.child<Gauge>("gSample")->text(), QStringLiteral("7%"));

        f.window->logConsole().appendLine(QStringLiteral("POS current samples: 150"));
        QCOMPARE(f.child<Gauge>("gPos")->progress(), 100); // clamped to the maximum
        f.window->logConsole().appendLine(QStringLiteral("NEG current samples: 42"));
        QCOMPARE(f.child<Gauge>("gNeg")->progress(), 42);
    }

    void aStageLineMovesTheTotalGaugeAndTheStatus()
    {
        WindowFixture f;
        f.start();
        f.window->logConsole().resetGauge(f.child<Gauge>("gTotal"), QColor(0xA6, 0xCA, 0xF0), 20);
        f.window->logConsole().appendLine(QStringLiteral("===== TRAINING 3-stage ====="));
        // The stage number in the line sets the total gauge: 3, against the maximum of 20 set just
        // above.
        QCOMPARE(f.child<Gauge>("gTotal")->progress(), 3);
        // Panel 1 gets a millisecond timestamp and "Processing stage #3 / 20", the 20 taken from
        // the gauge's maximum.
        const QRegularExpression status(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} Processing stage #3 / 20$"));
        QVERIFY2(status.match(f.window->statusLine().panelText(1)).hasMatch(), qPrintable(f.window->statusLine().panelText(1)));
    }

    void anUnreadableProgressValueIsLoggedAndRaised()
    {
        WindowFixture f;
        f.start();
        f.window->logConsole().appendLine(QStringLiteral("POS current samples: 5"));
        bool raised = false;
        try {
            // Nothing follows the colon, so there is no number to read and appendLine throws.
            f.window->logConsole().appendLine(QStringLiteral("POS current samples: "));
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        // Though the call threw, the line itself still reaches the box.
        QTRY_COMPARE(logLines(f).last(), QStringLiteral("POS current samples: "));
        // The failed read leaves the gauge at the 5 set before.
        QCOMPARE(f.child<Gauge>("gPos")->progress(), 5);
    }

    void resetGaugeKeepsOrSetsTheMaximum()
    {
        WindowFixture f;
        f.start();
        Gauge *gauge = f.child<Gauge>("gNeg");
        f.window->logConsole().resetGauge(gauge, Qt::blue, 40);
        f.window->logConsole().appendLine(QStringLiteral("NEG current samples: 30"));
        // A maximum of -1 keeps the 40 set before, while the progress drops to 0 and the colour
        // changes.
        f.window->logConsole().resetGauge(gauge, QColor(0x00, 0x80, 0x00), -1);
        QCOMPARE(gauge->gaugeMaximum(), 40);
        QCOMPARE(gauge->progress(), 0);
        QCOMPARE(gauge->barColor(), QColor(0x00, 0x80, 0x00));
        // A maximum of 0 is accepted; afterwards a value of 3 leaves the progress at 0 and the
        // text at "0%".
        f.window->logConsole().resetGauge(gauge, Qt::blue, 0);
        f.window->logConsole().appendLine(QStringLiteral("NEG current samples: 3"));
        QCOMPARE(gauge->progress(), 0);
        QCOMPARE(gauge->text(), QStringLiteral("0%"));
        bool refused = false;
        try {
            // Maxima below -1 are refused with an exception.
            f.window->logConsole().resetGauge(gauge, Qt::blue, -5);
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void theTimerShowsTheElapsedTime()
    {
        WindowFixture f;
        f.start();
        // Backdating the start by 13 × 3600 + 5 = 46805 s makes showElapsed write "13:00:05" into
        // panel 0.
        f.window->logConsole().setProcessStarted(QDateTime::currentDateTime().addSecs(-(13 * 3600 + 5)));
        f.window->logConsole().showElapsed();
        QCOMPARE(f.window->statusLine().panelText(0), QStringLiteral("13:00:05"));
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::LogConsoleTest)
#include "logconsole_test.moc"
