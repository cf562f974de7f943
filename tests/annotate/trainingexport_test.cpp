#include "annotate/goldenfolder.h"
#include "annotate/trainingexport.h"
#include "base/error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

const QStringList kColorLines{"car=clRed", "dog=clBlue", "cat=clLime"};
const QStringList kImages{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};

class TrainingExportTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    GoldenFolder golden{QStringLiteral(RASTREL_TEST_DATA "/export")};

    QByteArray bytesOf(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// The golden case holds a blank box line between two boxes, trailing TABs, short lines, a label
// file shorter than its box file and an image without label file.
TEST_F(TrainingExportTest, WritesTheFourAlignedListsAndTidiesTheBoxFiles)
{
    golden.copyInputTo(dir.path(), kImages);
    QStringList rewritten;
    exportTrainingLists(dir.path(), kImages, kColorLines,
        {[&](const QString &file) { rewritten.append(QFileInfo(file).fileName()); }, {}, {}});
    EXPECT_EQ(golden.differencesIn(dir.path()), QStringList());
    // c and e were tidy already.
    EXPECT_EQ(rewritten, (QStringList{"a.bboxes.tsv", "d.bboxes.tsv"}));
    // A second run starts from empty lists and gives the same lists; a line ending in two TABs
    // loses its second one now.
    exportTrainingLists(dir.path(), kImages, kColorLines);
    EXPECT_EQ(golden.differencesIn(dir.path()), QStringList{"a.bboxes.tsv"});
}

TEST_F(TrainingExportTest, EmptyColourListGivesOneEntryVectorsAndOtherTextTurnsUtf8)
{
    const QString image = QString::fromUtf8("é.jpg");
    QFile boxes(dir.filePath(QString::fromUtf8("é.bboxes.tsv")));
    ASSERT_TRUE(boxes.open(QIODevice::WriteOnly));
    boxes.write("1\t2\t3\t4\r\n");
    boxes.close();
    exportTrainingLists(dir.path(), {image}, {});
    EXPECT_EQ(bytesOf("train.roilabels.txt"), "0 |roiLabels 0 \r\n");
    EXPECT_EQ(bytesOf("train_img_file.txt"), "\xEF\xBB\xBF" "0\t" + dir.filePath(image).toUtf8() + "\t0\r\n");
}

// The lists are replaced together at the end: one that cannot be written leaves the other three
// as the earlier export wrote them, never cut short or deleted.
TEST_F(TrainingExportTest, AListThatCannotBeReplacedLeavesTheEarlierListsWhole)
{
    golden.copyInputTo(dir.path(), kImages);
    const QStringList kept{"train_img_file.txt", "train_roi_file.txt", "train.roilabels.txt"};
    for (const QString &name : kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\tearlier\r\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath("train.nrRois.txt/blocker"));
    EXPECT_THROW(exportTrainingLists(dir.path(), kImages, kColorLines), Error);
    for (const QString &name : kept)
        EXPECT_EQ(bytesOf(name), "0\tearlier\r\n") << name.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.txt.*", ".*.txt*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary file is left";
}

TEST_F(TrainingExportTest, AStopLeavesTheEarlierListsWhole)
{
    golden.copyInputTo(dir.path(), kImages);
    exportTrainingLists(dir.path(), {"a.jpg"}, kColorLines);
    QStringList earlier;
    for (const QString &list : trainingListFiles(dir.path()))
        earlier.append(QString::fromLatin1(bytesOf(QFileInfo(list).fileName()).toHex()));
    int steps = 0;
    const JobProgress stopAtTheLast({}, {}, [&] { return ++steps == int(kImages.size()); });
    EXPECT_THROW(exportTrainingLists(dir.path(), kImages, kColorLines, {{}, {}, stopAtTheLast}), JobStopped);
    QStringList after;
    for (const QString &list : trainingListFiles(dir.path()))
        after.append(QString::fromLatin1(bytesOf(QFileInfo(list).fileName()).toHex()));
    EXPECT_EQ(after, earlier);
}

TEST_F(TrainingExportTest, WithoutAnyBoxTheListsAreRemoved)
{
    golden.copyInputTo(dir.path(), kImages);
    exportTrainingLists(dir.path(), kImages, kColorLines);
    exportTrainingLists(dir.path(), {"none.jpg"}, kColorLines);
    for (const QString &list : trainingListFiles(dir.path()))
        EXPECT_FALSE(QFileInfo::exists(list)) << list.toStdString();
}

} // namespace
} // namespace rastrel
