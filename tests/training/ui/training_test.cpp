#include "base/cascadefolder.h"
#include "base/commandline.h"
#include "base/samplefileformat.h"
#include "catalogue/cascadestore.h"
#include "catalogue/propertytreemodel.h"
#include "support/windowfixture.h"
#include "training/trainingfolder.h"
#include "training/ui/gauge.h"
#include "training/ui/stagemonitor.h"
#include "training/ui/trainingpanel.h"

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <map>

namespace rastrel {

using namespace training_folder;

namespace {

// Blanks, quotes, shell characters and a non-ASCII letter, all in a name a cascade may take.
const QString kCascadeName = QStringLiteral("c \"a$;&`\u00e9");

QStringList logLines(WindowFixture &f)
{
    // Flushes the lines the console still holds back, so the box can be read at once instead of
    // waiting for a frame.
    f.window->logConsole().flushLines();
    return f.child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n');
}

// CR LF lines of a UTF-8 file, the mark at its start removed.
QStringList fileLines(const QString &path)
{
    QByteArray bytes = readBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // A final CR LF leaves an empty last piece, which is dropped here; an empty file yields an
    // empty list.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each call of a stand-in tool: its arguments.
QList<QStringList> toolCalls(const QString &path)
{
    QList<QStringList> calls;
    // Empty lines are skipped, so a trailing line feed adds no call; splitting at tabs keeps
    // blanks inside a path within one argument.
    for (const QString &line : QString::fromUtf8(readBytes(path)).split(u'\n', Qt::SkipEmptyParts))
        calls.append(line.split(u'\t'));
    return calls;
}

// Watches the window while a run goes on, at every pass of event processing.
struct RunWatcher
{
    // The watcher keeps a reference to the fixture, so it must be destroyed first; each test
    // declares it after the fixture.
    explicit RunWatcher(WindowFixture &f)
        : fixture(f)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        // A zero-interval timer fires each time the event loop has no other events to handle, so
        // look runs over and over while runToEnd waits.
        timer.start(0);
    }

    void look()
    {
        // Keeps each gauge's highest progress seen so far; a new map entry starts at 0.
        for (const char *name : {"gSample", "gPos", "gNeg", "gTotal"})
            highest[name] = std::max(highest[name], fixture.child<Gauge>(name)->progress());
        // Button states are recorded only while the run holds the status line, and the last such
        // pass wins.
        if (fixture.window->statusLine().isHeldByRun()) {
            sawBusy = true;
            buttonsDuringRun = fixture.child<QToolButton>("tbStopTraining")->isEnabled()
                && !fixture.child<QToolButton>("tbRunTraining")->isEnabled();
        }
        if (onLog && logLines(fixture).contains(onLogLine)) {
            // The action is moved out and cleared before it runs, so a pass of look entered during
            // the action cannot run it again.
            const auto action = std::move(onLog);
            onLog = nullptr;
            action();
        }
    }

    WindowFixture &fixture;
    QTimer timer;
    std::map<std::string, int> highest;
    bool sawBusy = false;
    bool buttonsDuringRun = false;
    // Runs once, when the log holds the line.
    QString onLogLine;
    std::function<void()> onLog;
};

// Called after each way a run can end, so stopped, refused and failed runs must restore the same
// state as a finished one.
void checkRunEnded(WindowFixture &f)
{
    QVERIFY(!f.window->logConsole().elapsedTimer()->isActive());
    QVERIFY(!f.window->statusLine().isHeldByRun());
    QVERIFY(!f.window->training().isRunning());
    QVERIFY(f.child<QToolButton>("tbRunTraining")->isEnabled());
    QVERIFY(!f.child<QToolButton>("tbStopTraining")->isEnabled());
}

bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a /proc entry the process is gone, which counts as ended.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter comes after ") " that closes the command name; that name may hold
    // parentheses itself, hence lastIndexOf. A zombie (Z) has exited and also counts as ended.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TrainingTest : public QObject
{
    Q_OBJECT

private:
    // A started window on a program folder with the tools, and a new cascade with small samples.
    static QString prepare(WindowFixture &f)
    {
        // The tools go into the program folder before the window starts.
        installTools(f.exeFolder());
        f.start();
        CascadeStore &store = f.window->catalogue().store();
        store.createCascade(kCascadeName, QStringLiteral("24"), QStringLiteral("24"));
        setSmallTraining(store.propertyTable());
        // The returned path ends with a separator, so callers append folder names to it directly.
        return store.cascadePath(kCascadeName);
    }

    static void clickRun(WindowFixture &f) { QTest::mouseClick(f.child<QToolButton>("tbRunTraining"), Qt::LeftButton); }
    // Clicks the run button and lets the window work until the run has ended.
    static void runToEnd(WindowFixture &f)
    {
        clickRun(f);
        // A whole run may take up to 60 s before the test fails.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->training().isRunning(), 60000);
    }

private slots:
    void aWholeTrainingRunsTheToolsAndAdjustsTheCascade()
    {
        WindowFixture f;
        const QString exe = f.exeFolder();
        const QString cascade = prepare(f);
        // notes.png is not taken as a positive image, while d.JPEG counts despite the case of its
        // extension.
        addImages(cascade, {"a.jpg", "b c.jpg", "d.JPEG", "notes.png"}, {"n1.jpg", "n2 \u00e9.jpg"});
        // Old sample files, one with an upper-case extension, plus an unrelated file that must
        // survive.
        for (const char *old : {"samples/x.vec", "samples/y.VEC", "samples/notes.txt"})
            writeBytes(exe + QLatin1String(old), "old");
        // A cascade file from before the run, which must be moved aside.
        writeBytes(CascadeFolder(cascade).classifierFolder() + QStringLiteral("/old.xml"), "old");

        RunWatcher watcher(f);
        runToEnd(f);

        // The script: the template filled in, UTF-8 with its mark, CR LF lines.
        QVERIFY(readBytes(exe + QStringLiteral("m.cmd")).startsWith("\xEF\xBB\xBF"));
        const QStringList script = fileLines(exe + QStringLiteral("m.cmd"));
        // The values follow the heredoc marker one per line and end at VALUES.
        const qsizetype values = script.indexOf(QStringLiteral("} <<'VALUES'"));
        QVERIFY(values > 0);
        // The feature type is empty: the trainer's default.
        QCOMPARE(script.mid(values + 1, 12),
            (QStringList{
                cascade + "classifier", "3", "4", "4", "0.999", "0.5", "4096", "4096", "-1", "ALL", "", "VALUES"}));

        // The lists: full paths, UTF-8, the .jpeg image too.
        QCOMPARE(fileLines(exe + QStringLiteral("negatives.txt")),
            (QStringList{cascade + "negative_images/n1.jpg", cascade + "negative_images/n2 \u00e9.jpg"}));
        QCOMPARE(fileLines(exe + QStringLiteral("positives.txt")),
            (QStringList{cascade + "positive_images/a.jpg", cascade + "positive_images/b c.jpg",
                cascade + "positive_images/d.JPEG"}));

        // One sample command per positive image, the five samples shared out, every path intact.
        const QList<QStringList> samples = toolCalls(exe + QStringLiteral("createsamples.calls"));
        // Five samples over three images: 5 / 3 is 1 with 2 left over, so the first two images get
        // 2 and the last gets 1. Each call gets seed 1 + its index.
        QCOMPARE(samples.size(), 3);
        const QStringList images{"a.jpg", "b c.jpg", "d.JPEG"};
        const QStringList counts{"2", "2", "1"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(samples.at(i),
                (QStringList{"-maxxangle", "1.1", "-maxyangle", "1.1", "-maxzangle", "0.5", "-maxidev", "8", "-bgthresh",
                    "0", "-w", "4", "-h", "4", "-img", cascade + "positive_images/" + images.at(i), "-bg",
                    exe + "samplesneg.txt", "-vec", exe + "samples/" + images.at(i) + ".vec", "-num", counts.at(i),
                    "-rngseed", QString::number(1 + i)}));
        }
        // The image path holds the cascade's unusual name, so the log check builds it in the form
        // quoteCommandWord gives.
        const QString quotedImage = QString::fromStdString(quoteCommandWord((cascade + "positive_images/a.jpg").toStdString()));
        QVERIFY(logLines(f).contains(QStringLiteral("Log: Running command cmd with arguments: /c opencv_createsamples "
                                                    "-maxxangle 1.1  -maxyangle 1.1 -maxzangle 0.5 -maxidev 8 -bgthresh 0 "
                                                    "-w 4 -h 4 -img ")
            + quotedImage + QStringLiteral(" -bg \"") + exe + QStringLiteral("samplesneg.txt\" -vec \"") + exe
            + QStringLiteral("samples/a.jpg.vec\" -num 2 -rngseed 1 ")));
        QVERIFY(logLines(f).contains(QStringLiteral("Random seed: 1")));

        // The backgrounds the sample tool saw: 1501 picks, relative to the program's folder.
        const QStringList backgrounds = fileLines(exe + QStringLiteral("samplesneg.copy"));
        QCOMPARE(backgrounds.size(), 1501);
        const QString relative = QStringLiteral("cascades/") + kCascadeName + QStringLiteral("/negative_images/");
        // Every pick is one of the two negatives, written relative to the program folder.
        for (const QString &line : backgrounds)
            QVERIFY2(line == relative + "n1.jpg" || line == relative + "n2 \u00e9.jpg", qPrintable(line));
        // The temporary background list is removed once sampling is done.
        QVERIFY(!QFile::exists(exe + QStringLiteral("samplesneg.txt")));

        // Old sample and cascade files are gone, other files stay; the samples are merged in order.
        QVERIFY(!QFile::exists(exe + QStringLiteral("samples/x.vec")));
        QVERIFY(!QFile::exists(exe + QStringLiteral("samples/y.VEC")));
        QVERIFY(QFile::exists(exe + QStringLiteral("samples/notes.txt")));
        // The cascade files of before wait beside the new cascade.
        QVERIFY(!QFile::exists(CascadeFolder(cascade).classifierFolder() + QStringLiteral("/old.xml")));
        QCOMPARE(readBytes(CascadeFolder(cascade).previousClassifierFolder() + QStringLiteral("/old.xml")), QByteArray("old"));
        // Expected merge: a fresh 12-byte header for 5 samples of vector size 16, then each
        // image's file without its own 12-byte header, in image order.
        QByteArray merged = QByteArray::fromStdString(samplefile::encodeHeader({5, 16}));
        for (const QString &image : images)
            merged += readBytes(exe + "samples/" + image + ".vec").mid(12);
        // 12 + 5 × 33 = 177 bytes, 33 bytes per sample at vector size 16 (w 4 × h 4).
        QCOMPARE(merged.size(), 12 + 5 * 33);
        QCOMPARE(readBytes(exe + QStringLiteral("samples.vec")), merged);
        // samples.header holds that header alone.
        QCOMPARE(readBytes(exe + QStringLiteral("samples.header")), merged.left(12));

        // The trainer got the filled-in values, the cascade's folder intact.
        QCOMPARE(toolCalls(exe + QStringLiteral("traincascade.calls")),
            (QList<QStringList>{{"-data", cascade + "classifier", "-vec", "samples.vec", "-bg", "negatives.txt", "-numPos",
                "auto", "-numNeg", "auto", "-numStages", "3", "-w", "4", "-h", "4", "-minHitRate", "0.999",
                "-maxFalseAlarmRate", "0.5", "-precalcValBufSize", "4096", "-precalcIdxBufSize", "4096",
                "-acceptanceRatioBreakValue", "-1", "-featureType", "HAAR", "-mode", "ALL"}}));
        QCOMPARE(fileLines(CascadeFolder(cascade).classifierFile()),
            (QStringList{"<?xml version=\"1.0\"?>", "<opencv_storage>", "<cascade type_id=\"opencv-haar-classifier\">",
                "  <stageNum>3</stageNum>", "</cascade>", "<Cascade>kept</Cascade>",
                "<cascade type_id=\"opencv-haar-classifier\">", "</cascade>", "</opencv_storage>"}));

        // The log and the gauges followed the run; they end green, at their last values, with the
        // run's maxima.
        const QStringList log = logLines(f);
        for (const char *line : {"Processing sample #0", "Processing sample #2",
                 "Log: Merged 5 samples of vector size 16 from 3 files into samples.vec",
                 "Log: Running command cmd with arguments: /c m.cmd ", "===== TRAINING 2-stage =====",
                 "POS current samples: 5", "NEG current samples: 2"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        QCOMPARE(watcher.highest["gSample"], 2);
        QCOMPARE(watcher.highest["gPos"], 2);
        QCOMPARE(watcher.highest["gNeg"], 2);
        QCOMPARE(watcher.highest["gTotal"], 2);
        QVERIFY(watcher.sawBusy);
        QVERIFY(watcher.buttonsDuringRun);
        // The total gauge's maximum is the stage count of 3, while stages 0 to 2 take it no higher
        // than 2.
        const std::pair<const char *, int> maxima[] = {{"gSample", 2}, {"gPos", 2}, {"gNeg", 2}, {"gTotal", 3}};
        for (const auto &[name, maximum] : maxima) {
            const Gauge *gauge = f.child<Gauge>(name);
            QCOMPARE(gauge->gaugeMaximum(), maximum);
            // The gauges stay at the last values the watcher saw rather than being cleared at the
            // end.
            QCOMPARE(gauge->progress(), watcher.highest[name]);
            QCOMPARE(gauge->barColor(), QColor(0x00, 0x80, 0x00));
        }

        QCOMPARE(f.window->catalogue().store().propertyValue(203), QStringLiteral("2"));
        QCOMPARE(f.window->catalogue().store().propertyValue(204), QStringLiteral("2"));
        QVERIFY(f.window->statusLine().panelText(1).startsWith(QStringLiteral("Done training process. Process time: ")));
        // Panel 0, where the elapsed time is shown, ends with "Done!".
        QCOMPARE(f.window->statusLine().panelText(0), QStringLiteral("Done!"));
        checkRunEnded(f);
    }

    void stopEndsARunThatNeverEnds()
    {
        WindowFixture f;
        const QString exe = f.exeFolder();
        addImages(prepare(f), {"a.jpg"}, {"n.jpg"});
        installEndlessTemplate(exe);

        RunWatcher watcher(f);
        // Once the log holds "started", the action below runs inside the event loop while the run
        // is still going.
        watcher.onLogLine = QStringLiteral("started");
        QString statusWhileBusy;
        watcher.onLog = [&f, &statusWhileBusy] {
            // The pointer over the picture leaves the status line to the run.
            f.window->statusLine().setStatus(QStringLiteral("training"));
            // Moving over the picture would write panel 1, but while the run holds the status
            // line, the status set just before must stay.
            QTest::mouseMove(f.child<QWidget>("Image1"), QPoint(5, 5));
            QTest::mouseMove(f.child<QWidget>("Image1"), QPoint(6, 6));
            statusWhileBusy = f.window->statusLine().panelText(1);
            // A second start while the run goes on is refused.
            f.window->training().runTraining();
            QTest::mouseClick(f.child<QToolButton>("tbStopTraining"), Qt::LeftButton);
        };
        runToEnd(f);

        const QStringList log = logLines(f);
        QCOMPARE(statusWhileBusy, QStringLiteral("training"));
        QCOMPARE(log.last(), QStringLiteral("Training stopped by the user."));
        QCOMPARE(log.count(QStringLiteral("Log: Running command cmd with arguments: /c m.cmd ")), 1);
        QCOMPARE(f.window->statusLine().panelText(1), QStringLiteral("Training stopped by the user."));
        checkRunEnded(f);
        // The endless script leaves its child's pid behind; stopping must end that process too,
        // and QTRY waits for it.
        const qint64 child = readBytes(exe + QStringLiteral("child.pid")).trimmed().toLongLong();
        QVERIFY(child > 0);
        QTRY_VERIFY(processEnded(child));
    }

    void aRefusedMergeEndsTheRunBeforeTraining()
    {
        WindowFixture f;
        const QString exe = f.exeFolder();
        const QString cascade = prepare(f);
        addImages(cascade, {"a.jpg", "b.jpg"}, {"n.jpg"});
        f.window->catalogue().store().setCascadeProperty(116, QStringLiteral("0")); // header-only sample files
        // Existing outputs that a refused merge must leave untouched.
        writeBytes(exe + QStringLiteral("samples.vec"), "earlier samples");
        writeBytes(CascadeFolder(cascade).classifierFile(), "earlier cascade");

        const QString refusal = QStringLiteral("Error: Vec files to be mereged could not be found from directory: ")
            + exe + QStringLiteral("samples");
        // The refusal is expected as a message and is also written to the log.
        f.messages.expectMessage(refusal);
        runToEnd(f);

        QVERIFY(logLines(f).contains(refusal));
        QCOMPARE(readBytes(exe + QStringLiteral("samples.vec")), QByteArray("earlier samples"));
        QCOMPARE(readBytes(CascadeFolder(cascade).classifierFile()), QByteArray("earlier cascade"));
        // The trainer was never started.
        QVERIFY(!QFile::exists(exe + QStringLiteral("traincascade.calls")));
        checkRunEnded(f);
    }

    void aTrainerThatGivesUpEndsTheRunWithItsReason()
    {
        WindowFixture f;
        const QString exe = f.exeFolder();
        const QString cascade = prepare(f);
        addImages(cascade, {"a.jpg"}, {"n.jpg"});
        // Ten stages for this cascade, which the closing sentence below repeats as "of 10".
        f.window->catalogue().store().setCascadeProperty(205, QStringLiteral("10"));
        // It begins stages 0 to 6, writes the cascade of six and exits 1 with its reason.
        writeBytes(exe + QStringLiteral("m.cmd.temp"),
            "\xEF\xBB\xBFIFS= read -r classifier <<'VALUES'\r\n%classifier%\r\nVALUES\r\n"
            "for s in 0 1 2 3 4 5 6; do printf '\\n===== TRAINING %s-stage =====\\n' $s; done\r\n"
            "echo '<cascade>' > \"$classifier/cascade.xml\"\r\n"
            "printf 'Error: Ran out of negatives in stage 6: found 3 of the 10 windows needed. %0500d\\n' 0 >&2\r\n"
            "exit 1\r\n");
        // A long line from before the run, and the log follows output until the user scrolls up.
        f.window->logConsole().appendLine(QString(3000, u'x'));

        runToEnd(f);
        // Stages 0 to 6 began but only six finished. The trainer's reason follows without its
        // "Error: " prefix and with its first letter lowered; its 500 zeros stay whole and a full
        // stop is added.
        const QString sentence = QStringLiteral("Training ended after 6 of 10 stages: ran out of negatives in stage 6: found 3 "
                                                "of the 10 windows needed. ")
            + QString(500, u'0') + u'.';
        QCOMPARE(f.window->statusLine().panelText(1), sentence);
        QTRY_COMPARE(logLines(f).last(), sentence);
        QVERIFY(f.window->statusLine().panelText(0) != QStringLiteral("Done!"));
        // The total gauge ends at the last stage begun, 6.
        QCOMPARE(f.child<Gauge>("gTotal")->progress(), 6);
        QScrollBar *scroll = f.child<QPlainTextEdit>("Memo1")->verticalScrollBar();
        // The 3000-character line and the run's output make the box scroll, and the view followed
        // to the bottom.
        QCOMPARE(scroll->value(), scroll->maximum());
        QVERIFY(scroll->maximum() > 0);
        checkRunEnded(f);

        // Scrolled to the top, new lines leave the view where it is; back at the bottom, they keep
        // it at the bottom.
        scroll->setValue(0);
        f.window->logConsole().appendLine(QStringLiteral("later"));
        f.window->logConsole().flushLines();
        QCOMPARE(scroll->value(), 0);
        scroll->setValue(scroll->maximum());
        f.window->logConsole().appendLine(QStringLiteral("later still"));
        f.window->logConsole().flushLines();
        QCOMPARE(scroll->value(), scroll->maximum());
    }

    void theCascadeInTrainingCannotBeEditedUntilTheRunEnds()
    {
        WindowFixture f;
        const QString exe = f.exeFolder();
        const QString cascade = prepare(f);
        addImages(cascade, {"a.jpg"}, {"n.jpg"});
        CascadeStore &store = f.window->catalogue().store();
        store.createCascade(QStringLiteral("other"), QStringLiteral("24"), QStringLiteral("24"));
        // After "other" is added, row 0 is selected again and checked to be the cascade to train.
        store.cascadeList().setCurrentRow(0);
        store.selectCurrentCascade();
        QCOMPARE(store.currentCascadeName(), kCascadeName);
        // Kept to show that the refused edit changed nothing.
        const QString stages = store.propertyValue(205);
        installEndlessTemplate(exe);
        clickRun(f);
        QTRY_VERIFY(logLines(f).contains(QStringLiteral("started")));

        // The name and every other property of the cascade being trained are refused.
        QAbstractItemModel *properties = f.window->catalogue().propertyView()->model();
        // Finds the value cell of the property whose field number matches, through its table row;
        // an unknown number gives an invalid index.
        const auto valueOf = [&](int number) {
            for (int row = 0; row < store.propertyTable().rowCount(); ++row) {
                if (store.propertyTable().text(row, FieldIndex) == QString::number(number))
                    return static_cast<PropertyTreeModel *>(properties)->indexOfTableRow(row, PropertyTreeModel::ValueColumn);
            }
            return QModelIndex();
        };
        const QString refusal = QStringLiteral("The cascade \"%1\" is being trained. Its properties can be changed once the "
                                               "training has ended.")
                                    .arg(kCascadeName);
        f.messages.expectMessage(refusal);
        // Each refused edit, the rename included, shows the refusal message once.
        properties->setData(valueOf(1), QStringLiteral("renamed"), Qt::EditRole);
        f.messages.expectMessage(refusal);
        properties->setData(valueOf(205), QStringLiteral("7"), Qt::EditRole);
        QCOMPARE(store.currentCascadeName(), kCascadeName);
        // The cascade's folder was not renamed.
        QVERIFY(QFileInfo(cascade).isDir());
        QCOMPARE(store.propertyValue(205), stages);

        // Another cascade stays editable meanwhile.
        store.cascadeList().setCurrentRow(1);
        store.selectCurrentCascade();
        properties->setData(valueOf(205), QStringLiteral("7"), Qt::EditRole);
        QCOMPARE(store.propertyValue(205), QStringLiteral("7"));

        // Closing the window asks; declined, the run goes on; accepted, it stops the tools.
        const QString closing = QStringLiteral("The cascade \"%1\" is being trained. Stop the training and close the window?")
                                    .arg(kCascadeName);
        f.messages.expectQuestion(closing, MessageButton::No);
        // When declined, close returns false and the run is still going.
        QVERIFY(!f.window->close());
        QVERIFY(f.window->training().isRunning());
        f.messages.expectQuestion(closing, MessageButton::Yes);
        QVERIFY(f.window->close());
        // When accepted, the window closes and the run winds down in the event loop.
        QTRY_VERIFY(!f.window->training().isRunning());
        const qint64 child = readBytes(exe + QStringLiteral("child.pid")).trimmed().toLongLong();
        QTRY_VERIFY(processEnded(child));

        // After the run its properties can be edited again.
        store.cascadeList().setCurrentRow(0);
        store.selectCurrentCascade();
        properties->setData(valueOf(205), QStringLiteral("5"), Qt::EditRole);
        QCOMPARE(store.propertyValue(205), QStringLiteral("5"));
    }

    // The stand-in trainer prints what the real one printed in four runs, and one of them again to be
    // stopped by the user halfway; the stage monitor follows each and closes with how it ended.
    void theStageMonitorFollowsRecordedTrainerOutputs()
    {
        // points are the expected chart points, one per finished stage; closingStart is a prefix
        // of the expected closing sentence.
        struct Recording
        {
            const char *file;
            const char *exitCode;
            const char *stages;
            // The line after which the user stops the run; none: the run goes to its end.
            const char *stopAfter;
            std::vector<QPointF> points;
            QString closingStart;
        };
        // The message shows the trainer's explanation as it is; the closing sentence repeats it
        // after "Training failed: " with its first letter lowered.
        const QString firstStageFailure = QStringLiteral(
            "Stage 0 needs 30 positive samples that the stages so far accept, but only 0 of the 40 samples in "
            "\"pos.vec\" pass (40 are too flat for the detector to look at). Make samples that show the object with "
            "some contrast.");
        // The fourth row replays goal-reached.log but stops after the "2-stage" header, so only
        // stages 0 and 1 reach the chart.
        const Recording recordings[] = {
            {"goal-reached.log", "0", "6", nullptr, {{0, 1}, {1, 0.16722408}, {2, 0.024264483}},
                QStringLiteral("Training finished after 3 of 6 stages: the required false alarm rate 0.015625 is reached")},
            {"all-stages.log", "0", "2", nullptr, {{0, 1}, {1, 0.16722408}}, QStringLiteral("Done training procedure.")},
            {"out-of-negatives.log", "1", "10", nullptr, {{0, 1}, {1, 0.11269722}, {2, 0.0079119349}},
                QStringLiteral("Training ended after 3 of 10 stages: ran out of negatives in stage 3: found 16 of the 3000")},
            {"goal-reached.log", "0", "6", "===== TRAINING 2-stage =====", {{0, 1}, {1, 0.16722408}},
                QStringLiteral("Training stopped by the user.")},
            {"failed-in-first-stage.log", "1", "6", nullptr, {},
                QStringLiteral("Training failed: s") + firstStageFailure.mid(1)},
        };
        for (const Recording &recording : recordings) {
            // Each recording gets a fresh window and folder.
            WindowFixture f;
            const QString cascade = prepare(f);
            addImages(cascade, {"a.jpg"}, {"n.jpg"});
            MemTable &properties = f.window->catalogue().store().propertyTable();
            rastrel::setProperty(properties, 205, QString::fromLatin1(recording.stages));
            rastrel::setProperty(properties, 216, QStringLiteral("0.5"));
            qputenv("RASTREL_STANDIN_TRAINER_OUTPUT", QByteArray(RASTREL_TEST_DATA "/training/") + recording.file);
            qputenv("RASTREL_STANDIN_TRAINER_EXIT", recording.exitCode);
            RunWatcher watcher(f);
            if (recording.stopAfter) {
                qputenv("RASTREL_STANDIN_TRAINER_HOLD_AFTER", recording.stopAfter);
                watcher.onLogLine = QString::fromLatin1(recording.stopAfter);
                watcher.onLog = [&f] { QTest::mouseClick(f.child<QToolButton>("tbStopTraining"), Qt::LeftButton); };
            }
            // A run that trained nothing tells why in a message as well.
            if (recording.closingStart.startsWith(QStringLiteral("Training failed")))
                f.messages.expectMessage(firstStageFailure);
            runToEnd(f);
            // Cleared after each run, so the next recording and later tests start without them.
            qunsetenv("RASTREL_STANDIN_TRAINER_OUTPUT");
            qunsetenv("RASTREL_STANDIN_TRAINER_EXIT");
            qunsetenv("RASTREL_STANDIN_TRAINER_HOLD_AFTER");

            QVERIFY(f.child<QDockWidget>("dockStages")->isVisible());
            auto *monitor = f.child<StageMonitor>("StageMonitor");
            QCOMPARE(monitor->stageTable()->rowCount(), int(recording.points.size()));
            for (int row = 0; row < int(recording.points.size()); ++row) {
                QCOMPARE(monitor->stageTable()->item(row, 0)->text(), QString::number(row));
                // Column 4 shows the chart's value to four significant digits.
                QCOMPARE(monitor->stageTable()->item(row, 4)->text(), QString::number(recording.points[size_t(row)].y(), 'g', 4));
            }
            QCOMPARE(monitor->chart()->points(), recording.points);
            // With property 216 at 0.5, six stages give a goal of 0.5^6 = 0.015625.
            QCOMPARE(monitor->progress()->goal(), std::pow(0.5, QByteArray(recording.stages).toInt()));
            QVERIFY2(monitor->closingSentence().startsWith(recording.closingStart), qPrintable(monitor->closingSentence()));
            QVERIFY(monitor->timeLeftText().isEmpty());
            checkRunEnded(f);
        }
    }

    void aRunWithoutCascadeOrImagesIsRefused()
    {
        // The folder outlives the first fixture, so the second window starts on what the first
        // left behind.
        QTemporaryDir exe;
        {
            WindowFixture f(exe.path());
            installTools(f.exeFolder());
            f.start();
            f.messages.expectMessage(QStringLiteral("No cascade was created.\r\nYou have create a new cascade to run training"));
            clickRun(f);
            // The start is refused before anything is written, so no script exists.
            QVERIFY(!QFile::exists(f.exeFolder() + QStringLiteral("m.cmd")));

            CascadeStore &store = f.window->catalogue().store();
            store.createCascade(kCascadeName, QStringLiteral("24"), QStringLiteral("24"));
            addImages(store.cascadePath(kCascadeName), {"a.jpg", "b.jpg", "c.jpeg"}, {"only.jpeg"});
            f.messages.expectMessage(QStringLiteral("No negative images found.\r\nYou must add negative images to run training!"));
            clickRun(f);
            QCOMPARE(store.propertyValue(203), QStringLiteral("2"));
            QVERIFY(!QFile::exists(f.exeFolder() + QStringLiteral("m.cmd")));
            checkRunEnded(f);
        }
        // Started again, the list stands past its last cascade until one is picked.
        WindowFixture again(exe.path());
        again.start();
        // There are cascades but none is picked, so the run is refused with this message.
        again.messages.expectMessage(QStringLiteral("No cascade is picked.\r\nYou have to pick a cascade"));
        clickRun(again);
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::TrainingTest)
#include "training_test.moc"
