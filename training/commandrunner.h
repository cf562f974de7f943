#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace rastrel {

// Runs one external program at a time in the program's folder and hands every line it prints
// (standard output and standard error merged) to the line sink while it runs. The call returns when
// the program has ended; meanwhile a local event loop keeps the window repainting and its timers
// ticking, also while the program prints nothing. The program runs in a process group of its own so
// that stop() ends it together with the programs it started.
class CommandRunner
{
public:
    // outLine gets every line: the runner's own log lines and the program's output. An error it
    // throws ends the program and leaves run().
    using LineSink = std::function<void(const QString &line)>;

    CommandRunner(const QString &workingFolder, LineSink outLine);
    ~CommandRunner();
    CommandRunner(const CommandRunner &) = delete;
    CommandRunner &operator=(const CommandRunner &) = delete;

    // Logs the command, runs it to its end and logs a non-zero exit code; true when the code is 0.
    // A program that cannot be started raises an error.
    bool run(const QString &executable, const QStringList &arguments);

    // Ends the running program and every program of its group; run() then returns false. Safe to
    // call when nothing runs.
    void stop();
    bool isRunning() const { return m_process != nullptr; }
    // Whether stop() ended the program of the last run.
    bool wasStopped() const { return m_stopped; }

private:
    QString resolveProgram(const QString &executable) const;
    void killGroup();

    QString m_workingFolder;
    LineSink m_outLine;
    QProcess *m_process = nullptr;
    bool m_stopped = false;
};

} // namespace rastrel
