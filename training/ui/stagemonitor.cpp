/*
 * StageMonitor builds one StageProgress per run and feeds it log lines. Each line that completes a
 * stage adds a table row, repaints the chart and renews the time-left estimate. AcceptanceChart
 * only borrows the StageProgress pointer, so the monitor clears it before replacing or destroying
 * the object. The chart plots each stage's acceptance ratio on a log scale against the expected
 * curve and the goal line.
 */
#include "training/ui/stagemonitor.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rastrel {

AcceptanceChart::AcceptanceChart(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(200, 140);
}

void AcceptanceChart::setProgress(const StageProgress *progress)
{
    // The pointer is borrowed: whoever sets it keeps the StageProgress alive or sets it back to
    // null first.
    m_progress = progress;
    update();
}

std::vector<QPointF> AcceptanceChart::points() const
{
    // There is one point per finished stage, with the stage number as x and its acceptance ratio
    // as y.
    std::vector<QPointF> points;
    if (m_progress) {
        for (const StageSummary &stage : m_progress->stages())
            points.emplace_back(stage.stage, stage.acceptanceRatio);
    }
    return points;
}

void AcceptanceChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    // With no progress or a stage count of zero, only the background is drawn.
    if (!m_progress || m_progress->stageCount() <= 0)
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    // The label column is wide enough for the widest label, "1e-10", plus a small margin.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("1e-10")) + 6;
    const QRectF area(labelWidth, metrics.height() / 2.0 + 2, width() - labelWidth - 10,
        height() - 2.5 * metrics.height() - 4);
    // A widget too small for a 20-pixel plot area shows only its background.
    if (area.width() < 20 || area.height() < 20)
        return;

    // Decades from 1 down to below the goal and below every ratio shown.
    double lowest = std::min(m_progress->goal(), 1.0);
    for (const QPointF &point : points())
        lowest = std::min(lowest, point.y());
    // For example, a goal of 0.001 and a lowest ratio of 0.0004 give -log10 = 3.4, which rounds up
    // to 4 decades. The floor of 1e-12 keeps a zero ratio finite, and the clamp holds the count
    // between 1 and 12.
    const int decades = std::clamp(int(std::ceil(-std::log10(std::max(lowest, 1e-12)))), 1, 12);
    // At least 1, so the x division in toView never divides by zero.
    const int lastStage = std::max(1, m_progress->stageCount());
    const auto toView = [&](double stage, double ratio) {
        // Ratio 1 maps to the top and 10^-decades to the bottom, with each decade an equal band.
        // On the x axis, stage 5 of 10 lands mid-width.
        const double exponent = -std::log10(std::max(ratio, 1e-12));
        return QPointF(area.left() + stage / lastStage * area.width(), area.top() + exponent / decades * area.height());
    };

    painter.setPen(QPen(palette().mid().color(), 1, Qt::DotLine));
    // One dotted grid line per decade, including both edges.
    for (int decade = 0; decade <= decades; ++decade) {
        const double ratio = std::pow(10.0, -decade);
        painter.drawLine(toView(0, ratio), toView(lastStage, ratio));
    }
    painter.setPen(palette().text().color());
    painter.drawRect(area);
    // Thins the labels on tall scales. For example, 12 decades gives a step of 2, so every other
    // decade is labelled.
    const int labelStep = std::max(1, decades / 6);
    for (int decade = 0; decade <= decades; decade += labelStep) {
        const QPointF at = toView(0, std::pow(10.0, -decade));
        painter.drawText(QRectF(0, at.y() - metrics.height() / 2.0, labelWidth - 4, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, decade == 0 ? QStringLiteral("1") : QStringLiteral("1e-%1").arg(decade));
    }
    // For example, 25 stages gives a step of 2, so the labels run 0, 2, …, 24 and the last stage
    // itself has no label.
    const int stageStep = std::max(1, lastStage / 10);
    for (int stage = 0; stage <= lastStage; stage += stageStep) {
        const QPointF at = toView(stage, std::pow(10.0, -decades));
        painter.drawText(QRectF(at.x() - 15, area.bottom() + 2, 30, metrics.height()), Qt::AlignCenter,
            QString::number(stage));
    }
    painter.drawText(QRectF(area.left(), height() - metrics.height() - 1, area.width(), metrics.height()),
        Qt::AlignCenter, tr("stage: acceptance ratio of its negatives (log scale)"));

    // What the settings aim for.
    QPainterPath expected(toView(0, 1));
    for (int stage = 1; stage <= lastStage; ++stage)
        expected.lineTo(toView(stage, m_progress->expectedAcceptance(stage)));
    painter.setPen(QPen(palette().mid().color(), 1.5, Qt::DashLine));
    painter.drawPath(expected);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 1.5));
    // The goal is drawn as a green horizontal line across all stages.
    painter.drawLine(toView(0, m_progress->goal()), toView(lastStage, m_progress->goal()));
    painter.drawText(toView(0, m_progress->goal()) + QPointF(4, -3), tr("goal"));

    const std::vector<QPointF> shown = points();
    if (shown.empty())
        return;
    painter.setPen(QPen(palette().highlight().color(), 2));
    // The path starts on the first point, so its first lineTo is a zero-length segment.
    QPainterPath curve(toView(shown.front().x(), shown.front().y()));
    for (const QPointF &point : shown)
        curve.lineTo(toView(point.x(), point.y()));
    painter.drawPath(curve);
    painter.setBrush(palette().highlight());
    for (const QPointF &point : shown)
        painter.drawEllipse(toView(point.x(), point.y()), 3.5, 3.5);
}

StageMonitor::StageMonitor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StageMonitor"));
    // Six columns, matching the six cells built in addStageRow.
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("tblStages"));
    m_table->setHorizontalHeaderLabels(
        {tr("Stage"), tr("Weak classifiers"), tr("Hit rate"), tr("False alarm rate"), tr("Acceptance ratio"), tr("Time")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_chart = new AcceptanceChart(this);
    m_chart->setObjectName(QStringLiteral("AcceptanceChart"));
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    m_closing = new QLabel(this);
    m_closing->setObjectName(QStringLiteral("lblRunEnd"));
    m_closing->setWordWrap(true);
    m_closing->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_table);
    splitter->addWidget(m_chart);
    // The table and chart share the width in a 3:2 ratio.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_timeLeft);
    layout->addWidget(m_closing);
}

StageMonitor::~StageMonitor()
{
    // The unique_ptr member is destroyed before the base QWidget deletes the child chart, so the
    // pointer is cleared here to keep the chart from holding a dangling pointer meanwhile.
    m_chart->setProgress(nullptr);
}

void StageMonitor::startRun(int stageCount, double maxFalseAlarmRate)
{
    // Cleared first, because the assignment below destroys the previous run's StageProgress.
    m_chart->setProgress(nullptr);
    m_progress = std::make_unique<StageProgress>(stageCount, maxFalseAlarmRate);
    m_chart->setProgress(m_progress.get());
    m_table->setRowCount(0);
    m_timeLeft->setText(tr("Training %1 stages; the first stage is running.").arg(stageCount));
    m_closing->clear();
}

void StageMonitor::readLogLine(const QString &line)
{
    // Before any run starts, every line is ignored. After that, a row is added only when readLine
    // returns true, using the last stage summary.
    if (!m_progress || !m_progress->readLine(line))
        return;
    addStageRow(m_progress->stages().back());
    m_chart->update();
    // Stages are numbered from 0. For example, 10 stages with stage 3 just finished gives 10 − 4 =
    // 6 left.
    const int left = std::max(0, m_progress->stageCount() - (m_progress->stages().back().stage + 1));
    const std::optional<double> seconds = m_progress->secondsLeft();
    // The text is empty when no stage is left or when no pace estimate exists yet.
    m_timeLeft->setText(left == 0 || !seconds
            ? QString()
            : tr("About %1 left for %n more stage(s), at the pace of the last one.", nullptr, left).arg(durationText(*seconds)));
}

void StageMonitor::endRun(const QString &closingSentence)
{
    m_timeLeft->clear();
    m_closing->setText(closingSentence);
}

QString StageMonitor::timeLeftText() const
{
    return m_timeLeft->text();
}

QString StageMonitor::closingSentence() const
{
    return m_closing->text();
}

void StageMonitor::addStageRow(const StageSummary &stage)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Rates get four decimals. The acceptance ratio spans decades, so it gets four significant
    // digits instead, for example 0.000123456 shows as 0.0001235.
    const QStringList cells{QString::number(stage.stage), QString::number(stage.weakClassifiers),
        QString::number(stage.hitRate, 'f', 4), QString::number(stage.falseAlarmRate, 'f', 4),
        QString::number(stage.acceptanceRatio, 'g', 4), durationText(stage.seconds)};
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells[column]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    }
    // Keeps the newest stage in view.
    m_table->scrollToBottom();
}

} // namespace rastrel
