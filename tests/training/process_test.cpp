// The command runner, the cmd program and the command line's train and merge-vec, each run as
// real processes in a temporary program folder.

#include "base/cascadefolder.h"
#include "base/error.h"
#include "base/samplefileformat.h"
#include "catalogue/cascadestore.h"
#include "training/commandrunner.h"
#include "support/clirun.h"
#include "training/trainingfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace rastrel {
namespace {

using namespace training_folder;

// Whether the process is gone: no such process, or a zombie nobody reaped yet.
bool processEnded(qint64 pid)
{
    // Reads the Linux process table; if the stat file cannot be opened, the process is taken as
    // already gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name inside the parentheses may hold spaces or ')' itself, so the state letter
    // is taken two characters after the last ')', past one space; "Z" marks a zombie.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

// Polls the condition, running the event loop up to 20 ms between checks so that queued signals
// such as finished get delivered; gives false once the time has passed without the condition
// holding.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(milliseconds))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each test gets a fresh temporary folder as its program folder, with the tools and argvdump
// copied in, so runs never share files.
class ProcessTest : public ::testing::Test
{
protected:
    // exe ends with '/', so the tests append file names to it directly.
    ProcessTest()
        : exe(dir.path() + u'/')
    {
        installTools(exe);
        copyProgram(QStringLiteral(RASTREL_STANDIN), exe + QStringLiteral("argvdump"));
    }

    // dir is declared before exe, so it already exists when the constructor builds exe from its
    // path.
    QTemporaryDir dir;
    QString exe;
};

// The runner's log and the program's lines, in order.
class RunnerTest : public ProcessTest
{
protected:
    // Every finished signal is kept in ended, which the tests poll through waitFor.
    RunnerTest() { QObject::connect(&runner, &CommandRunner::finished, [this](const CommandEnd &end) { ended = end; }); }

    // Starts the command and lets the event loop run until it has ended.
    CommandEnd runToEnd(const QStringList &arguments)
    {
        // Cleared first, so the end of an earlier run in the same test is not taken for this
        // one's.
        ended.reset();
        runner.start(QStringLiteral("cmd"), arguments);
        EXPECT_TRUE(waitFor([this] { return ended.has_value(); }, 60000));
        EXPECT_FALSE(runner.isRunning());
        // If the wait timed out, a default CommandEnd is returned so the test goes on with a
        // failed expectation instead of throwing from value().
        return ended.value_or(CommandEnd());
    }
    bool run(const QStringList &arguments) { return runToEnd(arguments).succeeded(); }

    QStringList lines;
    // Each line the runner reports, its own log lines included, is collected in arrival order.
    CommandRunner runner{exe, [this](const QString &line) { lines.append(line); }};
    std::optional<CommandEnd> ended;
};

TEST_F(RunnerTest, OutputLinesArriveSplitAtEveryBreak)
{
    // printf turns the escapes into CR LF, lone CR, LF LF and a last piece with no break; the
    // first expected line is the runner's log, each argument followed by a space.
    EXPECT_TRUE(run({"/c", "printf", "a\\r\\nb\\r\\nx\\ry\\ra\\n\\nb\\rlast"}));
    EXPECT_EQ(lines, (QStringList{"Log: Running command cmd with arguments: /c printf a\\r\\nb\\r\\nx\\ry\\ra\\n\\nb\\rlast ",
                         "a", "b", "x", "y", "a", "", "b", "last"}));

    lines.clear();
    // The format pads 7 with zeros to 3000 characters, a line longer than a single read; two lines
    // are expected, the log and that line whole.
    EXPECT_TRUE(run({"/c", "printf", "%03000d\\n", "7"}));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QString(2999, u'0') + u'7');
}

TEST_F(RunnerTest, ANonZeroExitCodeIsLoggedAndStandardErrorIsMerged)
{
    // The shell writes to both channels and exits 3; the expected lines show standard error
    // arriving in order with standard output.
    const CommandEnd failed = runToEnd({"/c", "sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.succeeded());
    // mid(1) skips the runner's first log line.
    EXPECT_EQ(lines.mid(1), (QStringList{"out", "err", "Command cmd failed with exit code: 3"}));

    lines.clear();
    EXPECT_TRUE(run({"/c", "true"}));
    EXPECT_EQ(lines.size(), 1); // a silent command logs only itself
}

TEST_F(RunnerTest, AProgramThatCannotStartRaisesAnError)
{
    // A failed start throws at once, and the runner is not left marked as running.
    EXPECT_THROW(runner.start(QStringLiteral("no-such-program"), {}), Error);
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(RunnerTest, StartReturnsAtOnceAndTimersTickWhileTheProgramRuns)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 20 ms timer gives about 25 ticks over the half-second sleep; at least 10 are required,
    // showing that the event loop kept running while the program ran.
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    runner.start(QStringLiteral("cmd"), {"/c", "sleep", "0.5"});
    // start must return well before the 500 ms sleep ends, so it cannot wait for the program.
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_TRUE(runner.isRunning());
    EXPECT_TRUE(waitFor([this] { return ended.has_value(); }));
    EXPECT_TRUE(ended->succeeded());
    EXPECT_GE(ticks, 10);
}

TEST_F(RunnerTest, StopEndsTheProgramAndItsChildren)
{
    QElapsedTimer clock;
    clock.start();
    // The shell starts a background sleep, writes its process id to child.pid in the working
    // folder, prints started and waits, so stopping has to reach a grandchild.
    runner.start(QStringLiteral("cmd"), {"/c", "sh", "-c", "sleep 600 & echo $! > child.pid; echo started; wait"});
    // Both the file and the line are awaited, so the child's id is written before stop is called.
    ASSERT_TRUE(waitFor([this] { return QFile::exists(exe + QStringLiteral("child.pid")) && lines.contains("started"); }));
    runner.stop();
    ASSERT_TRUE(waitFor([this] { return ended.has_value(); }));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(ended->stopped);
    EXPECT_FALSE(ended->succeeded());
    const qint64 child = readBytes(exe + QStringLiteral("child.pid")).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // The background sleep from child.pid must end too, not only the shell the runner started.
    EXPECT_TRUE(waitFor([child] { return processEnded(child); }));
}

TEST_F(RunnerTest, AnErrorWhileALineIsHandledEndsTheProgram)
{
    // A handler that throws on the line "boom", while the program goes on to sleep 600 seconds.
    CommandRunner failing(exe, [](const QString &line) {
        if (line == u"boom")
            throw Error(QStringLiteral("unreadable"));
    });
    std::optional<CommandEnd> end;
    QObject::connect(&failing, &CommandRunner::finished, [&end](const CommandEnd &ended) { end = ended; });
    QElapsedTimer clock;
    clock.start();
    failing.start(QStringLiteral("cmd"), {"/c", "sh", "-c", "echo boom; sleep 600"});
    ASSERT_TRUE(waitFor([&end] { return end.has_value(); }));
    EXPECT_LT(clock.elapsed(), 10000);
    // The exception from the handler is carried to finished in failure, and the program was ended
    // within 10 seconds instead of sleeping on.
    ASSERT_TRUE(end->failure);
    EXPECT_THROW(std::rethrow_exception(end->failure), Error);
}

// What a program started by cmd receives, one argument a line.
class CmdTest : public ProcessTest
{
protected:
    struct Result
    {
        QStringList output;
        int exitCode;
    };

    // Runs cmd directly, without the runner, in the program folder; empty lines are dropped from
    // the output, and MergedChannels lets a caller see standard error too.
    Result cmd(const QStringList &arguments, QProcess::ProcessChannelMode channels = QProcess::SeparateChannels)
    {
        QProcess process;
        process.setProcessChannelMode(channels);
        process.setWorkingDirectory(exe);
        process.start(exe + QStringLiteral("cmd"), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        QStringList output = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        output.removeAll(QString());
        return {output, process.exitCode()};
    }
};

TEST_F(CmdTest, TheLineIsSplitByTheQuotingRulesAndNeverInterpreted)
{
    const struct
    {
        // Each entry becomes one argument after /c; argvdump prints each argument it gets in
        // brackets on its own line.
        QStringList after; // the words after /c
        QStringList received;
    } cases[] = {
        {{"argvdump \"a b\" c"}, {"[a b]", "[c]"}},
        {{"argvdump a&b|c<d>e;f $HOME `id` $(touch pwned)"}, {"[a&b|c<d>e;f]", "[$HOME]", "[`id`]", "[$(touch]", "[pwned)]"}},
        {{"argvdump \"; touch pwned\" '&&' x"}, {"[; touch pwned]", "['&&']", "[x]"}},
        {{"argvdump a\\\"b \"c\\\\\" d"}, {"[a\"b]", "[c\\]", "[d]"}},
        {{"argvdump \"caf\u00e9 \u00e9t\u00e9\""}, {"[caf\u00e9 \u00e9t\u00e9]"}},
        // Several words are joined as the launcher would join them: a word with a blank and no
        // quote is quoted, the others are kept as they are.
        {{"argvdump", "x y", "\"p q\"", "", "$(touch pwned)"}, {"[x y]", "[p q]", "[$(touch pwned)]"}},
    };
    // No case may run a command: shell signs, $, backticks and single quotes reach the program as
    // plain text, and only double quotes and backslash escapes group or escape.
    for (const auto &c : cases) {
        QStringList arguments{"/c"};
        arguments += c.after;
        const Result result = cmd(arguments);
        EXPECT_EQ(result.output, c.received) << c.after.join(u'|').toStdString();
        EXPECT_EQ(result.exitCode, 0);
    }
    // A file named pwned would exist only if some $(...) or touch had been run.
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("pwned")));
}

TEST_F(CmdTest, ScriptsRunWithShAndTheirArgumentsStayPlainText)
{
    // A script beginning with the UTF-8 byte order mark and using CR LF line ends, which prints $0
    // and each argument and then exits 4.
    writeBytes(exe + QStringLiteral("t.cmd"),
        "\xEF\xBB\xBFprintf '[%s]\\n' \"$0\" \"$@\"\r\nexit 4\r\n");
    const Result result = cmd({"/c", "t.cmd \"a b\" $(touch pwned) ';' `id`"});
    // $0 is the script name as written, and the arguments arrive split by the quoting rules, with
    // nothing expanded.
    EXPECT_EQ(result.output, (QStringList{"[t.cmd]", "[a b]", "[$(touch]", "[pwned)]", "[';']", "[`id`]"}));
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("pwned")));
}

TEST_F(CmdTest, ProgramsAreFoundInTheWorkingFolderThenOnThePath)
{
    // argvdump is found in the working folder, sh on the search path.
    EXPECT_EQ(cmd({"/c", "argvdump", "here"}).output, QStringList{"[here]"});
    EXPECT_EQ(cmd({"/c", "sh -c \"exit 7\""}).exitCode, 7);

    // Channels are merged so the not-found message is captured whatever channel cmd writes it to.
    const Result missing = cmd({"/c", "no-such-tool x"}, QProcess::MergedChannels);
    EXPECT_EQ(missing.output, QStringList{"cmd: 'no-such-tool' is not recognized as a program or script file."});
    // 9009 is 35 × 256 + 49, so the exit code read back is 49.
    EXPECT_EQ(missing.exitCode, 9009 & 0xff); // the process status keeps the low 8 bits
}

// rastrel-cli takes the catalogue from its own folder, so it runs from a copy in the temporary one.
class CliTest : public ProcessTest
{
protected:
    // Each test also gets its own copy of the command line program in the temporary folder.
    CliTest() { copyProgram(QStringLiteral(RASTREL_CLI), exe + QStringLiteral("rastrel-cli")); }

    using Result = testdata::CliRun;

    // The result gives the exit code and the out and err texts, as the tests use them.
    Result cli(const QStringList &arguments) { return testdata::runCli(exe + QStringLiteral("rastrel-cli"), arguments); }

    // A cascade with the built-in properties made small, and its images.
    QString makeCascade(const QString &name, const QStringList &positives, const QStringList &negatives)
    {
        // The folder path ends with a separator, so file names such as "classifier/cascade.xml"
        // are appended to it directly.
        const QString folder = CascadeFolder(exe, name).path();
        QDir().mkpath(folder);
        MemTable properties(propertyTableColumns());
        fillBuiltinProperties(properties);
        setSmallTraining(properties);
        properties.saveToTextFile(CascadeFolder(folder).propertyFile());
        addImages(folder, positives, negatives);
        return folder;
    }

    static QByteArray sampleFile(qint32 count, qint32 vectorSize)
    {
        // The header for count samples of vectorSize; each sample that follows is a zero byte and
        // then 2 × vectorSize copies of one letter, 'a' for the first, 'b' for the second, so a
        // sample of size 16 takes 33 bytes.
        QByteArray bytes = QByteArray::fromStdString(samplefile::encodeHeader({count, vectorSize}));
        for (int i = 0; i < count; ++i)
            bytes += '\0' + QByteArray(2 * vectorSize, char('a' + i));
        return bytes;
    }
};

TEST_F(CliTest, TrainRunsTheWholePipelineAndReportsTheCascade)
{
    const QString folder = makeCascade(QStringLiteral("cars"), {"a.jpg", "b.jpg"}, {"n.jpg"});
    const Result result = cli({"train", "cars"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList out = result.out.split(u'\n');
    EXPECT_TRUE(out.contains("Processing sample #1"));
    EXPECT_TRUE(out.contains("Log: Running command cmd with arguments: /c m.cmd "));
    EXPECT_TRUE(out.contains("===== TRAINING 2-stage ====="));
    EXPECT_TRUE(out.contains("NEG current samples: 1"));
    // The output ends with a line break, so split leaves an empty last item; the closing lines are
    // therefore at size-3 and size-2.
    EXPECT_TRUE(out.at(out.size() - 3).startsWith("Done training process. Process time: "));
    EXPECT_EQ(out.at(out.size() - 2), "Trained cascade: " + folder + "classifier/cascade.xml");
    EXPECT_TRUE(readBytes(CascadeFolder(folder).classifierFile())
                    .contains("<cascade type_id=\"opencv-haar-classifier\">"));
}

TEST_F(CliTest, TrainFillsEveryPlaceholderOfTheScriptTemplate)
{
    const QString folder = makeCascade(QStringLiteral("cars"), {"a.jpg", "b.jpg", "c.jpeg"}, {"n.jpg"});
    MemTable properties(propertyTableColumns());
    properties.loadFromTextFile(CascadeFolder(folder).propertyFile());
    for (int row = 0; row < properties.rowCount(); ++row) {
        // The Training w and the Sampling w: a run refuses them unequal.
        if (properties.text(row, FieldIndex) == u"212" || properties.text(row, FieldIndex) == u"113")
            properties.setCell(row, FieldValue, QStringLiteral("9"));
        if (properties.text(row, FieldIndex) == u"211")
            properties.setCell(row, FieldValue, QStringLiteral("LBP"));
    }
    properties.saveToTextFile(CascadeFolder(folder).propertyFile());
    // A template using every placeholder, some in upper case such as %W% and %NUMPOS%, and one
    // unknown name, which is expected to stay as written.
    writeBytes(exe + QStringLiteral("m.cmd.temp"),
        "exit 0\r\n%cascadedir%\r\n%W% %h% %bgcolor% %maxxangle% %maxyangle% %maxzangle% %maxidev%\r\n"
        "%minHitRate% %maxfalsealarmrate% %precalcValBufSize% %precalcIdxBufSize% %acceptanceRatioBreakValue% "
        "%mode% %featureType% %samples%\r\n%classifier% %bgthresh% %NUMPOS% %numneg% %numStages% %unknown%\r\n");

    EXPECT_EQ(cli({"train", "cars"}).exitCode, 1); // the script writes no cascade
    // %cascadedir% becomes the folder and %classifier% the folder followed by "classifier"; the
    // rest come from the properties and the image counts.
    EXPECT_EQ(QString::fromUtf8(readBytes(exe + QStringLiteral("m.cmd"))),
        "exit 0\r\n" + folder + "\r\n9 4 0 1.1 1.1 0.5 8\r\n0.999 0.5 4096 4096 -1 ALL LBP 5\r\n" + folder
            + "classifier 0 2 1 3 %unknown%\r\n");
    // The sample commands take the w of the properties.
    EXPECT_TRUE(readBytes(exe + QStringLiteral("createsamples.calls")).contains("\t-w\t9\t-h\t4\t"));
}

TEST_F(CliTest, TrainRefusalsAndFailuresExitNonZeroWithTheReason)
{
    // A missing cascade name and a name with a path delimiter are usage errors, exit code 2; an
    // unknown cascade name is reported by name.
    EXPECT_EQ(cli({"train"}).exitCode, 2);
    const Result unknown = cli({"train", "../elsewhere"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "rastrel-cli train: A cascade name cannot contain the path delimiter \"/\".\n");
    EXPECT_EQ(cli({"train", "nowhere"}).err, "rastrel-cli train: there is no cascade named 'nowhere'\n");

    // A cascade with positives but no negatives is refused before training, with exit code 1.
    makeCascade(QStringLiteral("empty"), {"a.jpg"}, {});
    const Result refused = cli({"train", "empty"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
        "rastrel-cli train: No negative images found. You must add negative images to run training!\n");

    // A trainer that writes no cascade file: the run fails after the script has run.
    const QString folder = makeCascade(QStringLiteral("broken"), {"a.jpg"}, {"n.jpg"});
    writeBytes(exe + QStringLiteral("m.cmd.temp"), "echo no cascade today\r\nexit 1\r\n");
    const Result failed = cli({"train", "broken"});
    EXPECT_EQ(failed.exitCode, 1);
    // The failing script's exit is logged on standard output, and the reason is given on standard
    // error.
    EXPECT_TRUE(failed.out.contains("Command cmd failed with exit code: 1\n"));
    EXPECT_EQ(failed.err, "rastrel-cli train: Training failed: the training script ended with exit code 1.\n");
}

// A script that plays a trainer: it begins stages 0 to lastStage, says sentence (on standard
// error for an error line), writes a cascade file unless cascade is empty, and exits.
QByteArray trainerScript(int lastStage, const QByteArray &sentence, const QByteArray &cascade, int exitCode)
{
    // The filled classifier path is read through a quoted here-document, so the shell takes it
    // literally with no expansion.
    QByteArray script = "IFS= read -r classifier <<'VALUES'\r\n%classifier%\r\nVALUES\r\n";
    // Prints one stage header for each stage from 0 to lastStage, each preceded by an empty line.
    script += "for s in $(seq 0 " + QByteArray::number(lastStage) + "); do printf '\\n===== TRAINING %s-stage =====\\n' $s; done\r\n";
    // A sentence beginning "Error: " goes to standard error, any other to standard output.
    script += "echo '" + sentence + "'" + (sentence.startsWith("Error: ") ? " >&2" : "") + "\r\n";
    if (!cascade.isEmpty())
        script += "echo '" + cascade + "' > \"$classifier/cascade.xml\"\r\n";
    return script + "exit " + QByteArray::number(exitCode) + "\r\n";
}

TEST_F(CliTest, TrainSaysHowTheTrainingEndedAndKeepsTheWorkingCascade)
{
    const struct
    {
        QByteArray script;
        int exitCode;
        QString sentence; // the log's last line before the closing lines
        // The expected content of cascade.xml after the run.
        QByteArray cascadeAfter;
    } cases[] = {
        {trainerScript(6, "Error: Ran out of negatives in stage 6: found 3 of the 10 windows needed. Add more background images.", "<cascade>", 1),
            1, "Training ended after 6 of 10 stages: ran out of negatives in stage 6: found 3 of the 10 windows needed. Add more background images.",
            "<cascade type_id=\"opencv-haar-classifier\">\r\n"},
        {trainerScript(3, "The required false alarm rate 0.001 is reached; no further stage is needed.", "<cascade>", 0),
            0, "Training finished after 3 of 10 stages: the required false alarm rate 0.001 is reached; no further stage is needed.",
            "<cascade type_id=\"opencv-haar-classifier\">\r\n"},
        {trainerScript(9, "Cascade of 10 stages written to the folder", "<cascade>", 0), 0, QString(),
            "<cascade type_id=\"opencv-haar-classifier\">\r\n"},
        {trainerScript(0, "Error: The sample file holds too few samples.", "", 1), 1,
            "Training failed: the sample file holds too few samples.", "working"},
    };
    for (const auto &c : cases) {
        const QString folder = makeCascade(QStringLiteral("cars"), {"a.jpg"}, {"n.jpg"});
        MemTable properties(propertyTableColumns());
        properties.loadFromTextFile(CascadeFolder(folder).propertyFile());
        // Property 205 set to 10 appears as the stage total in the expected sentences; the
        // reported count equals the last header's index, so headers 0 to 6 give "after 6 of 10
        // stages".
        setProperty(properties, 205, QStringLiteral("10"));
        properties.saveToTextFile(CascadeFolder(folder).propertyFile());
        // An earlier cascade and stage file are put in place, so each case shows whether they are
        // moved aside or brought back.
        writeBytes(CascadeFolder(folder).classifierFile(), "working");
        writeBytes(CascadeFolder(folder).classifierFolder() + QStringLiteral("/stage0.xml"), "working stage");
        writeBytes(exe + QStringLiteral("m.cmd.temp"), c.script);

        const Result result = cli({"train", "cars"});
        SCOPED_TRACE(result.out.toStdString() + result.err.toStdString());
        EXPECT_EQ(result.exitCode, c.exitCode);
        QStringList out = result.out.split(u'\n');
        // Drops the empty item after the final line break.
        out.removeLast();
        if (c.exitCode == 0) {
            EXPECT_TRUE(out.at(out.size() - 2).startsWith("Done training process. Process time: "));
            EXPECT_EQ(out.last(), "Trained cascade: " + folder + "classifier/cascade.xml");
            // The two closing lines are removed, so out.last() is then the line before them.
            out.resize(out.size() - 2);
            EXPECT_TRUE(result.err.isEmpty());
        } else {
            EXPECT_EQ(result.err, "rastrel-cli train: " + c.sentence + "\n");
        }
        // The third case expects no sentence of its own before the closing lines.
        if (!c.sentence.isEmpty()) {
            EXPECT_EQ(out.last(), c.sentence);
        }
        EXPECT_EQ(readBytes(CascadeFolder(folder).classifierFile()), c.cascadeAfter);
        // With no new cascade the earlier files stay in the classifier folder; otherwise the
        // earlier cascade.xml is moved to the previous classifier folder and the stage files no
        // longer remain in the classifier folder.
        if (c.cascadeAfter == "working") {
            EXPECT_EQ(readBytes(CascadeFolder(folder).classifierFolder() + QStringLiteral("/stage0.xml")), "working stage");
            EXPECT_TRUE(out.contains("Log: No cascade.xml was made; the previous cascade files are back in " + folder + "classifier"));
        } else {
            // The cascade it replaced waits beside it.
            EXPECT_EQ(readBytes(CascadeFolder(folder).previousClassifierFolder() + QStringLiteral("/cascade.xml")), "working");
            EXPECT_FALSE(QFile::exists(CascadeFolder(folder).classifierFolder() + QStringLiteral("/stage0.xml")));
        }
        // Every case uses the cascade name cars, so its folder is removed before the next one.
        QDir(folder).removeRecursively();
    }
}

TEST_F(CliTest, OneTrainingAtATimeUsesTheProgramFolder)
{
    makeCascade(QStringLiteral("endless"), {"a.jpg"}, {"n.jpg"});
    makeCascade(QStringLiteral("second"), {"b.jpg"}, {"m.jpg"});
    installEndlessTemplate(exe);
    QProcess first;
    first.start(exe + QStringLiteral("rastrel-cli"), {"train", "endless"});
    QByteArray out;
    // Waits for the template's "started" line, or for the process to end, so a run that fails
    // early does not stall the test.
    ASSERT_TRUE(waitFor(
        [&] {
            out += first.readAllStandardOutput();
            return out.contains("started\n") || first.state() == QProcess::NotRunning;
        },
        20000));

    // The second run touches none of the first one's files and names who holds the folder.
    const QByteArray script = readBytes(exe + QStringLiteral("m.cmd"));
    const Result refused = cli({"train", "second"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("rastrel-cli train: Another training run is going on in this program "
                                                      "folder: rastrel-cli (process %1 on ")
                                           .arg(first.processId())))
        << refused.err.toStdString();
    // The second run left the first one's filled script unchanged and made no classifier folder
    // for its own cascade.
    EXPECT_EQ(readBytes(exe + QStringLiteral("m.cmd")), script);
    EXPECT_FALSE(QFile::exists(CascadeFolder(exe, QStringLiteral("second")).classifierFolder()));

    ::kill(pid_t(first.processId()), SIGINT);
    ASSERT_TRUE(first.waitForFinished(10000));
    // After being interrupted, the first run has removed its lock file.
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("training.lock")));

    // A lock left by a process that no longer runs is taken over.
    QProcess gone;
    // A short sleep whose process id is known to have exited, so the lock below points at no
    // running process.
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));
    // The lock holds the process id, the program name and the host name, one per line.
    writeBytes(exe + QStringLiteral("training.lock"),
        QByteArray::number(gonePid) + "\nrastrel-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    writeBytes(exe + QStringLiteral("m.cmd.temp"), trainerScript(2, "Cascade of 3 stages written", "<cascade>", 0));
    const Result second = cli({"train", "second"});
    // The stale lock is taken over and the run completes.
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString() << second.out.toStdString();
}

TEST_F(CliTest, InterruptingTrainStopsTheToolAndItsChildren)
{
    makeCascade(QStringLiteral("endless"), {"a.jpg"}, {"n.jpg"});
    installEndlessTemplate(exe);
    QProcess process;
    process.start(exe + QStringLiteral("rastrel-cli"), {"train", "endless"});
    QByteArray out;
    ASSERT_TRUE(waitFor(
        [&] {
            out += process.readAllStandardOutput();
            return out.contains("started\n") || process.state() == QProcess::NotRunning;
        },
        20000));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    // 130 is 128 plus SIGINT's number 2.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(process.readAllStandardError(), "rastrel-cli train: Training stopped by the user.\n");
    const qint64 child = readBytes(exe + QStringLiteral("child.pid")).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // The child whose id the endless template wrote must also end.
    EXPECT_TRUE(waitFor([child] { return processEnded(child); }));
}

TEST_F(CliTest, MergeVecJoinsFilesAndFoldersAndKeepsTheOutputOnRefusal)
{
    // b.vec is written before a.vec; the expected output has a's sample first, so the folder's
    // files are taken in name order and not in the order they were written.
    writeBytes(exe + QStringLiteral("in/b.vec"), sampleFile(2, 16));
    writeBytes(exe + QStringLiteral("in/a.vec"), sampleFile(1, 16));
    writeBytes(exe + QStringLiteral("in/header-only.vec"), sampleFile(0, 16));
    writeBytes(exe + QStringLiteral("c.vec"), sampleFile(3, 16));
    const QString output = exe + QStringLiteral("out.vec");
    const Result merged = cli({"merge-vec", output, exe + QStringLiteral("in"), exe + QStringLiteral("c.vec")});
    EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    // 1 + 2 + 0 + 3 = 6 samples, and the count of 3 files leaves out the header-only file.
    EXPECT_EQ(merged.out, "Merged 6 samples of vector size 16 from 3 files into " + output + "\n");
    // The header is the first 12 bytes; after it come the samples of a.vec, b.vec and c.vec in
    // that order.
    QByteArray expected = sampleFile(6, 16).left(12);
    for (const QByteArray &part : {sampleFile(1, 16), sampleFile(2, 16), sampleFile(3, 16)})
        expected += part.mid(12);
    EXPECT_EQ(readBytes(output), expected);

    writeBytes(exe + QStringLiteral("odd.vec"), sampleFile(1, 25));
    // c.vec has vector size 16 and odd.vec 25, so the merge is refused and out.vec keeps its
    // earlier contents.
    const Result refused = cli({"merge-vec", output, exe + QStringLiteral("c.vec"), exe + QStringLiteral("odd.vec")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("rastrel-cli merge-vec: Cannot merge sample files of different sample sizes"));
    EXPECT_EQ(readBytes(output), expected);

    // An output with no inputs is a usage error, exit 2; an input path that does not exist fails
    // with 1.
    EXPECT_EQ(cli({"merge-vec", output}).exitCode, 2);
    EXPECT_EQ(cli({"merge-vec", output, exe + QStringLiteral("empty-folder-that-is-missing")}).exitCode, 1);
}

} // namespace
} // namespace rastrel
