#pragma once

#include "training/trainingrun.h"

#include <QObject>

class QAction;

namespace rastrel {

class CascadeStore;
class LogConsole;
class Messages;
class StatusLine;

// The training run in the window: the run button trains the current cascade while the log, the
// gauges and the status line follow it; the stop button, enabled only during a run, ends it. The
// run goes on through the tools' signals while the window keeps answering.
class TrainingPanel : public QObject, private TrainingOutput
{
    Q_OBJECT

public:
    TrainingPanel(const QString &exeFolder, CascadeStore &store, LogConsole &console, StatusLine &status,
        Messages &messages, QObject *parent = nullptr);
    ~TrainingPanel() override;

    bool isRunning() const { return m_run != nullptr; }
    // The name of the cascade being trained; empty while no run goes on.
    QString runningCascade() const { return m_runningCascade; }

    // The run button's click: trains the current cascade; a second start during a run is ignored.
    void runTraining();
    void stopTraining();
    // "tbRunTraining" and "tbStopTraining": each enabled while it can be used.
    QAction *runAction() const { return m_runAction; }
    QAction *stopAction() const { return m_stopAction; }

signals:
    // A run started (the cascade's name) or ended (empty text).
    void runningCascadeChanged(const QString &name);
    // A run of that many stages, aiming at that false-alarm rate per stage, started.
    void runStarted(int stageCount, double maxFalseAlarmRate);
    // A line of the run's log.
    void lineLogged(const QString &line);
    // The run ended and the window shows how.
    void runEnded(const rastrel::RunOutcome &outcome);

private:
    void train();
    void runFinished(const RunOutcome &outcome);
    void releaseRun();
    void outLine(const QString &line) override;
    void setStatus(const QString &text) override;
    void resetGauge(GaugeId gauge, const QColor &colour, int maximum) override;
    void colourGauge(GaugeId gauge, const QColor &colour) override;
    void setBusy(bool busy) override;
    void startElapsedTimer(const QDateTime &started) override;
    void stopElapsedTimer() override;
    void propertyCounted(int fieldIndex, const QString &value) override;

    const QString m_exeFolder;
    CascadeStore &m_store;
    LogConsole &m_console;
    StatusLine &m_status;
    Messages &m_messages;
    QAction *m_runAction;
    QAction *m_stopAction;
    TrainingRun *m_run = nullptr;
    QString m_runningCascade;
};

} // namespace rastrel
