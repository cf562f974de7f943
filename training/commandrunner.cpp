#include "training/commandrunner.h"

#include "base/error.h"
#include "training/linesplitter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace rastrel {

namespace {

constexpr qsizetype kReadSize = 1024;
// The longest the runner hands on output before the window gets its turn.
constexpr qint64 kSliceMilliseconds = 4;

// The arguments as the log shows them: each followed by one blank, line breaks flattened.
QString shownArguments(const QStringList &arguments)
{
    QString text;
    for (const QString &argument : arguments) {
        QString shown = argument;
        shown.remove(u'\r');
        shown.replace(u'\n', u' ');
        text += shown + u' ';
    }
    return text;
}

} // namespace

CommandRunner::CommandRunner(const QString &workingFolder, LineSink outLine, QObject *parent)
    : QObject(parent)
    , m_workingFolder(workingFolder)
    , m_outLine(std::move(outLine))
{
}

CommandRunner::~CommandRunner()
{
    if (m_process) {
        // The program must not outlive its runner, nor report to it afterwards.
        m_process->disconnect(this);
        killGroup();
        m_process->waitForFinished(-1);
        delete m_process;
    }
    delete m_splitter;
}

QString CommandRunner::resolveProgram(const QString &executable) const
{
    // The program's own folder comes first, then the search path.
    if (!executable.contains(u'/')) {
        const QFileInfo local(QFileInfo(m_workingFolder).absoluteFilePath() + u'/' + executable);
        if (local.isFile() && local.isExecutable())
            return local.absoluteFilePath();
        const QString onPath = QStandardPaths::findExecutable(executable);
        if (!onPath.isEmpty())
            return onPath;
    }
    return executable;
}

void CommandRunner::killGroup()
{
    if (m_process && m_process->processId() > 0)
        ::kill(-static_cast<pid_t>(m_process->processId()), SIGKILL);
}

void CommandRunner::stop()
{
    if (!m_process)
        return;
    m_end.stopped = true;
    killGroup();
}

void CommandRunner::start(const QString &executable, const QStringList &arguments)
{
    if (m_process)
        throw Error(QStringLiteral("Cannot start the command \"%1\": another command is running.").arg(executable));
    m_outLine(QStringLiteral("Log: Running command ") + executable + QStringLiteral(" with arguments: ")
        + shownArguments(arguments));

    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(m_workingFolder);
    process->setProgram(resolveProgram(executable));
    process->setArguments(arguments);
    // A session of its own makes the program the leader of a group that stop() can end whole.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start();
    // Only the start is awaited, which takes as long as a fork and an exec.
    if (!process->waitForStarted(-1))
        throw Error(QStringLiteral("Cannot start the command \"%1\": %2").arg(executable, process->errorString()));

    m_executable = executable;
    m_end = CommandEnd();
    m_processEnded = false;
    delete m_splitter;
    m_splitter = new LineSplitter;
    m_process = process.release();
    connect(m_process, &QProcess::readyRead, this, &CommandRunner::readOutput);
    connect(m_process, &QProcess::finished, this, &CommandRunner::programEnded);
}

void CommandRunner::readOutput()
{
    m_readQueued = false;
    if (!m_process)
        return;
    if (!m_end.failure) {
        // A tool that floods its output is read in slices, so the window's other events get their
        // turn between them.
        QElapsedTimer slice;
        slice.start();
        char buffer[kReadSize];
        try {
            qint64 count;
            while ((count = m_process->read(buffer, kReadSize)) > 0) {
                for (const QByteArray &line : m_splitter->feed(buffer, count))
                    m_outLine(toolLineText(line));
                if (slice.hasExpired(kSliceMilliseconds) && m_process->bytesAvailable() > 0) {
                    m_readQueued = true;
                    QMetaObject::invokeMethod(this, &CommandRunner::readOutput, Qt::QueuedConnection);
                    return;
                }
            }
        } catch (...) {
            m_end.failure = std::current_exception();
            killGroup();
        }
    }
    if (m_processEnded)
        complete();
}

void CommandRunner::programEnded()
{
    m_processEnded = true;
    if (!m_readQueued)
        readOutput();
}

void CommandRunner::complete()
{
    std::unique_ptr<QProcess> process(m_process);
    m_process = nullptr;
    process->disconnect(this);
    if (!m_end.failure) {
        try {
            if (const QByteArray last = m_splitter->finish(); !last.isEmpty())
                m_outLine(toolLineText(last));
            const int exitCode = process->exitStatus() == QProcess::CrashExit ? 128 + process->exitCode()
                                                                              : process->exitCode();
            m_end.exitCode = exitCode;
            if (exitCode != 0)
                m_outLine(QStringLiteral("Command ") + m_executable + QStringLiteral(" failed with exit code: ")
                    + QString::number(exitCode));
        } catch (...) {
            m_end.failure = std::current_exception();
        }
    }
    // The process object goes once its signal has returned; a handler of finished() may start the
    // next program at once.
    process.release()->deleteLater();
    const CommandEnd end = m_end;
    emit finished(end);
}

} // namespace rastrel
