/*
 * Tests the box and label file helpers. The cases cover file names derived from the image path,
 * reading and writing one box line, and reading, appending and saving the paired box and label
 * files in a temporary folder. They check the text encodings the files end up in, and that a
 * failed write leaves both files as they were.
 */
#include "annotate/boxfiles.h"
#include "base/error.h"
#include "base/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing file reads as "<missing>", so a file expected to be empty fails the check when it
    // does not exist.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT in a void helper only returns from the helper; the test itself goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(BoxFileNames, ReplaceTheExtensionOfTheNameOnly)
{
    EXPECT_EQ(boxFileOf("/data/img01.jpg"), "/data/img01.bboxes.tsv");
    EXPECT_EQ(labelFileOf("/data/img01.jpg"), "/data/img01.bboxes.labels.tsv");
    // A dot in a folder name is not taken for the extension.
    EXPECT_EQ(boxFileOf("/data.v2/img01"), "/data.v2/img01.bboxes.tsv");
    EXPECT_EQ(boxFileOf("/data/a.b.jpeg"), "/data/a.b.bboxes.tsv");
    // An empty path gives the suffix alone.
    EXPECT_EQ(boxFileOf(""), ".bboxes.tsv");
}

struct BoxLineCase
{
    const char *line;
    std::optional<ImageRect> box;
    // When this is set, readBoxLine must throw Error; otherwise its result must equal box, with
    // nullopt meaning no box and no error.
    bool conversionError = false;
};

class BoxLineTest : public testing::TestWithParam<BoxLineCase>
{
};

TEST_P(BoxLineTest, ReadsFourIntegersSeparatedByTabsOrBlanks)
{
    const BoxLineCase &c = GetParam();
    if (c.conversionError) {
        EXPECT_THROW(readBoxLine(QString::fromUtf8(c.line)), Error);
        return;
    }
    EXPECT_EQ(readBoxLine(QString::fromUtf8(c.line)), c.box);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxLineTest,
    testing::Values(BoxLineCase{"50\t48\t70\t78", ImageRect{50, 48, 70, 78}},
        BoxLineCase{"50 48 70 78", ImageRect{50, 48, 70, 78}},
        BoxLineCase{"1\t2\t3\t4\tcar\textra", ImageRect{1, 2, 3, 4}},
        BoxLineCase{"-5\t$10\t0x10\t007", ImageRect{-5, 16, 16, 7}},
        BoxLineCase{"1\t2\t3", std::nullopt}, BoxLineCase{"", std::nullopt},
        // Two separators in a row make an empty field, which is no integer.
        BoxLineCase{"1\t2\t\t3\t4", std::nullopt, true}, BoxLineCase{"1\t2\t3\tx", std::nullopt, true},
        BoxLineCase{"1 2 3 99999999999", std::nullopt, true}));

TEST(BoxLineText, JoinsTheEdgesByTabs)
{
    EXPECT_EQ(boxLineText({50, 48, 70, 78}), "50\t48\t70\t78");
}

class AnnotationFilesTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString image() const { return dir.filePath("img.jpg"); }
    QString boxFile() const { return dir.filePath("img.bboxes.tsv"); }
    QString labelFile() const { return dir.filePath("img.bboxes.labels.tsv"); }

    // Collects the annotations in order. With an error pointer, the Error's message is stored and
    // the annotations read before it are returned; without one, the error propagates.
    QList<Annotation> readAll(QString *error = nullptr) const
    {
        QList<Annotation> read;
        try {
            readAnnotations(image(), [&](const Annotation &a) { read.append(a); });
        } catch (const Error &e) {
            if (!error)
                throw;
            *error = e.message();
        }
        return read;
    }
};

TEST_F(AnnotationFilesTest, LabelsFollowTheLinesThatGiveBoxes)
{
    // Mixes CRLF, LF and CR endings. "short line" gives no box, so the second label pairs with 5 6
    // 7 8.
    writeBytes(boxFile(), "1\t2\t3\t4\r\nshort line\n5 6 7 8\r9\t10\t11\t12\r\n");
    // UTF-8 with a mark; the third box has no label line.
    writeBytes(labelFile(), "\xEF\xBB\xBF" "car\r\n\xC3\xA9t\xC3\xA9\r\n");
    const QList<Annotation> read = readAll();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].label, "car");
    EXPECT_EQ(read[1].label, QString::fromUtf8("été"));
    EXPECT_EQ(read[1].rect, (ImageRect{5, 6, 7, 8}));
    EXPECT_EQ(read[2].label, "");
}

TEST_F(AnnotationFilesTest, ABadLineStopsAfterTheBoxesBeforeIt)
{
    writeBytes(boxFile(), "1\t2\t3\t4\r\n1\t2\tx\t4\r\n5\t6\t7\t8\r\n");
    QString error;
    // Reading stops at the bad line, so only the first box is returned.
    EXPECT_EQ(readAll(&error).size(), 1);
    EXPECT_EQ(error, "'x' is not a valid integer value");
    // UTF-16 is decoded by its mark, not taken for broken numbers.
    QByteArray utf16("\xFF\xFE", 2);
    for (const char unit : QByteArray("1\t2\t3\t4\r\n")) {
        utf16 += unit;
        utf16 += '\0';
    }
    writeBytes(boxFile(), utf16);
    EXPECT_EQ(readAll().size(), 1);
    // Neither file: no boxes.
    QFile::remove(boxFile());
    EXPECT_TRUE(readAll().isEmpty());
}

TEST_F(AnnotationFilesTest, AppendKeepsAnsiForAsciiAndTurnsOtherTextIntoUtf8)
{
    // An ASCII label is written as single-byte text without a mark, with CRLF endings.
    appendAnnotation(image(), {"car", {50, 48, 70, 78}});
    EXPECT_EQ(fileBytes(boxFile()), "50\t48\t70\t78\r\n");
    EXPECT_EQ(fileBytes(labelFile()), "car\r\n");
    writeBytes(labelFile(), "caf\xE9\r\n"); // Windows-1252
    // A label outside Windows-1252 makes the whole label file UTF-8 with a mark, converting the
    // existing line as well.
    appendAnnotation(image(), {QString::fromUtf8("dög"), {1, 2, 3, 4}});
    EXPECT_EQ(fileBytes(labelFile()), "\xEF\xBB\xBF" "caf\xC3\xA9\r\nd\xC3\xB6g\r\n");
    EXPECT_EQ(fileBytes(boxFile()), "50\t48\t70\t78\r\n1\t2\t3\t4\r\n");
    // Once the file is UTF-8 it stays UTF-8, even for an ASCII label.
    appendAnnotation(image(), {"cat", {5, 6, 7, 8}});
    EXPECT_EQ(fileBytes(labelFile()), "\xEF\xBB\xBF" "caf\xC3\xA9\r\nd\xC3\xB6g\r\ncat\r\n");
}

TEST_F(AnnotationFilesTest, AFailedAppendChangesNeitherFile)
{
    appendAnnotation(image(), {"car", {1, 2, 3, 4}});
    // The box file cannot be written: it links into a folder that does not exist. The label
    // file is written first, so only writing both before renaming either keeps it as it was.
    QFile::remove(boxFile());
    // The symbolic link points into a folder that does not exist, so writing through it fails.
    ASSERT_TRUE(QFile::link(dir.filePath("missing/boxes.tsv"), boxFile()));
    EXPECT_THROW(appendAnnotation(image(), {"dog", {5, 6, 7, 8}}), Error);
    EXPECT_EQ(fileBytes(labelFile()), "car\r\n");
}

TEST_F(AnnotationFilesTest, SaveWritesBothFilesAndKeepsLabelsOutsideAnsi)
{
    // One label outside Windows-1252 makes the saved label file UTF-8 with a mark.
    saveAnnotations(image(), {{"car", {1, 2, 3, 4}}, {QString::fromUtf8("猫"), {5, 6, 7, 8}}});
    EXPECT_EQ(fileBytes(boxFile()), "1\t2\t3\t4\r\n5\t6\t7\t8\r\n");
    EXPECT_EQ(fileBytes(labelFile()), "\xEF\xBB\xBF" "car\r\n\xE7\x8C\xAB\r\n");
    const QList<Annotation> read = readAll();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].label, QString::fromUtf8("猫"));

    // A save rewrites the file, so labels that Windows-1252 can hold go back to single-byte text
    // without a mark.
    saveAnnotations(image(), {{QString::fromUtf8("café"), {1, 2, 3, 4}}});
    EXPECT_EQ(fileBytes(labelFile()), "caf\xE9\r\n");
    // An empty list still leaves both files, empty, not missing.
    saveAnnotations(image(), {});
    EXPECT_EQ(fileBytes(boxFile()), "");
    EXPECT_EQ(fileBytes(labelFile()), "");
}

TEST_F(AnnotationFilesTest, AFailedSaveChangesNeitherFile)
{
    saveAnnotations(image(), {{"car", {1, 2, 3, 4}}});
    // The box file is written first; the label file links into a folder that does not exist.
    ASSERT_TRUE(QFile::remove(labelFile()));
    ASSERT_TRUE(QFile::link(dir.filePath("missing/labels.tsv"), labelFile()));
    EXPECT_THROW(saveAnnotations(image(), {{"dog", {5, 6, 7, 8}}}), Error);
    // The box file is unchanged, although it is written first.
    EXPECT_EQ(fileBytes(boxFile()), "1\t2\t3\t4\r\n");
}

} // namespace
} // namespace rastrel
