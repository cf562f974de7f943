/*
 * Keeps the stages read from a run's log and derives from them the run's goal, the expected
 * acceptance ratios, a time estimate and the lines of a text table.
 */
#include "training/stageprogress.h"

#include <cmath>

namespace rastrel {

StageProgress::StageProgress(int stageCount, double maxFalseAlarmRate)
    : m_stageCount(stageCount)
    , m_maxFalseAlarmRate(maxFalseAlarmRate)
{
}

bool StageProgress::readLine(const QString &line)
{
    // The parser takes std::string, so the line is handed over as UTF-8; a line that is no summary
    // leaves the stages unchanged.
    std::optional<StageSummary> summary = readStageSummaryLine(line.toStdString());
    if (!summary)
        return false;
    m_stages.push_back(*summary);
    return true;
}

double StageProgress::goal() const
{
    return std::pow(m_maxFalseAlarmRate, m_stageCount);
}

double StageProgress::expectedAcceptance(int stage) const
{
    return std::pow(m_maxFalseAlarmRate, stage);
}

std::optional<double> StageProgress::secondsLeft() const
{
    if (m_stages.empty())
        return std::nullopt;
    // Stages count from 0: with stage 5 done of 10, 4 remain, and at 30 s for the last one that
    // gives 120 s. Never below zero.
    const int remaining = std::max(0, m_stageCount - (m_stages.back().stage + 1));
    return remaining * m_stages.back().seconds;
}

QString durationText(double seconds)
{
    // Example: 3909 s gives 1 h and 65 % 60 = 5 min, shown "1 h 05 min"; seconds appear only below
    // an hour.
    const qint64 whole = std::llround(std::max(0.0, seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    if (hours > 0)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
    if (minutes > 0)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 s").arg(whole);
}

QString stageTableHeader()
{
    return QStringLiteral("stage  weak  hit rate  false alarms  acceptance ratio  time");
}

QString stageTableLine(const StageSummary &stage)
{
    // Each width is that of its header word, and positive widths right-align, so each number ends
    // under the end of its header word.
    return QStringLiteral("%1  %2  %3  %4  %5  %6")
        .arg(stage.stage, 5)
        .arg(stage.weakClassifiers, 4)
        .arg(stage.hitRate, 8, 'f', 4)
        .arg(stage.falseAlarmRate, 12, 'f', 4)
        .arg(stage.acceptanceRatio, 16, 'g', 4)
        .arg(durationText(stage.seconds));
}

} // namespace rastrel
