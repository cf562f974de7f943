#pragma once

#include "base/jobprogress.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace rastrel {

class Messages;
class StatusLine;

enum class JobEnd { Done, Stopped, Failed };

// Runs long jobs over the user's files on a worker thread, one at a time, behind a window-modal
// progress dialog with Cancel. The window takes no input meanwhile, so no edit made in it can write
// a file the job is rewriting, while its event loop runs on: the job's progress and its end arrive
// as signals. The dialog shows only for a job that lasts: until then the window's input is held
// back by an event filter, so that short jobs do not flash a dialog.
class FileJobRunner : public QObject
{
    Q_OBJECT

public:
    FileJobRunner(QWidget &window, StatusLine &status, Messages &messages, QObject *parent = nullptr);
    // Stops a running job and waits until it has let go of its file.
    ~FileJobRunner() override;

    using Work = std::function<void(const JobProgress &)>;
    using Ended = std::function<void(JobEnd)>;

    bool isRunning() const { return bool(m_run); }

    // Runs `work` on a worker. The dialog shows `title` and the file the job noted last, which the
    // status line shows as well. Once the work is through, stopped or failed, `ended` runs on the
    // window's thread; a failure's error is shown as a message after it. A job asked for while
    // another runs starts when that one has ended.
    void run(const QString &title, Work work, Ended ended);
    // Asks the running job to stop before its next item.
    void cancel();

    static constexpr int kDialogDelayMs = 300;

signals:
    void jobEnded(rastrel::JobEnd end);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the worker hands back; read once the job's future has finished.
    struct Outcome
    {
        std::exception_ptr error;
        QString lastNote;
    };
    struct Run
    {
        QString title;
        Ended ended;
        std::shared_ptr<Outcome> outcome;
    };
    struct Waiting
    {
        QString title;
        Work work;
        Ended ended;
    };

    void start(const QString &title, Work work, Ended ended);
    void holdInput(const QString &title);
    void releaseInput();
    void finish();

    QWidget &m_window;
    StatusLine &m_status;
    Messages &m_messages;
    // Stays open, and the window blocked, until the job has ended, Cancel or not.
    QDialog *m_dialog;
    QLabel *m_label;
    QProgressBar *m_progress;
    QPushButton *m_cancelButton;
    QTimer m_dialogDelay;
    QFutureWatcher<void> m_watcher;
    std::unique_ptr<Run> m_run;
    std::deque<Waiting> m_waiting;
};

} // namespace rastrel
