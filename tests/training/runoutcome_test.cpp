/*
 * Checks how a training run's outcome is judged from the trainer's console lines, its exit code
 * and whether a cascade file was written. Every case feeds its lines one by one to a
 * TrainerOutputReader and only then asks for the outcome, with 10 stages asked. The test compares
 * the kind, the stages counted as trained and the sentence shown to the user. It also checks that
 * only Trained and GoalReached count as success, and that a user's stop has its own sentence.
 */
#include "training/runoutcome.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// The name becomes the test's name, and the remaining fields give the reader's input followed by
// the expected outcome.
struct OutcomeCase
{
    const char *name;
    QStringList trainerLines;
    int exitCode;
    bool cascadeWritten;
    RunOutcome::Kind kind;
    int stagesTrained;
    QString sentence;
};

class TrainerOutcomeTest : public ::testing::TestWithParam<OutcomeCase>
{
};

TEST_P(TrainerOutcomeTest, TheTrainersOwnWordsAndExitCodeTellHowItEnded)
{
    const OutcomeCase &c = GetParam();
    TrainerOutputReader reader;
    for (const QString &line : c.trainerLines)
        reader.readLine(line);
    // The count of 10 stages asked is fixed for every case, so the sentences below all read "of
    // 10".
    const RunOutcome outcome = reader.outcome(c.exitCode, c.cascadeWritten, 10);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.stagesTrained, c.stagesTrained);
    EXPECT_EQ(outcome.stagesAsked, 10);
    EXPECT_EQ(outcome.sentence(), c.sentence);
    // Success is expected for exactly two kinds, so EndedEarly, Failed and Stopped all count as
    // failures.
    EXPECT_EQ(outcome.succeeded(), c.kind == RunOutcome::Kind::Trained || c.kind == RunOutcome::Kind::GoalReached);
}

// Gives an empty line, a stage header and a positive counter line for each stage from 0 to last,
// so stagesBegun(9) begins ten stages.
QStringList stagesBegun(int last)
{
    QStringList lines;
    for (int stage = 0; stage <= last; ++stage)
        lines << QString() << QStringLiteral("===== TRAINING %1-stage =====").arg(stage) << QStringLiteral("POS current samples: 5");
    return lines;
}

// Worked counts: AllStages begins ten stages and counts 10 trained even without the "Cascade of"
// line. NoCascadeWritten begins the same ten but counts 9 and fails. FalseAlarmGoal begins five
// and counts 4. OutOfNegatives begins seven and counts 6, and its sentence reuses the error text
// after "Error:" with its first letter lowered.
INSTANTIATE_TEST_SUITE_P(Endings, TrainerOutcomeTest,
    ::testing::Values(
        OutcomeCase{"AllStages", stagesBegun(9) << "Cascade of 10 stages written to c/cascade.xml", 0, true,
            RunOutcome::Kind::Trained, 10, "Done training procedure."},
        OutcomeCase{"AllStagesOfAnotherTrainer", stagesBegun(9), 0, true, RunOutcome::Kind::Trained, 10,
            "Done training procedure."},
        OutcomeCase{"FalseAlarmGoal",
            stagesBegun(4) << "The required false alarm rate 0.001 is reached; no further stage is needed."
                           << "Cascade of 4 stages written to c/cascade.xml",
            0, true, RunOutcome::Kind::GoalReached, 4,
            "Training finished after 4 of 10 stages: the required false alarm rate 0.001 is reached; no further "
            "stage is needed."},
        OutcomeCase{"OutOfNegatives",
            stagesBegun(6) << "Error: Ran out of negatives in stage 6: found 3 of the 50 windows needed. Add more "
                              "background images. The 6 finished stages are kept in cascade.xml.",
            1, true, RunOutcome::Kind::EndedEarly, 6,
            "Training ended after 6 of 10 stages: ran out of negatives in stage 6: found 3 of the 50 windows needed. "
            "Add more background images. The 6 finished stages are kept in cascade.xml."},
        OutcomeCase{"SilentlyShort", stagesBegun(2) << "Cascade of 3 stages written to c/cascade.xml", 0, true,
            RunOutcome::Kind::EndedEarly, 3, "Training ended after 3 of 10 stages: the trainer stopped without saying why."},
        OutcomeCase{"FailedInTheFirstStage",
            stagesBegun(0) << "Error: Stage 0 needs 100 positive samples that the stages so far accept, but only 40 pass.",
            1, false, RunOutcome::Kind::Failed, 0,
            "Training failed: stage 0 needs 100 positive samples that the stages so far accept, but only 40 pass."},
        OutcomeCase{"ScriptFailedWithoutAWord", {"cmd: 'x' is not recognized as a program or script file."}, 9, false,
            RunOutcome::Kind::Failed, 0, "Training failed: the training script ended with exit code 9."},
        OutcomeCase{"NoCascadeWritten", stagesBegun(9), 0, false, RunOutcome::Kind::Failed, 9,
            "Training failed: the trainer wrote no cascade.xml."}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

// A default outcome with only its kind set to Stopped is enough here, since stage counts do not
// appear in the sentence.
TEST(RunOutcomeTest, AStopIsSaidPlainly)
{
    RunOutcome stopped;
    stopped.kind = RunOutcome::Kind::Stopped;
    EXPECT_EQ(stopped.sentence(), "Training stopped by the user.");
    EXPECT_FALSE(stopped.succeeded());
}

} // namespace
} // namespace rastrel
