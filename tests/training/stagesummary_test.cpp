/*
 * Checks that the one-line stage summary written for the trainer can be read back, and that any
 * other line reads as no summary. The expected text shows the rates with six decimals, the
 * acceptance ratio rounded to nine decimals and the seconds to one decimal.
 */
#include "training/stagesummary.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

TEST(StageSummary, ReadsBackWhatTheTrainerPrints)
{
    const StageSummary summary{3, 12, 0.995, 0.48, 0.0123456789, 12.34};
    const std::string line = stageSummaryLine(summary);
    EXPECT_EQ(line, "Stage 3 done: 12 weak classifiers, hit rate 0.995000, false alarm rate 0.480000, "
                    "acceptance ratio 0.012345679, 12.3 s");
    // The reader accepts a trailing carriage return and line feed, and it gives back the rounded
    // values that were printed, not the originals.
    const std::optional<StageSummary> read = readStageSummaryLine(line + "\r\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stage, 3);
    EXPECT_EQ(read->weakClassifiers, 12);
    EXPECT_DOUBLE_EQ(read->hitRate, 0.995);
    EXPECT_DOUBLE_EQ(read->falseAlarmRate, 0.48);
    EXPECT_DOUBLE_EQ(read->acceptanceRatio, 0.012345679);
    EXPECT_DOUBLE_EQ(read->seconds, 12.3);
    // Tiny ratios keep their digits.
    EXPECT_DOUBLE_EQ(readStageSummaryLine(stageSummaryLine({9, 40, 1, 0.5, 3.5e-7, 0}))->acceptanceRatio, 3.5e-7);
}

TEST(StageSummary, OtherLinesAreNoSummary)
{
    // Rejected lines include text after the seconds, a negative stage, a "nan" rate, an empty
    // ratio and a stage number too large for an int.
    for (const char *line : {"", "===== TRAINING 3-stage =====", "NEG count : acceptanceRatio    500 : 0.0123",
             "Stage 3 done: 12 weak classifiers, hit rate 0.99, false alarm rate 0.4, acceptance ratio 0.1, 2 s extra",
             "Stage -1 done: 12 weak classifiers, hit rate 0.99, false alarm rate 0.4, acceptance ratio 0.1, 2 s",
             "Stage 3 done: 12 weak classifiers, hit rate nan, false alarm rate 0.4, acceptance ratio 0.1, 2 s",
             "Stage 3 done: 12 weak classifiers, hit rate 0.99, false alarm rate 0.4, acceptance ratio , 2 s",
             "Stage 99999999999 done: 12 weak classifiers, hit rate 0.99, false alarm rate 0.4, acceptance ratio 0.1, 2 s"})
        EXPECT_FALSE(readStageSummaryLine(line)) << line;
}

} // namespace
} // namespace rastrel
