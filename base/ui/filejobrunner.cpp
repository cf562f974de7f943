/*
 * Runs one job at a time on a QtConcurrent worker and reports back through a QFutureWatcher, whose
 * signals arrive on the window's thread. start builds a JobProgress that feeds the job's progress
 * and notes into the future and polls its cancel flag. finish, driven by the watcher's finished
 * signal, reads the shared Outcome, calls ended and starts the next waiting job. Until then an
 * application-wide event filter swallows the window's input, and the window-modal dialog takes
 * over after the delay.
 */
#include "base/ui/filejobrunner.h"

#include "base/messages.h"
#include "base/ui/statusline.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace rastrel {

FileJobRunner::FileJobRunner(QWidget &window, StatusLine &status, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_status(status)
    , m_messages(messages)
{
    m_dialog = new QDialog(&window);
    m_dialog->setObjectName(QStringLiteral("FileJobDialog"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_label = new QLabel(m_dialog);
    m_label->setMinimumWidth(420);
    m_progress = new QProgressBar(m_dialog);
    m_cancelButton = new QPushButton(tr("Cancel"), m_dialog);
    m_cancelButton->setObjectName(QStringLiteral("btnFileJobCancel"));
    auto *layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    connect(m_cancelButton, &QPushButton::clicked, this, &FileJobRunner::cancel);
    // Closing the dialog or Escape asks for the stop as Cancel does; the dialog goes when the job has.
    connect(m_dialog, &QDialog::rejected, this, [this] {
        if (m_run) {
            cancel();
            m_dialog->open();
        }
    });

    m_dialogDelay.setSingleShot(true);
    m_dialogDelay.setInterval(kDialogDelayMs);
    // Once the modal dialog is up it blocks the window itself, so the filter is dropped; a job
    // that ended earlier has already stopped this timer.
    connect(&m_dialogDelay, &QTimer::timeout, this, [this] {
        qApp->removeEventFilter(this);
        if (m_run)
            m_dialog->open();
    });

    connect(&m_watcher, &QFutureWatcherBase::progressRangeChanged, m_progress, &QProgressBar::setRange);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, m_progress, &QProgressBar::setValue);
    connect(&m_watcher, &QFutureWatcherBase::progressTextChanged, this, [this](const QString &file) {
        m_status.setStatus(file);
        if (m_run && !m_watcher.isCanceled())
            m_label->setText(m_run->title + u'\n' + file);
    });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &FileJobRunner::finish);
}

FileJobRunner::~FileJobRunner()
{
    qApp->removeEventFilter(this);
    m_watcher.cancel();
    m_watcher.waitForFinished();
}

void FileJobRunner::run(const QString &title, Work work, Ended ended)
{
    if (m_run)
        m_waiting.push_back({title, std::move(work), std::move(ended)});
    else
        start(title, std::move(work), std::move(ended));
}

void FileJobRunner::start(const QString &title, Work work, Ended ended)
{
    // The worker and Run share the Outcome, so it outlives whichever lets go first; the worker
    // writes it, and finish reads it only after the future has finished.
    auto outcome = std::make_shared<Outcome>();
    m_run = std::make_unique<Run>(Run{title, std::move(ended), outcome});
    holdInput(title);

    m_watcher.setFuture(QtConcurrent::run([work = std::move(work), outcome](QPromise<void> &promise) {
        // Qt passes a text on only with a higher value, so a file noted goes out with the next step.
        qsizetype scale = 1;
        qsizetype rangeTotal = -1;
        const JobProgress progress(
            [&](qsizetype done, qsizetype total) {
                if (total != rangeTotal) {
                    rangeTotal = total;
                    // The bar's range is int, so large totals are scaled down. A total of
                    // 3,000,000 gives scale 4 and a range of 0 to 750,000, and done 2,000,000 then
                    // shows as 500,000; totals up to 999,999 keep scale 1.
                    scale = total / 1000000 + 1; // the bar counts in int
                    promise.setProgressRange(0, int(total / scale));
                }
                promise.setProgressValueAndText(int(done / scale), outcome->lastNote);
            },
            [&](const QString &file) { outcome->lastNote = file; },
            [&promise] { return promise.isCanceled(); });
        try {
            work(progress);
        } catch (...) {
            // Every throw, JobStopped included, is kept for finish to sort out on the window's
            // thread.
            outcome->error = std::current_exception();
        }
    }));
}

void FileJobRunner::holdInput(const QString &title)
{
    m_dialog->setWindowTitle(title);
    m_label->setText(title);
    // A range of 0 to 0 shows a busy bar until the job sets its first range.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_cancelButton->setEnabled(true);
    qApp->installEventFilter(this);
    m_dialogDelay.start();
}

void FileJobRunner::releaseInput()
{
    m_dialogDelay.stop();
    qApp->removeEventFilter(this);
    m_dialog->hide();
}

bool FileJobRunner::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every object's events, so shortcuts are blocked in all windows, while other
    // input is blocked only for widgets of the main window, which leaves the dialog's Cancel
    // working.
    switch (event->type()) {
    case QEvent::Shortcut:
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == &m_window) {
            // An accepted override keeps the key from being taken as a shortcut as well.
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void FileJobRunner::cancel()
{
    if (!m_run)
        return;
    // Only sets the future's cancel flag; the worker sees it at its next advance call and throws
    // JobStopped, so the job goes on until then.
    m_watcher.cancel();
    m_cancelButton->setEnabled(false);
    m_label->setText(tr("Stopping after the file in hand..."));
}

void FileJobRunner::finish()
{
    if (!m_run)
        return;
    // m_run is cleared before ended runs, so a job that ended starts itself begins at once; the
    // check below then keeps the waiting jobs for after that one.
    const std::unique_ptr<Run> run = std::move(m_run);
    releaseInput();
    // Progress texts come throttled; the status line ends on the file noted last.
    if (!run->outcome->lastNote.isEmpty())
        m_status.setStatus(run->outcome->lastNote);

    JobEnd end = JobEnd::Done;
    QString errorMessage;
    if (run->outcome->error) {
        try {
            std::rethrow_exception(run->outcome->error);
        } catch (const JobStopped &) {
            end = JobEnd::Stopped;
        } catch (const std::exception &error) {
            end = JobEnd::Failed;
            errorMessage = errorText(error);
        }
    }
    guarded(m_messages, [&] { run->ended(end); });
    if (end == JobEnd::Failed)
        m_messages.showMessage(errorMessage);
    emit jobEnded(end);
    if (!m_run && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        start(next.title, std::move(next.work), std::move(next.ended));
    }
}

} // namespace rastrel
