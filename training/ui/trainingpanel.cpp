#include "training/ui/trainingpanel.h"

#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "catalogue/cascadestore.h"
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
    m_stopAction->setEnabled(false);
    connect(m_runAction, &QAction::triggered, this, &TrainingPanel::runTraining);
    connect(m_stopAction, &QAction::triggered, this, &TrainingPanel::stopTraining);
}

void TrainingPanel::runTraining()
{
    if (m_run)
        return;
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
        m_messages.showMessage(m_store.cascadeList().rowCount() == 0
                ? QStringLiteral("No cascade was created.\r\nYou have create a new cascade to run training")
                : QStringLiteral("No cascade is picked.\r\nYou have to pick a cascade"));
        return;
    }
    const QString name = m_store.currentCascadeName();
    TrainingRun run(m_exeFolder, m_store.cascadePath(name), m_store.propertyTable(), *this);
    m_run = &run;
    m_runAction->setEnabled(false);
    m_stopAction->setEnabled(true);
    struct EndOfRun
    {
        TrainingPanel &panel;
        ~EndOfRun()
        {
            panel.m_run = nullptr;
            panel.m_runAction->setEnabled(true);
            panel.m_stopAction->setEnabled(false);
        }
    } endOfRun{*this};

    try {
        run.run();
    } catch (const TrainingStopped &stopped) {
        m_console.log(stopped.message());
        m_status.setStatus(stopped.message());
        return;
    }
    m_status.setStatus(QStringLiteral("Done training process. Process time: ") + m_status.panelText(0));
    m_status.setElapsed(QStringLiteral("Done!"));
}

void TrainingPanel::outLine(const QString &line)
{
    m_console.appendLine(line);
}

void TrainingPanel::setStatus(const QString &text)
{
    m_status.setStatus(text);
}

void TrainingPanel::resetGauge(GaugeId gauge, const QColor &colour, int maximum)
{
    Gauge *target = nullptr;
    switch (gauge) {
    case GaugeId::Sample:
        target = m_console.sampleGauge();
        break;
    case GaugeId::Pos:
        target = m_console.positiveGauge();
        break;
    case GaugeId::Neg:
        target = m_console.negativeGauge();
        break;
    case GaugeId::Total:
        target = m_console.stageGauge();
        break;
    }
    m_console.resetGauge(target, colour, maximum);
}

void TrainingPanel::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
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
