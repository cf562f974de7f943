#include "training/commandrunner.h"

#include "base/error.h"
#include "training/linesplitter.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <exception>
#include <sys/types.h>
#include <unistd.h>

namespace rastrel {

namespace {

constexpr qsizetype kReadSize = 1024;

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

CommandRunner::CommandRunner(const QString &workingFolder, LineSink outLine)
    : m_workingFolder(workingFolder)
    , m_outLine(std::move(outLine))
{
}

CommandRunner::~CommandRunner()
{
    killGroup();
}

QString CommandRunner::resolveProgram(const QString &executable) const
{
    // The program's own folder comes first, as the launcher of the original platform searches it.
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
    m_stopped = true;
    killGroup();
}

bool CommandRunner::run(const QString &executable, const QStringList &arguments)
{
    m_outLine(QStringLiteral("Log: Running command ") + executable + QStringLiteral(" with arguments: ")
        + shownArguments(arguments));
    m_stopped = false;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_workingFolder);
    process.setProgram(resolveProgram(executable));
    process.setArguments(arguments);
    // A session of its own makes the program the leader of a group that stop() can end whole.
    process.setChildProcessModifier([] { ::setsid(); });

    process.start();
    if (!process.waitForStarted(-1))
        throw Error(QStringLiteral("Cannot start the command \"%1\": %2").arg(executable, process.errorString()));
    m_process = &process;
    struct Release
    {
        QProcess *&running;
        ~Release() { running = nullptr; }
    } release{m_process};

    LineSplitter splitter;
    std::exception_ptr failure;
    QEventLoop loop;
    bool draining = false;
    const auto handOn = [&](const QByteArray &line) { m_outLine(toolLineText(line)); };
    const auto drain = [&] {
        // Lines run the window's events, which may deliver more output; the outer call reads it
        // in order.
        if (draining || failure)
            return;
        draining = true;
        char buffer[kReadSize];
        try {
            qint64 count;
            while ((count = process.read(buffer, kReadSize)) > 0) {
                for (const QByteArray &line : splitter.feed(buffer, count))
                    handOn(line);
            }
        } catch (...) {
            failure = std::current_exception();
            killGroup();
            loop.quit();
        }
        draining = false;
    };
    QObject::connect(&process, &QProcess::readyRead, &loop, drain);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        // The loop also ends when the application quits; the program must not outlive the run.
        if (!failure)
            m_stopped = true;
        killGroup();
        process.waitForFinished(-1);
    }
    drain();
    if (failure)
        std::rethrow_exception(failure);
    if (const QByteArray last = splitter.finish(); !last.isEmpty())
        handOn(last);

    // A program ended by a signal reports 128 + the signal, as a shell does.
    const int exitCode = process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode() : process.exitCode();
    if (exitCode != 0)
        m_outLine(QStringLiteral("Command ") + executable + QStringLiteral(" failed with exit code: ")
            + QString::number(exitCode));
    return exitCode == 0 && !m_stopped;
}

} // namespace rastrel
