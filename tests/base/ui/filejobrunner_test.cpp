/*
 * Drives FileJobRunner in a shown main window with a status line and scripted messages. A job runs
 * on another thread and reports through JobProgress::advance and note. While a job runs, the
 * runner blocks the window's input and shows a window-modal dialog once the job has lasted a
 * while. A job started meanwhile waits behind the running one. The end is reported as Done,
 * Stopped or Failed through the Ended callback and the jobEnded signal, and a failure's message is
 * shown only after that callback.
 */
#include "base/ui/filejobrunner.h"

#include "base/ui/statusline.h"
#include "support/scriptedmessages.h"

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

namespace rastrel {

class FileJobRunnerTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first, so it is built before and destroyed after the runner that refers to it;
        // button and status are owned by the window through their parent.
        QMainWindow window;
        QPushButton *button = new QPushButton(QStringLiteral("Edit"), &window);
        StatusLine *status = new StatusLine(&window);
        ScriptedMessages messages;
        FileJobRunner runner{window, *status, messages};
        // Set by the callback from recordEnd; it stays empty until a job has ended.
        std::optional<JobEnd> ended;

        Fixture()
        {
            window.setCentralWidget(button);
            window.setStatusBar(status);
            window.show();
        }
        // Whether a click on the window's button gets through.
        bool clickTaken()
        {
            QSignalSpy clicked(button, &QPushButton::clicked);
            QTest::mouseClick(button, Qt::LeftButton);
            // A blocked window swallows the click, so the spy counts none.
            return clicked.size() == 1;
        }
        QDialog *dialog() const { return window.findChild<QDialog *>(QStringLiteral("FileJobDialog")); }
        FileJobRunner::Ended recordEnd()
        {
            // The lambda captures this, so it must not be called after the fixture is gone.
            return [this](JobEnd end) { ended = end; };
        }
    };

    // A job over a long list that goes on until it is stopped, a file at a time.
    static void untilStopped(const JobProgress &progress, std::atomic<int> &filesDone)
    {
        // A million files at 1 ms each takes far longer than a test, so in practice only a stop
        // ends this job.
        for (int file = 0; file < 1000000; ++file) {
            progress.advance(file, 1000000);
            progress.note(QStringLiteral("file %1").arg(file));
            ++filesDone;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private slots:
    void cancelStopsTheJobBeforeItsNextFileAndTheWindowWaitsUntilThen()
    {
        Fixture f;
        std::atomic<int> filesDone = 0;
        QThread *workThread = nullptr;
        f.runner.run(
            QStringLiteral("Clamping"),
            [&](const JobProgress &progress) {
                // Recorded to prove afterwards that the job did not run on the test's own thread.
                workThread = QThread::currentThread();
                untilStopped(progress, filesDone);
            },
            f.recordEnd());
        QVERIFY(f.runner.isRunning());
        // The window takes no input from the start; the dialog comes once the job has lasted.
        QVERIFY(!f.clickTaken());
        QTRY_VERIFY(f.dialog()->isVisible());
        QCOMPARE(f.dialog()->windowModality(), Qt::WindowModal);
        // A second job waits until the first has ended.
        std::atomic<bool> secondRan = false;
        std::optional<JobEnd> secondEnded;
        // The work records whether the first job had already done files when this one ran, which
        // shows it waited its turn.
        f.runner.run(
            QStringLiteral("Other"), [&](const JobProgress &) { secondRan = filesDone > 0; },
            [&](JobEnd end) { secondEnded = end; });

        // Waits until the notes reach the second status panel, so the cancel lands mid-job.
        QTRY_VERIFY(f.status->panelText(1).startsWith(QStringLiteral("file ")));
        QTest::mouseClick(f.dialog()->findChild<QPushButton *>(QStringLiteral("btnFileJobCancel")), Qt::LeftButton);
        QSignalSpy ends(&f.runner, &FileJobRunner::jobEnded);
        QVERIFY(ends.wait(10000));
        QCOMPARE(f.ended, JobEnd::Stopped);
        QVERIFY(workThread != QThread::currentThread());
        // filesDone is counted after each note, so the last note names file filesDone - 1; a match
        // means no file was started after the stop.
        QCOMPARE(f.status->panelText(1), QStringLiteral("file %1").arg(filesDone - 1));
        // isRunning is still true just after jobEnded; the next line waits for it to clear, by
        // which time the queued second job has run too.
        QVERIFY(f.runner.isRunning());
        QTRY_VERIFY(!f.runner.isRunning());
        QVERIFY(!f.dialog()->isVisible());
        QVERIFY(secondRan);
        QCOMPARE(secondEnded, JobEnd::Done);
        QVERIFY(f.clickTaken());
    }

    void aFailureIsShownAfterTheJobHasEndedAndANextJobRuns()
    {
        Fixture f;
        f.messages.expectMessage(QStringLiteral("a.bboxes.tsv, line 2: 'x' is not a valid integer value"));
        std::atomic<bool> clicked = false; // the job ends only after the click was tried
        f.runner.run(
            QStringLiteral("Clamping"),
            [&](const JobProgress &progress) {
                while (!clicked)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                progress.note(QStringLiteral("a.bboxes.tsv"));
                throw Error(QStringLiteral("a.bboxes.tsv, line 2: 'x' is not a valid integer value"));
            },
            [&](JobEnd end) {
                QCOMPARE(f.messages.pending(), 1); // the message comes after
                f.ended = end;
            });
        // The job is held in its wait loop here, so the window must still refuse the click.
        QVERIFY(!f.clickTaken());
        clicked = true;
        QTRY_VERIFY(!f.runner.isRunning());
        // A job this short never shows its dialog, and the window takes input again.
        QVERIFY(!f.dialog()->isVisible());
        QVERIFY(f.clickTaken());
        QCOMPARE(f.ended, JobEnd::Failed);
        QCOMPARE(f.messages.pending(), 0);
        // The note made before the throw stays in the status panel after the failure.
        QCOMPARE(f.status->panelText(1), QStringLiteral("a.bboxes.tsv"));

        // A job after a failed one still runs and ends Done, so a failure leaves the runner
        // usable.
        f.runner.run(QStringLiteral("Exporting"), [](const JobProgress &) {}, f.recordEnd());
        QTRY_VERIFY(!f.runner.isRunning());
        QCOMPARE(f.ended, JobEnd::Done);
    }

    void closingTheDialogStopsTheJobButTheDialogStaysUntilItEnds()
    {
        Fixture f;
        std::atomic<int> filesDone = 0;
        f.runner.run(
            QStringLiteral("Exporting"), [&](const JobProgress &progress) { untilStopped(progress, filesDone); },
            f.recordEnd());
        QTRY_VERIFY(f.dialog()->isVisible());
        f.dialog()->reject();
        // Right after reject, either the dialog is still shown or the job has already ended; it
        // does not hide while the job still runs.
        QVERIFY(f.dialog()->isVisible() || !f.runner.isRunning());
        QTRY_VERIFY(!f.runner.isRunning());
        QCOMPARE(f.ended, JobEnd::Stopped);
        QVERIFY(!f.dialog()->isVisible());
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::FileJobRunnerTest)
#include "filejobrunner_test.moc"
