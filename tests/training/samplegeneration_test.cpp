/*
 * Checks how sample generation turns a property table into the arguments for the sample tool, how
 * a sample total is split among images, and how the negatives list is built. Properties go through
 * sampleDictionary for one cascade folder and then sampleCommandArguments with a job. The job
 * names the positive image, the negatives list, the output file, the sample count and a random
 * seed.
 */
#include "catalogue/memtable.h"
#include "catalogue/propertytable.h"
#include "training/samplegeneration.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// Sets the value of the occurrence-th row whose name equals name exactly; counting starts at 0.
void setValue(MemTable &table, const QString &name, const QString &value, int occurrence = 0)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.text(row, FieldName) == name && occurrence-- == 0) {
            table.setCell(row, FieldValue, value);
            return;
        }
    }
    // When no such row exists, a row is appended with index 999, an empty second cell and the name
    // and value.
    table.appendRow({Cell(std::int64_t{999}), Cell(), Cell(name), Cell(value)});
}

QStringList argumentsFor(const MemTable &table, const SampleJob &job)
{
    return sampleCommandArguments(sampleDictionary(table, QStringLiteral("/exe/cascades/cars/")), job);
}

// The seed 4000000000 is above the signed 32-bit range, and the expected arguments show it printed
// unchanged.
const SampleJob kJob{QStringLiteral("/exe/cascades/cars/positive_images/a b.jpg"), QStringLiteral("/exe/samplesneg.txt"),
    QStringLiteral("/exe/samples/a b.jpg.vec"), 7, 4000000000u};

TEST(SampleCommand, TheBuiltInPropertiesGiveTheDesignedArguments)
{
    MemTable table(propertyTableColumns());
    fillBuiltinProperties(table);
    // Every path arrives wrapped in double quotes as one argument, and the call starts with "/c"
    // followed by the tool name.
    EXPECT_EQ(argumentsFor(table, kJob),
        (QStringList{"/c", "opencv_createsamples", "-maxxangle", "1.1", "", "-maxyangle", "1.1", "-maxzangle", "0.5",
            "-maxidev", "8", "-bgthresh", "0", "-w", "16", "-h", "16", "-img",
            "\"/exe/cascades/cars/positive_images/a b.jpg\"", "-bg", "\"/exe/samplesneg.txt\"", "-vec",
            "\"/exe/samples/a b.jpg.vec\"", "-num", "7", "-rngseed", "4000000000"}));
}

TEST(SampleCommand, PropertiesFillThePlaceholdersByTheDictionaryRules)
{
    MemTable table(propertyTableColumns());
    fillBuiltinProperties(table);
    setValue(table, "w", "24", 1); // the Training row comes after the Sampling row and wins
    setValue(table, "maxidev", "1 2");
    setValue(table, "h", "", 1); // an empty later row removes the name: the placeholder stays
    setValue(table, "maxxangle", "");
    // setValue matches case exactly, so this appends a new row; the dictionary still applies it to
    // the "maxxangle" placeholder.
    setValue(table, "MaxXAngle", "0.7"); // names and placeholders match without regard to case
    const QStringList arguments = argumentsFor(table, kJob);
    // mid(1, 18) skips "/c" and ends at "-img". It shows "1 2" split into two arguments and the
    // empty "h" row leaving "%h%" literal.
    EXPECT_EQ(arguments.mid(1, 18),
        (QStringList{"opencv_createsamples", "-maxxangle", "0.7", "", "-maxyangle", "1.1", "-maxzangle", "0.5",
            "-maxidev", "1", "2", "-bgthresh", "0", "-w", "24", "-h", "%h%", "-img"}));
}

TEST(SampleCommand, PathsArriveAsOneWordWhateverTheyHold)
{
    MemTable table(propertyTableColumns());
    fillBuiltinProperties(table);
    SampleJob job = kJob;
    job.positiveFile = QStringLiteral("/exe/c \"a$;&`\u00e9\\/p.jpg");
    const QStringList arguments = argumentsFor(table, job);
    // Only the embedded double quote gains a backslash; $, ;, &, the backtick, é and the existing
    // backslash pass as they are inside the outer quotes.
    EXPECT_EQ(arguments.at(arguments.indexOf("-img") + 1), QStringLiteral("\"/exe/c \\\"a$;&`\u00e9\\/p.jpg\""));
}

TEST(SampleShares, TheSamplesPropertyIsSharedOutEvenly)
{
    // The remainder goes one sample each to the first shares (5 over 3 gives 2, 2, 1), and zero
    // shares give an empty list.
    EXPECT_EQ(sampleShares(1500, 3), (std::vector<int>{500, 500, 500}));
    EXPECT_EQ(sampleShares(5, 3), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(sampleShares(2, 4), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(sampleShares(0, 2), (std::vector<int>{0, 0}));
    EXPECT_TRUE(sampleShares(10, 0).empty());
}

TEST(NegativesList, PathsArePickedAndMadeRelativeToTheProgramFolder)
{
    const QStringList paths{"/exe/cascades/cars/negative_images/bg01.jpg", "/elsewhere/bg02.jpg"};
    int next = 0;
    // The picker receives the number of paths and returns an index; alternating 0 and 1 over 1501
    // lines picks the first path 751 times. Paths under the program folder lose that prefix, and
    // others stay absolute.
    const QStringList lines = negativesListLines(paths, "/exe/", 1501, [&](int count) { return next++ % count; });
    ASSERT_EQ(lines.size(), 1501);
    EXPECT_EQ(lines.at(0), QStringLiteral("cascades/cars/negative_images/bg01.jpg"));
    EXPECT_EQ(lines.at(1), QStringLiteral("/elsewhere/bg02.jpg"));
    EXPECT_EQ(lines.count(lines.at(0)), 751);
}

} // namespace
} // namespace rastrel
