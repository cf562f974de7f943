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
// gauges and the status line follow it; the stop button, enabled only during a run, ends it.
class TrainingPanel : public QObject, private TrainingOutput
{
    Q_OBJECT

public:
    TrainingPanel(const QString &exeFolder, CascadeStore &store, LogConsole &console, StatusLine &status,
        Messages &messages, QObject *parent = nullptr);

    // 1 while the pipeline steps of a run execute, 0 otherwise.
    int busyFlag() const { return m_busy ? 1 : 0; }
    bool isRunning() const { return m_run != nullptr; }

    // The run button's click: trains the current cascade; a second start during a run is ignored.
    void runTraining();
    void stopTraining();
    // "tbRunTraining" and "tbStopTraining": each enabled while it can be used.
    QAction *runAction() const { return m_runAction; }
    QAction *stopAction() const { return m_stopAction; }

signals:
    // The busy flag changed; while it is set, pointer moves over the picture leave the status
    // line to the run.
    void busyChanged(bool busy);

private:
    void train();
    void outLine(const QString &line) override;
    void setStatus(const QString &text) override;
    void resetGauge(GaugeId gauge, const QColor &colour, int maximum) override;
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
    bool m_busy = false;
};

} // namespace rastrel
