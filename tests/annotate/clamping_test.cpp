/*
 * Tests clamping of single tab-separated box lines and of the box files beside listed images. The
 * file tests copy a golden input folder into a temporary folder, run the clamp and compare the
 * result with the golden expected files. A callback collects the names of the box files actually
 * rewritten, so a test can tell which files were touched and in what order, even when an error or
 * a stop ends the run part way.
 */
#include "annotate/clamping.h"
#include "annotate/goldenfolder.h"
#include "base/error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

struct ClampCase
{
    const char *line;
    const char *clamped;
};

class ClampLineTest : public testing::TestWithParam<ClampCase>
{
};

TEST_P(ClampLineTest, BringsTabFieldsIntoRange)
{
    EXPECT_EQ(clampedBoxLine(QString::fromLatin1(GetParam().line)), QString::fromLatin1(GetParam().clamped));
}

// The rows show values below 1 rising to 1 and values above 395 falling to 395, and fields past
// the fourth being dropped. Lines that are not four tab-separated fields, the empty line included,
// are kept as they are. A leading $ reads the field as hexadecimal, so $10 becomes 16.
INSTANTIATE_TEST_SUITE_P(Cases, ClampLineTest,
    testing::Values(ClampCase{"0\t-5\t400\t250", "1\t1\t395\t250"}, ClampCase{"396\t10\t500\t20", "395\t10\t395\t20"},
        ClampCase{"1\t2\t3\t4\tcar", "1\t2\t3\t4"}, ClampCase{"1 2 3 4", "1 2 3 4"}, ClampCase{"", ""},
        ClampCase{"1\t2\t3", "1\t2\t3"}, ClampCase{"$10\t395\t396\t1", "16\t395\t395\t1"}));

class ClampFilesTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    GoldenFolder golden{QStringLiteral(RASTREL_TEST_DATA "/clamp")};
    QStringList rewritten;
    void clamp(const QStringList &entries)
    {
        // Records only the file name of each rewritten box file, so expectations do not depend on
        // the temporary folder's path.
        clampBoxFiles(dir.path(), entries, [this](const QString &file) { rewritten.append(QFileInfo(file).fileName()); });
    }
};

TEST_F(ClampFilesTest, RewritesEveryListedBoxFileInItsEncoding)
{
    golden.copyInputTo(dir.path(), {"a.jpg", "b.jpg", "none.jpg"});
    // none.jpg has no box file and is skipped without error.
    clamp({"a.jpg", "none.jpg", "b.jpg"});
    EXPECT_EQ(golden.differencesIn(dir.path()), QStringList());
    EXPECT_EQ(rewritten, (QStringList{"a.bboxes.tsv", "b.bboxes.tsv"}));
}

TEST_F(ClampFilesTest, ABadFieldStopsTheRunAndLeavesItsFileUnchanged)
{
    golden.copyInputTo(dir.path(), {});
    QFile bad(dir.filePath("bad.bboxes.tsv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1\t2\t3\t4\r\n1\t\t3\t4\n");
    bad.close();
    EXPECT_THROW(clamp({"a.jpg", "bad.jpg", "b.jpg"}), Error);
    EXPECT_EQ(rewritten, QStringList{"a.bboxes.tsv"});
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "1\t2\t3\t4\r\n1\t\t3\t4\n");
    // b comes after the failure: untouched, so it differs from its clamped form.
    EXPECT_EQ(golden.differencesIn(dir.path()), QStringList{"b.bboxes.tsv"});
}

TEST_F(ClampFilesTest, AStopEndsTheRunBeforeTheNextFile)
{
    golden.copyInputTo(dir.path(), {"a.jpg", "b.jpg"});
    QList<qsizetype> steps;
    // Each progress report is stored as done*10 + total, so the single 2 means one report of 0
    // done out of 2. The stop check answers true once any report has arrived, and the run ends
    // after a has been rewritten and before b.
    const JobProgress stopAfterOne([&](qsizetype done, qsizetype total) { steps.append(done * 10 + total); }, {},
        [&] { return !steps.isEmpty(); });
    EXPECT_THROW(clampBoxFiles(
                     dir.path(), {"a.jpg", "b.jpg"},
                     [this](const QString &file) { rewritten.append(QFileInfo(file).fileName()); }, stopAfterOne),
        JobStopped);
    EXPECT_EQ(steps, QList<qsizetype>{2});
    EXPECT_EQ(rewritten, QStringList{"a.bboxes.tsv"});
    EXPECT_EQ(golden.differencesIn(dir.path()), QStringList{"b.bboxes.tsv"});
}

TEST_F(ClampFilesTest, PlansBeforeChangingAndLeavesClampedFilesAlone)
{
    golden.copyInputTo(dir.path(), {"a.jpg", "b.jpg", "none.jpg"});
    const ClampPlan plan = planClamping(dir.path(), {"a.jpg", "none.jpg", "b.jpg"});
    EXPECT_EQ(plan.boxFiles, (QStringList{dir.filePath("a.bboxes.tsv"), dir.filePath("b.bboxes.tsv")}));
    // 396..500 collapses to 395..395; 0..400 keeps a width.
    EXPECT_EQ(plan.collapsingBoxes, 1);
    EXPECT_EQ(clampQuestion(plan),
        "Bring every coordinate of 2 box files into 1..395? 1 boxes would lose their whole width or height.");
    // A second clamp over files that are already clamped rewrites nothing, so the callback stays
    // silent.
    clamp({"a.jpg", "b.jpg"});
    rewritten.clear();
    clamp({"a.jpg", "b.jpg"});
    EXPECT_EQ(rewritten, QStringList());
    EXPECT_EQ(planClamping(dir.path(), {"a.jpg", "b.jpg"}).collapsingBoxes, 0);
}

TEST_F(ClampFilesTest, ABadFieldNamesItsFileAndLine)
{
    QFile bad(dir.filePath("bad.bboxes.tsv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1\t2\t3\t4\r\nx\t2\t3\t4\r\n");
    bad.close();
    try {
        planClamping(dir.path(), {"bad.jpg"});
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), dir.filePath("bad.bboxes.tsv") + ", line 2: 'x' is not a valid integer value");
    }
}

} // namespace
} // namespace rastrel
