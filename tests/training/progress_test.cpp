/*
 * Checks how single trainer console lines become gauge updates, how a stage header becomes a
 * status line, and how elapsed time is shown. Each line goes through readProgressLine alone, and
 * the test compares the ordered updates and whether an error was reported. The stage text that
 * readProgressLine keeps is then fed to stageStatusText. elapsedText is given whole seconds scaled
 * to milliseconds.
 */
#include "training/progress.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// The test compares updates with EXPECT_TRUE through this operator; only the gauge and its value
// count.
bool operator==(const GaugeUpdate &a, const GaugeUpdate &b)
{
    return a.gauge == b.gauge && a.value == b.value;
}

// One console line, the updates it must yield in order, and whether the reading must carry an
// error.
struct LineCase
{
    const char *line;
    std::vector<GaugeUpdate> updates;
    bool failed;
};

class ProgressLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(ProgressLineTest, MovesTheGaugesOfTheLine)
{
    const LineCase &c = GetParam();
    const ProgressReading reading = readProgressLine(QString::fromUtf8(c.line));
    // The size is checked apart from the loop below, so a longer or shorter result still reports
    // every update that both lists share.
    EXPECT_EQ(reading.updates.size(), c.updates.size());
    for (size_t i = 0; i < std::min(reading.updates.size(), c.updates.size()); ++i)
        EXPECT_TRUE(reading.updates[i] == c.updates[i]) << i;
    // A line holding two markers, with or without a space between them, yields an error and no
    // updates at all.
    EXPECT_EQ(reading.error.has_value(), c.failed);
}

// Leading spaces, a trailing carriage return or a tab still match, and a zero stage count is read
// as 0; text before a marker is an error, while the lower-case marker counts as plain text with no
// error.
INSTANTIATE_TEST_SUITE_P(Lines, ProgressLineTest,
    testing::Values(LineCase{"plain text", {}, false},
        LineCase{"===== TRAINING 3-stage =====", {{GaugeId::Total, 3}}, false},
        LineCase{"===== TRAINING 0-stage =====\r", {{GaugeId::Total, 0}}, false},
        LineCase{"POS current samples: 150", {{GaugeId::Pos, 150}}, false},
        LineCase{"NEG current samples: 12\t", {{GaugeId::Neg, 12}}, false},
        LineCase{"   POS current samples: 5", {{GaugeId::Pos, 5}}, false},
        LineCase{"Processing sample #7", {{GaugeId::Sample, 7}}, false},
        LineCase{"===== TRAINING 2-stage =====Processing sample #4", {}, true},
        LineCase{"===== TRAINING 2-stage ===== Processing sample #4", {}, true},
        // First pattern wins; the sample marker is read independently.
        LineCase{"POS current samples: 9 Processing sample #4", {}, true},
        LineCase{"POS current samples: ", {}, true},
        LineCase{"x POS current samples: 5", {}, true},
        LineCase{"pos current samples: 5", {}, false}));

TEST(ProgressLineTest, StageStatusUsesTheUntrimmedStageText)
{
    const ProgressReading reading = readProgressLine(QStringLiteral("===== TRAINING 3-stage ====="));
    ASSERT_TRUE(reading.stageText.has_value());
    // The expected text shows the timestamp with milliseconds, then the stage number taken from
    // the header and the stage total passed in.
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 22, 33, 456));
    EXPECT_EQ(stageStatusText(when, *reading.stageText, 20),
        QStringLiteral("2024-05-01 10:22:33.456 Processing stage #3 / 20"));
}

struct ElapsedCase
{
    qint64 seconds;
    const char *text;
};

class ElapsedTextTest : public testing::TestWithParam<ElapsedCase>
{
};

TEST_P(ElapsedTextTest, ShowsHoursOfTheDay)
{
    // elapsedText takes milliseconds, so 5 seconds are passed as 5000.
    EXPECT_EQ(elapsedText(GetParam().seconds * 1000), QString::fromLatin1(GetParam().text));
}

// The expected strings pin the hour field: 12 h 0 min shows as 00:00:00, 13 h as 13:00:00, and a
// full day plus 5 s as 00:00:05.
INSTANTIATE_TEST_SUITE_P(Times, ElapsedTextTest,
    testing::Values(ElapsedCase{0, "00:00:00"}, ElapsedCase{11 * 3600 + 59 * 60 + 59, "11:59:59"},
        ElapsedCase{12 * 3600, "00:00:00"}, ElapsedCase{12 * 3600 + 59 * 60 + 59, "00:59:59"},
        ElapsedCase{13 * 3600, "13:00:00"}, ElapsedCase{24 * 3600 + 5, "00:00:05"}));

} // namespace
} // namespace rastrel
