/*
 * Tests the helpers behind saving sample crops: crop file names built from a prefix and a counter,
 * the time-stamp prefix, and a cascade's positive and negative sample folders. It also covers the
 * counter's starting value, cutting a region out of a picture and writing that region as a JPEG.
 */
#include "annotate/samplecrop.h"
#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

TEST(SampleCropTest, FileNamesAndTimeStampPrefix)
{
    EXPECT_EQ(cropFileName(QStringLiteral("road17-"), 2), u"road17-2.jpg");
    const QDateTime moment(QDate(2024, 3, 15), QTime(14, 30, 5, 123));
    // The prefix is year, month, day, hour, minute, second and three digits of milliseconds, each
    // zero-padded, so 7 ms becomes 007.
    EXPECT_EQ(timeStampPrefix(moment), u"20240315143005123");
    EXPECT_EQ(cropFileName(timeStampPrefix(moment), -1), u"20240315143005123-1.jpg");
    EXPECT_EQ(timeStampPrefix(QDateTime(QDate(2025, 12, 1), QTime(9, 0, 0, 7))), u"20251201090000007");
    const CascadeFolder cars(QStringLiteral("/data/"), QStringLiteral("Cars"));
    EXPECT_EQ(sampleFolder(cars, SampleKind::Positive), u"/data/cascades/Cars/positive_images");
    EXPECT_EQ(sampleFolder(cars, SampleKind::Negative), u"/data/cascades/Cars/negative_images");
    EXPECT_EQ(sampleCounterProperty(SampleKind::Positive), 203);
    EXPECT_EQ(sampleCounterProperty(SampleKind::Negative), 204);
}

TEST(SampleCropTest, ABlankCounterStartsFromTheJpgFilesOfTheFolder)
{
    QTemporaryDir folder;
    // Only names ending in .jpg count, in any letter case: a, b, c.JPG, d.Jpg and e make 5. The
    // .jpeg and .png files and the sub.jpg folder do not count.
    for (const char *name : {"a.jpg", "b.jpg", "c.JPG", "d.Jpg", "e.jpg", "f.jpeg", "g.jpeg", "h.png"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub.jpg")));
    // Blank text, spaces only included, falls back to counting files. Number text is taken as
    // given, and a folder that does not exist counts 0.
    EXPECT_EQ(startingSampleCount(QString(), folder.path()), 5);
    EXPECT_EQ(startingSampleCount(QStringLiteral("  "), folder.path()), 5);
    EXPECT_EQ(startingSampleCount(QStringLiteral("12"), folder.path()), 12);
    EXPECT_EQ(startingSampleCount(QString(), folder.filePath(QStringLiteral("missing"))), 0);
    EXPECT_THROW(startingSampleCount(QStringLiteral("twelve"), folder.path()), Error);
}

TEST(SampleCropTest, ARegionPastThePictureIsBlackOutside)
{
    QImage picture(10, 8, QImage::Format_BGR888);
    picture.fill(QColor(200, 0, 0));
    // The crop is 4-(-2) = 6 wide and 5-(-3) = 8 high. Crop pixel (2,3) maps to picture (0,0), the
    // first red pixel, while (1,5) maps to (-1,2), left of the picture and therefore black.
    const QImage crop = cutRegion(picture, {-2, -3, 4, 5});
    ASSERT_EQ(crop.size(), QSize(6, 8));
    EXPECT_EQ(crop.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(crop.pixelColor(1, 5), QColor(Qt::black));
    EXPECT_EQ(crop.pixelColor(2, 3), QColor(200, 0, 0));
    EXPECT_EQ(crop.pixelColor(5, 7), QColor(200, 0, 0));
    // A region wholly outside the picture, or a null picture, still gives an image of the region's
    // size, all black.
    const QImage outside = cutRegion(picture, {50, 50, 53, 52});
    EXPECT_EQ(outside.size(), QSize(3, 2));
    EXPECT_EQ(outside.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(cutRegion(QImage(), {0, 0, 2, 2}).pixelColor(1, 1), QColor(Qt::black));
}

TEST(SampleCropTest, CropsAreBaselineJpegsThatReplaceTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("s-0.jpg"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older crop, longer than nothing");
    old.close();
    QImage crop(37, 21, QImage::Format_RGB888);
    crop.fill(QColor(10, 200, 30));
    writeSampleJpeg(crop, path);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2))); // baseline frame
    EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC2", 2))); // no progressive frame
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(37, 21));
    // JPEG is lossy, so the green channel is only checked to within 4 of 200.
    EXPECT_NEAR(back.pixelColor(18, 10).green(), 200, 4);
    // The old content was replaced in place, and no other file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("s-0.jpg")});

    // A path into a folder that does not exist raises Error instead of writing.
    EXPECT_THROW(writeSampleJpeg(crop, folder.filePath(QStringLiteral("missing/s-1.jpg"))), Error);
}

} // namespace
} // namespace rastrel
