/*
 * Tests how detection results are read: score text is turned into a whole percent and a result
 * line is split into label, score and box. A list of image entries is then filtered down to those
 * whose results file holds a score above a threshold. The filter tests write results files named
 * after each image into a temporary folder and check which entries survive, including after a bad
 * score or a stop ends the pass part way.
 */
#include "annotate/detectionresults.h"
#include "base/error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

struct ScoreCase
{
    const char *text;
    int percent; // -1: conversion error
};

class ScorePercentTest : public testing::TestWithParam<ScoreCase>
{
};

TEST_P(ScorePercentTest, RoundsHalvesToEven)
{
    const ScoreCase &c = GetParam();
    if (c.percent < 0)
        EXPECT_THROW(scorePercentOf(QString::fromLatin1(c.text)), Error) << c.text;
    else
        EXPECT_EQ(scorePercentOf(QString::fromLatin1(c.text)), c.percent) << c.text;
}

// Rounding is half to even on the decimal text: 0.625 is 62.5 and becomes 62, 0.375 is 37.5 and
// becomes 38, and 0.005 is 0.5 and becomes 0. A comma also works as the decimal sign, surrounding
// blanks and one plus sign are allowed, and 21474836.47 is the largest score that still fits an
// int.
INSTANTIATE_TEST_SUITE_P(Cases, ScorePercentTest,
    testing::Values(ScoreCase{"0.625", 62}, ScoreCase{"0.375", 38}, ScoreCase{"0.93", 93}, ScoreCase{"0.50", 50},
        ScoreCase{"0.51", 51}, ScoreCase{"0.004", 0}, ScoreCase{"0,95", 95}, ScoreCase{" +.9 ", 90},
        ScoreCase{"1e-1", 10}, ScoreCase{"1", 100}, ScoreCase{"", -1}, ScoreCase{"0.5.1", -1},
        ScoreCase{"0,5,1", -1}, ScoreCase{"abc", -1}, ScoreCase{"nan", -1}, ScoreCase{"inf", -1},
        ScoreCase{"1e300", -1}, ScoreCase{"0x1p-1", -1}, ScoreCase{"++1", -1},
        // Rounded on the decimal text: the double nearest 0.575 lies just below it.
        ScoreCase{"0.575", 58}, ScoreCase{"0,575", 58}, ScoreCase{"0.565", 56}, ScoreCase{"0.585", 58},
        ScoreCase{"0.58500001", 59}, ScoreCase{"5.75e-1", 58}, ScoreCase{"0.00575E+2", 58}, ScoreCase{"000.125", 12},
        ScoreCase{"0.0049999", 0}, ScoreCase{"0.005", 0}, ScoreCase{"0.0051", 1}, ScoreCase{"0", 0},
        ScoreCase{"21474836.47", 2147483647}, ScoreCase{"21474836.48", -1}));

TEST(ResultLines, ReadLabelScoreAndBoxFromTabsOrBlanks)
{
    // A seventh field is ignored.
    for (const char *text : {"car\t0.93\t10\t20\t110\t80", "car 0.93 10 20 110 80", "car\t0.93\t10\t20\t110\t80\tmore"}) {
        const std::optional<ResultLine> line = readResultLine(QString::fromLatin1(text));
        ASSERT_TRUE(line) << text;
        EXPECT_EQ(line->label, "car");
        EXPECT_EQ(line->scorePercent, 93);
        EXPECT_EQ(line->rect, (ImageRect{10, 20, 110, 80}));
    }
    // Two blanks between score and x1 shift the fields: the left edge is empty.
    EXPECT_THROW(readResultLine(u"car 0.93  10 20 110 80"), Error);
    // A box needs four numbers after the score; with only three there is no result line.
    EXPECT_FALSE(readResultLine(u"car 0.93 10 20 110"));
    // Five fields: no box, but the filter counts the line.
    EXPECT_EQ(filterScoreOf(u"car 0.93 10 20 110"), 93);
    EXPECT_EQ(filterScoreOf(u"car 0.93 10"), std::nullopt);
    EXPECT_EQ(resultsFileOf("/a/road17.jpg"), "/a/road17.jpg.bboxes.labelrois.tsv");
}

class ScoreFilterTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    void writeResults(const QString &image, const QByteArray &bytes)
    {
        QFile file(dir.filePath(image + ".bboxes.labelrois.tsv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(ScoreFilterTest, KeepsImagesWithAResultAboveTheThreshold)
{
    writeResults("high.jpg", "car\t0.2\t1\t2\t3\t4\r\ncar\t0.95\t1\t2\t3\t4\r\n");
    // 0.90 is exactly the threshold of 90 and is not above it, so edge.jpg goes.
    writeResults("edge.jpg", "car\t0.90\t1\t2\t3\t4\r\n");
    writeResults("five.jpg", "car 0.99 1 2 3\r\n");
    // Marked files: UTF-8 read as bytes, UTF-16 decoded first.
    writeResults("utf8.jpg", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9 0,91 1 2 3 4\r");
    QByteArray utf16("\xFF\xFE", 2);
    for (const char unit : QByteArray("car 0.91 1 2 3 4\r\n")) {
        utf16 += unit;
        utf16 += '\0';
    }
    writeResults("utf16.jpg", utf16);
    QStringList entries{"edge.jpg", "high.jpg", "none.jpg", "five.jpg", "utf8.jpg", "utf16.jpg"};
    // none.jpg has no results file and is removed; five.jpg counts through its five-field line
    // scoring 99.
    keepEntriesWithResultAbove(dir.path(), entries, 90);
    EXPECT_EQ(entries, (QStringList{"high.jpg", "five.jpg", "utf8.jpg", "utf16.jpg"}));
    entries = QStringList{"edge.jpg", "none.jpg"};
    // With a threshold of 0 both entries stay, none.jpg included, even though it has no results
    // file.
    keepEntriesWithResultAbove(dir.path(), entries, 0);
    EXPECT_EQ(entries.size(), 2);
}

TEST_F(ScoreFilterTest, ABadScoreStopsThePassKeepingWhatWasRemoved)
{
    writeResults("high.jpg", "car\t0.95\t1\t2\t3\t4\r\n");
    // The first line of bad.jpg scores 10, which is below 50, so the pass reads on and meets the
    // bad score on the second line.
    writeResults("bad.jpg", "car\t0.1\t1\t2\t3\t4\r\ncar\tm\xFC" "ch\t1\t2\t3\t4\r\n");
    QStringList entries{"none.jpg", "high.jpg", "none2.jpg", "bad.jpg", "later.jpg"};
    try {
        keepEntriesWithResultAbove(dir.path(), entries, 50);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), QString::fromUtf8("'müch' is not a valid floating point value"));
    }
    // Entries before bad.jpg were already decided: the two without results files are gone and
    // high.jpg stays, while bad.jpg and later.jpg are left untouched.
    EXPECT_EQ(entries, (QStringList{"high.jpg", "bad.jpg", "later.jpg"}));
}

TEST_F(ScoreFilterTest, AStopKeepsTheEntriesNotLookedAt)
{
    writeResults("high.jpg", "car\t0.95\t1\t2\t3\t4\r\n");
    QStringList entries{"none.jpg", "high.jpg", "none2.jpg", "later.jpg"};
    int looked = 0;
    // The stop predicate counts its calls and answers true on the third.
    const JobProgress stopAtTheThird({}, {}, [&] { return ++looked == 3; });
    EXPECT_THROW(keepEntriesWithResultAbove(dir.path(), entries, 50, stopAtTheThird), JobStopped);
    // none.jpg was removed before the stop; none2.jpg and later.jpg stay, although neither has a
    // results file.
    EXPECT_EQ(entries, (QStringList{"high.jpg", "none2.jpg", "later.jpg"}));
}

} // namespace
} // namespace rastrel
