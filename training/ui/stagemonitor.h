#pragma once

#include "training/stageprogress.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QTableWidget;

namespace rastrel {

// The acceptance ratio of each stage on a log scale, beside what the settings aim for: the dashed
// curve maxFalseAlarmRate to the power of the stage, the line the goal of the whole cascade.
class AcceptanceChart : public QWidget
{
    Q_OBJECT

public:
    explicit AcceptanceChart(QWidget *parent = nullptr);

    // The chart shows the progress until it is set again; nullptr clears it.
    void setProgress(const StageProgress *progress);
    // (stage, acceptance ratio) of every stage shown.
    std::vector<QPointF> points() const;

    QSize sizeHint() const override { return {300, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StageProgress *m_progress = nullptr;
};

// Follows a training run stage by stage: a table that gains a row per finished stage, the
// acceptance-ratio chart, the time left, and at the end one sentence of how the run ended. Fed
// with the run's log lines.
class StageMonitor : public QWidget
{
    Q_OBJECT

public:
    explicit StageMonitor(QWidget *parent = nullptr);
    ~StageMonitor() override;

    // A run of stageCount stages aiming at maxFalseAlarmRate per stage starts; the last run's
    // stages are cleared.
    void startRun(int stageCount, double maxFalseAlarmRate);
    void readLogLine(const QString &line);
    // The run ended; the sentence says how.
    void endRun(const QString &closingSentence);

    const StageProgress *progress() const { return m_progress.get(); }
    QTableWidget *stageTable() const { return m_table; }
    AcceptanceChart *chart() const { return m_chart; }
    QString timeLeftText() const;
    QString closingSentence() const;

private:
    void addStageRow(const StageSummary &stage);

    std::unique_ptr<StageProgress> m_progress;
    QTableWidget *m_table;
    AcceptanceChart *m_chart;
    QLabel *m_timeLeft;
    QLabel *m_closing;
};

} // namespace rastrel
