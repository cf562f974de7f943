/*
 * Implements the train subcommand. It checks the cascade name, loads the cascade's property file
 * and drives a TrainingRun inside the Qt event loop until the run's finished signal ends the loop.
 * CommandLineOutput receives the run's log lines, passes them to the stage tracker and the gauges,
 * and on a terminal redraws a one-line progress status. SIGINT and SIGTERM travel through a socket
 * pair to a notifier that stops the run. Afterwards the finished stages are printed as a table and
 * the outcome picks the exit code.
 */
#include "tools/cli/commandoptions.h"
#include "tools/cli/commands.h"

#include "base/cascadefolder.h"
#include "base/error.h"
#include "catalogue/cascadenames.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"
#include "catalogue/propertytable.h"
#include "training/progress.h"
#include "training/stageprogress.h"
#include "training/trainingrun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace rastrel::cli {

namespace {

// Ctrl+C reaches the handler, which only wakes the event loop through this pair of sockets.
int interruptSockets[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    // write is one of the calls a signal handler may make. The byte's value does not matter; its
    // arrival on the other socket is what wakes the notifier.
    [[maybe_unused]] const ssize_t written = ::write(interruptSockets[0], &byte, 1);
}

// The run on the command line: log lines on standard output and, on a terminal, one progress
// line below them (stage, positives, negatives, elapsed time, status) that is rewritten in place.
class CommandLineOutput : public TrainingOutput
{
public:
    explicit CommandLineOutput(StageProgress &stages)
        : m_terminal(::isatty(STDOUT_FILENO) == 1)
        , m_stages(stages)
    {
        // The ticker fires once a second, so the elapsed time keeps advancing even when no log
        // line arrives.
        m_ticker.setInterval(1000);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { showProgress(); });
    }

    QString elapsed() const { return elapsedText(m_started.msecsTo(QDateTime::currentDateTime())); }

    void outLine(const QString &line) override
    {
        // The progress line is erased before the log line is printed, so the two never share a
        // row; it is drawn again below afterwards.
        clearProgress();
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        m_stages.readLine(line);
        const ProgressReading reading = readProgressLine(line);
        // Each update writes into m_gauges at the index of its gauge's enum value.
        for (const GaugeUpdate &update : reading.updates)
            m_gauges[int(update.gauge)].value = update.value;
        showProgress();
        // The error is thrown only after the line has been printed and the progress drawn again,
        // so the message stays in the log.
        if (reading.error)
            throw Error(*reading.error);
    }

    void setStatus(const QString &text) override
    {
        m_status = text;
        showProgress();
    }

    void resetGauge(GaugeId gauge, const QColor &, int maximum) override
    {
        Gauge &shown = m_gauges[int(gauge)];
        // A maximum of -1 keeps the previous maximum; the value always starts again at 0.
        if (maximum != -1)
            shown.maximum = maximum;
        shown.value = 0;
    }

    // Gauge colours, the busy state and property counts have nothing to show on the command line.
    void colourGauge(GaugeId, const QColor &) override {}

    void setBusy(bool) override {}

    void startElapsedTimer(const QDateTime &started) override
    {
        m_started = started;
        // The ticker starts only on a terminal. Since showProgress needs an active ticker, no
        // progress line is ever drawn otherwise.
        if (m_terminal)
            m_ticker.start();
    }

    void stopElapsedTimer() override
    {
        // Once the ticker is stopped, showProgress draws nothing more, and the last progress line
        // is erased.
        m_ticker.stop();
        clearProgress();
    }

    void propertyCounted(int, const QString &) override {}

private:
    struct Gauge
    {
        int value = 0;
        int maximum = 0;
    };

    void clearProgress()
    {
        if (m_terminal && m_progressShown) {
            // A carriage return followed by the erase-to-end-of-line escape blanks the current
            // row.
            std::printf("\r\033[K");
            m_progressShown = false;
        }
    }

    void showProgress()
    {
        // Nothing is drawn without a terminal or while the ticker is inactive, for example when
        // output goes to a file.
        if (!m_terminal || !m_ticker.isActive())
            return;
        clearProgress();
        const auto shown = [this](GaugeId id) {
            const Gauge &gauge = m_gauges[int(id)];
            return QStringLiteral("%1/%2").arg(gauge.value).arg(gauge.maximum);
        };
        // No newline ends the line, so the next clearProgress can overwrite it in place, as in
        // "stage 3/20  positives 950/1000 ...".
        std::printf("stage %s  positives %s  negatives %s  %s  %s", qPrintable(shown(GaugeId::Total)),
            qPrintable(shown(GaugeId::Pos)), qPrintable(shown(GaugeId::Neg)), qPrintable(elapsed()),
            qPrintable(m_status));
        std::fflush(stdout);
        m_progressShown = true;
    }

    const bool m_terminal;
    StageProgress &m_stages;
    bool m_progressShown = false;
    QTimer m_ticker;
    QString m_status;
    QDateTime m_started = QDateTime::currentDateTime();
    // Indexed by int(GaugeId); the progress line reads the Total, Pos and Neg slots.
    Gauge m_gauges[4];
};

QString oneLine(QString text)
{
    // Only CR LF pairs are joined into a space; a lone LF stays as it is.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// The stages the run finished, one row each, below the log.
void printStageTable(const StageProgress &stages)
{
    // Nothing is printed when no stage was recorded.
    if (stages.stages().empty())
        return;
    std::printf("\n%s\n", qPrintable(stageTableHeader()));
    for (const StageSummary &stage : stages.stages())
        std::printf("%s\n", qPrintable(stageTableLine(stage)));
    std::fflush(stdout);
}

} // namespace

int runTrainCommand(const Invocation &invocation)
{
    CommandOptions options("train", QStringLiteral("CASCADE"),
        QStringLiteral("Trains the cascade from its positive and negative images, as the window's run button\n"
                       "does: the log goes to standard output; Ctrl+C stops the training. Exits with 0 when\n"
                       "every stage asked for was trained, or the trainer reached its false alarm goal\n"
                       "sooner; 130 when stopped; 1 otherwise, with the reason. One run at a time may use\n"
                       "the data folder: a run of the window or of another rastrel-cli refuses this one."));
    if (const std::optional<int> done = options.parse(invocation.arguments, 1, 1))
        return *done;
    const QString name = options.positionalArguments().first();
    // A name the catalogue would refuse (a delimiter, only dots, a control character) never becomes a path.
    if (const QString problem = folderNameProblem(name); !problem.isEmpty()) {
        options.printError(problem);
        return 2;
    }
    const QString dataFolder = invocation.dataFolder.endsWith(u'/') ? invocation.dataFolder : invocation.dataFolder + u'/';
    const CascadeFolder cascade(dataFolder, name);
    const QString propertyFile = cascade.propertyFile();
    // Here a cascade exists when its property file exists; the cascade list is not consulted.
    if (!QFileInfo(propertyFile).isFile()) {
        options.printError(QStringLiteral("there is no cascade named '%1'").arg(name));
        return 2;
    }

    MemTable properties(propertyTableColumns());
    try {
        properties.loadFromTextFile(propertyFile);
    } catch (const Error &error) {
        options.printError(oneLine(error.message()));
        return 1;
    }
    StageProgress stages(propertyValue(properties, kStageCountProperty).trimmed().toInt(),
        propertyValue(properties, kMaxFalseAlarmRateProperty).trimmed().toDouble());
    CommandLineOutput output(stages);
    try {
        TrainingRun run(dataFolder, cascade.path(), properties, output);
        RunOutcome outcome;
        // The outcome is stored before the loop is told to exit, so it is complete when exec
        // returns.
        QObject::connect(&run, &TrainingRun::finished, [&outcome](const RunOutcome &ended) {
            outcome = ended;
            QCoreApplication::exit(0);
        });

        // The pair is created before the handlers are installed, so a handler never writes to -1.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, interruptSockets) != 0)
            throw Error(QStringLiteral("Cannot set up the interrupt handling."));
        QSocketNotifier interrupted(interruptSockets[1], QSocketNotifier::Read);
        QObject::connect(&interrupted, &QSocketNotifier::activated, [&run, &interrupted] {
            // The byte is never read, so the socket stays readable. Disabling the notifier on the
            // first signal means that stop is called at most once.
            interrupted.setEnabled(false);
            run.stop();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);

        run.start();
        // This blocks until the finished handler calls exit(0).
        QCoreApplication::exec();
        printStageTable(stages);
        if (outcome.succeeded()) {
            std::printf("%s\n", qPrintable(oneLine(outcome.sentence())));
            std::printf("Done training process. Process time: %s\n", qPrintable(output.elapsed()));
            std::printf("Trained cascade: %s\n", qPrintable(cascade.classifierFile()));
            return 0;
        }
        options.printError(oneLine(outcome.sentence()));
        // 130 is the shell's usual code for an interrupted process (128 plus SIGINT's number 2);
        // any other failure gives 1.
        return outcome.kind == RunOutcome::Kind::Stopped ? 130 : 1;
    } catch (const Error &error) {
        options.printError(oneLine(error.message()));
        return 1;
    }
}

} // namespace rastrel::cli
