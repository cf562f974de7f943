#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QProcess;

namespace rastrel {

class LineSplitter;

// How one program run by the CommandRunner ended.
struct CommandEnd
{
    // The exit code; 128 + the signal for a program ended by a signal, as a shell reports it.
    int exitCode = 0;
    // stop() ended the program.
    bool stopped = false;
    // The error the line sink raised; the program was ended because of it.
    std::exception_ptr failure;

    bool succeeded() const { return exitCode == 0 && !stopped && !failure; }
};

// Runs one external program at a time in the program's folder and hands every line it prints
// (standard output and standard error merged) to the line sink as it arrives. Nothing waits for
// the program: its output and its end come through QProcess signals, so the caller's event loop
// (the window's, or a command line program's) keeps running meanwhile. The program runs in a
// process group of its own so that stop() ends it together with the programs it started.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    // outLine gets every line: the runner's own log lines and the program's output. An error it
    // throws ends the program; the end then carries the error.
    using LineSink = std::function<void(const QString &line)>;

    CommandRunner(const QString &workingFolder, LineSink outLine, QObject *parent = nullptr);
    ~CommandRunner() override;

    // Logs the command and starts it; finished() follows once it has ended and its output has been
    // handed on, and a non-zero exit code has been logged. A program that cannot be started
    // raises an error here, and no finished() follows. Only one program runs at a time.
    void start(const QString &executable, const QStringList &arguments);

    // Ends the running program and every program of its group; finished() follows with stopped
    // set. Safe to call when nothing runs.
    void stop();
    bool isRunning() const { return m_process != nullptr; }

signals:
    void finished(const rastrel::CommandEnd &end);

private:
    QString resolveProgram(const QString &executable) const;
    void readOutput();
    void programEnded();
    // Hands on the last line and the exit code, and reports the end.
    void complete();
    void killGroup();

    QString m_workingFolder;
    LineSink m_outLine;
    QString m_executable;
    QProcess *m_process = nullptr;
    LineSplitter *m_splitter = nullptr;
    CommandEnd m_end;
    bool m_processEnded = false;
    // A slice of reading is queued; the end waits for it.
    bool m_readQueued = false;
};

} // namespace rastrel
