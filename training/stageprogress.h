#pragma once

#include "training/stagesummary.h"

#include <QString>

#include <optional>
#include <vector>

namespace rastrel {

// The stages of a training run as its log reports them: the stage table, the acceptance ratios
// against what the settings aim for, and an estimate of the time left.
class StageProgress
{
public:
    StageProgress(int stageCount, double maxFalseAlarmRate);

    // Reads one log line; returns whether it reported a finished stage.
    bool readLine(const QString &line);

    const std::vector<StageSummary> &stages() const { return m_stages; }
    int stageCount() const { return m_stageCount; }
    // The false-alarm rate the whole cascade aims for: maxFalseAlarmRate to the power of the
    // stage count. Training ends early, successfully, once the negatives are mined below it.
    double goal() const;
    // The most a stage's acceptance ratio should be when every stage before it reached
    // maxFalseAlarmRate: maxFalseAlarmRate to the power of the stage's number.
    double expectedAcceptance(int stage) const;
    // The remaining stages at the pace of the last one (later stages take longer, since their
    // negatives are harder to find); none before the first stage finished.
    std::optional<double> secondsLeft() const;

private:
    int m_stageCount;
    double m_maxFalseAlarmRate;
    std::vector<StageSummary> m_stages;
};

// "1 h 05 min", "4 min 09 s", "12 s".
QString durationText(double seconds);

// The stage table as plain text with aligned columns: the header, then one line per stage.
QString stageTableHeader();
QString stageTableLine(const StageSummary &stage);

} // namespace rastrel
