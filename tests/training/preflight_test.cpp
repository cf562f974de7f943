/*
 * Checks, over a table of cases, what checkBeforeTraining reports for the built-in property table
 * with only the sample and training sizes changed, given a number of background images. Each case
 * gives the start of the expected refusal, or an empty string for none, and the starts of the
 * expected warnings in order. The cases show that a leading zero or space in a size still matches,
 * that a size mismatch is refused with no warnings even when the sizes are small and the
 * backgrounds few, and that 35 backgrounds warn while 36 do not.
 */
#include "catalogue/propertytable.h"
#include "support/cataloguefiles.h"
#include "training/preflight.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

struct PreflightCase
{
    const char *name;
    const char *sampleWidth;
    const char *sampleHeight;
    const char *trainingWidth;
    const char *trainingHeight;
    int backgrounds;
    const char *refusalStart; // empty: no refusal
    std::vector<const char *> warningStarts;
};

class Preflight : public testing::TestWithParam<PreflightCase>
{
};

TEST_P(Preflight, RefusesOnlyASizeMismatchAndWarnsOfWhatToExpect)
{
    const PreflightCase &c = GetParam();
    MemTable properties(propertyTableColumns());
    fillBuiltinProperties(properties);
    setProperty(properties, kSampleWidthProperty, QString::fromLatin1(c.sampleWidth));
    setProperty(properties, kSampleHeightProperty, QString::fromLatin1(c.sampleHeight));
    setProperty(properties, kTrainingWidthProperty, QString::fromLatin1(c.trainingWidth));
    setProperty(properties, kTrainingHeightProperty, QString::fromLatin1(c.trainingHeight));
    const PreflightFindings findings = checkBeforeTraining(properties, c.backgrounds);
    // Only the beginning of a refusal is compared, so the wording after it can change without
    // breaking a case.
    if (*c.refusalStart == 0)
        EXPECT_TRUE(findings.refusal.isEmpty()) << findings.refusal.toStdString();
    else
        EXPECT_TRUE(findings.refusal.startsWith(QString::fromLatin1(c.refusalStart))) << findings.refusal.toStdString();
    // ASSERT rather than EXPECT, so that a wrong count stops the test before the loop indexes
    // warnings out of range.
    ASSERT_EQ(findings.warnings.size(), qsizetype(c.warningStarts.size()));
    for (size_t i = 0; i < c.warningStarts.size(); ++i)
        EXPECT_TRUE(findings.warnings[qsizetype(i)].startsWith(QString::fromLatin1(c.warningStarts[i])))
            << findings.warnings[qsizetype(i)].toStdString();
}

// The last argument names each instance after its case, so case names must stay unique and usable
// as test names.
INSTANTIATE_TEST_SUITE_P(Cases, Preflight,
    testing::Values(PreflightCase{"usual", "24", "24", "24", "24", 200, "", {}},
        PreflightCase{"leading_zero_same_size", "024", " 20", "24", "20", 200, "", {}},
        PreflightCase{"mismatch_names_both", "20", "20", "24", "24", 200,
            "The training size 24 x 24 (properties 212 and 213) is not the sample size 20 x 20 (properties 113 and 114).",
            {}},
        PreflightCase{"mismatch_refused_before_warnings", "8", "8", "24", "24", 3, "The training size 24 x 24", {}},
        PreflightCase{"small_and_few", "8", "16", "8", "16", 35, "",
            {"Warning: the sample size 8 x 16 has a side under 16 pixels.", "Warning: only 35 background images."}},
        PreflightCase{"enough_backgrounds", "16", "16", "16", "16", 36, "", {}}),
    [](const testing::TestParamInfo<PreflightCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace rastrel
