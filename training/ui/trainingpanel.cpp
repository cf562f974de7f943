/*
 * Trains the current cascade in a TrainingRun and acts as that run's TrainingOutput, passing its
 * log lines, status text, gauges, timers and counted properties on to the console, status line and
 * cascade store. runTraining calls train only when no run goes on; train checks that a cascade is
 * picked, builds the run, announces it with runStarted and starts it. When the run's finished
 * signal comes, runFinished releases it, restores the buttons and reports the outcome. A non-null
 * m_run is the only mark of a run going on.
 */
#include "training/ui/trainingpanel.h"

#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
#include "catalogue/propertytable.h"
#include "training/ui/gauge.h"
#include "training/ui/logconsole.h"

#include <QTimer>
#include <QAction>

namespace rastrel {

TrainingPanel::TrainingPanel(const QString &exeFolder, CascadeStore &store, LogConsole &console, StatusLine &status,
    Messages &messages, QObject *parent)
    : QObject(parent)
    , m_exeFolder(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/')
    , m_store(store)
    , m_console(console)
    , m_status(status)
    , m_messages(messages)
{
    m_runAction = makeToolAction(this, QStringLiteral("tbRunTraining"), QStringLiteral("Run OpenCV training procedure"),
        {QKeySequence(Qt::Key_F5)});
    m_stopAction = makeToolAction(this, QStringLiteral("tbStopTraining"), QStringLiteral("Stop the running training"),
        {QKeySequence(Qt::SHIFT | Qt::Key_F5)});
    // Stop starts disabled; train enables it once a run has started and runFinished disables it
    // again.
    m_stopAction->setEnabled(false);
    connect(m_runAction, &QAction::triggered, this, &TrainingPanel::runTraining);
    connect(m_stopAction, &QAction::triggered, this, &TrainingPanel::stopTraining);
}

TrainingPanel::~TrainingPanel()
{
    // A run still going when the window goes ends its tools with it.
    delete m_run;
}

void TrainingPanel::runTraining()
{
    if (m_run)
        return;
    // Exceptions from train, including a rethrown failed start, are handled by guarded together
    // with m_messages.
    guarded(m_messages, [this] { train(); });
}

void TrainingPanel::stopTraining()
{
    if (m_run)
        m_run->stop();
}

void TrainingPanel::train()
{
    if (!m_store.hasCurrentCascade()) {
        // The message tells an empty cascade list apart from a list where nothing is picked.
        m_messages.showMessage(m_store.cascadeList().rowCount() == 0
                ? QStringLiteral("No cascade was created.\r\nYou have create a new cascade to run training")
                : QStringLiteral("No cascade is picked.\r\nYou have to pick a cascade"));
        return;
    }
    const QString name = m_store.currentCascadeName();
    m_run = new TrainingRun(m_exeFolder, m_store.cascadePath(name), m_store.propertyTable(), *this);
    connect(m_run, &TrainingRun::finished, this, &TrainingPanel::runFinished);
    // runStarted goes out before start, so listeners learn the stage count and rate before any log
    // line the run emits.
    emit runStarted(propertyValue(m_store.propertyTable(), kStageCountProperty).trimmed().toInt(),
        propertyValue(m_store.propertyTable(), kMaxFalseAlarmRateProperty).trimmed().toDouble());
    try {
        m_run->start();
    } catch (...) {
        releaseRun();
        throw;
    }
    // The running name and the button states change only after start returned without throwing.
    m_runningCascade = name;
    m_runAction->setEnabled(false);
    m_stopAction->setEnabled(true);
    emit runningCascadeChanged(name);
}

void TrainingPanel::runFinished(const RunOutcome &outcome)
{
    // The run is released before the buttons are restored, so isRunning is already false when
    // runEnded and runningCascadeChanged reach listeners.
    releaseRun();
    m_runAction->setEnabled(true);
    m_stopAction->setEnabled(false);
    m_runningCascade.clear();
    emit runningCascadeChanged(QString());
    if (outcome.kind == RunOutcome::Kind::Trained)
        m_status.setStatus(QStringLiteral("Done training process. Process time: ") + m_status.panelText(0));
    if (outcome.succeeded())
        m_status.setElapsed(QStringLiteral("Done!"));
    emit runEnded(outcome);
    // Only a failed outcome shows its reason as a message.
    if (outcome.kind == RunOutcome::Kind::Failed)
        m_messages.showMessage(outcome.reason);
}

void TrainingPanel::releaseRun()
{
    // The run's own signal may be what ends it.
    m_run->deleteLater();
    // Clearing the pointer at once makes isRunning false even though the object is deleted later.
    m_run = nullptr;
}

void TrainingPanel::outLine(const QString &line)
{
    emit lineLogged(line);
    m_console.appendLine(line);
}

void TrainingPanel::setStatus(const QString &text)
{
    m_status.setStatus(text);
}

void TrainingPanel::resetGauge(GaugeId gauge, const QColor &colour, int maximum)
{
    m_console.resetGauge(m_console.gauge(gauge), colour, maximum);
}

void TrainingPanel::colourGauge(GaugeId gauge, const QColor &colour)
{
    m_console.gauge(gauge)->setBarColor(colour);
}

void TrainingPanel::setBusy(bool busy)
{
    m_status.setHeldByRun(busy);
}

void TrainingPanel::startElapsedTimer(const QDateTime &started)
{
    m_console.setProcessStarted(started);
    m_console.elapsedTimer()->start();
}

void TrainingPanel::stopElapsedTimer()
{
    m_console.elapsedTimer()->stop();
}

void TrainingPanel::propertyCounted(int fieldIndex, const QString &value)
{
    m_store.setCascadeProperty(fieldIndex, value);
}

} // namespace rastrel
