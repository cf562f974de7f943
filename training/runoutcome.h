#pragma once

#include <QString>

namespace rastrel {

// How a training run ended, in one sentence for the status line, the last log line and the command
// line's closing line. Read from the trainer's own output and exit code by TrainerOutputReader.
struct RunOutcome
{
    enum class Kind {
        // Every stage asked for was trained and cascade.xml written.
        Trained,
        // The trainer ended early on its own stop rule (the false alarm goal, or the acceptance
        // ratio break the cascade asks for) and wrote cascade.xml: a success with fewer stages.
        GoalReached,
        // The trainer gave up after some stages (for example it ran out of negatives); reason holds
        // its own explanation and advice. A cascade.xml of the stages trained may exist.
        EndedEarly,
        // The user stopped the run.
        Stopped,
        // The run or the trainer failed; reason says why.
        Failed,
    };

    Kind kind = Kind::Failed;
    int stagesTrained = 0;
    int stagesAsked = 0;
    // The trainer's own words (EndedEarly, GoalReached) or the error (Failed); empty otherwise.
    QString reason;

    // Trained or GoalReached: a usable cascade of the run was written.
    bool succeeded() const { return kind == Kind::Trained || kind == Kind::GoalReached; }

    // "Done training procedure." for a whole training; otherwise what happened, for example
    // "Training stopped by the user." or "Training ended after 6 of 10 stages: ran out of
    // negatives in stage 6: ...".
    QString sentence() const;
};

// Follows the trainer's output line by line and tells, once it has ended, how the training went.
class TrainerOutputReader
{
public:
    void readLine(const QString &line);

    // exitCode: the training script's; cascadeWritten: whether classifier/cascade.xml exists
    // afterwards; stagesAsked: the stage count the run passed to the trainer.
    RunOutcome outcome(int exitCode, bool cascadeWritten, int stagesAsked) const;

private:
    // The index of the last stage the trainer began ("===== TRAINING n-stage ====="), -1 before.
    int m_lastStageBegun = -1;
    // The count of a "Cascade of n stages written" line, -1 before.
    int m_stagesWritten = -1;
    QString m_errorLine;
    QString m_stopRuleLine;
};

} // namespace rastrel
