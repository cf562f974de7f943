/*
 * Tests DecodedImage, which decodes a file into a 24-bit BGR picture. It keeps an untouched copy
 * and a second copy on which boxes are drawn. An image whose header claims more pixels than
 * maxImagePixels allows is refused before any decoding, with a refusal text that names the file
 * and its size. Pictures handed out earlier are not changed by boxes drawn later. The tests also
 * cover undecodable and truncated files, format detection by content, and the pixel limit read
 * from the environment.
 */
#include "detect/picture.h"
#include "support/cataloguefiles.h"
#include "support/hostileimages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace rastrel {
namespace {

// The copy without boxes, taken from a fresh decode.
QImage shownPicture(const QString &path)
{
    return DecodedImage::fromFile(path).untouchedPicture();
}

TEST(PictureTest, ColourAndGreyJpegsBecomeTwentyFourBitPictures)
{
    QTemporaryDir folder;
    QImage colour(33, 17, QImage::Format_RGB888);
    colour.fill(QColor(250, 10, 10));
    // Quality 100 keeps the colour close; the thresholds below still leave room for JPEG error.
    ASSERT_TRUE(colour.save(folder.filePath(QStringLiteral("c.jpg")), "JPEG", 100));
    QImage grey(9, 5, QImage::Format_Grayscale8);
    grey.fill(QColor(120, 120, 120));
    ASSERT_TRUE(grey.save(folder.filePath(QStringLiteral("g.jpg")), "JPEG", 100));

    const QImage shownColour = shownPicture(folder.filePath(QStringLiteral("c.jpg")));
    ASSERT_EQ(shownColour.size(), QSize(33, 17));
    EXPECT_EQ(shownColour.format(), QImage::Format_BGR888);
    EXPECT_GT(shownColour.pixelColor(16, 8).red(), 230);
    EXPECT_LT(shownColour.pixelColor(16, 8).blue(), 30);

    DecodedImage greyImage = DecodedImage::fromFile(folder.filePath(QStringLiteral("g.jpg")));
    const QImage shownGrey = greyImage.untouchedPicture();
    ASSERT_EQ(shownGrey.size(), QSize(9, 5));
    // A grey JPEG is widened to three channels, which is why red equals blue below.
    EXPECT_EQ(shownGrey.format(), QImage::Format_BGR888);
    EXPECT_NEAR(shownGrey.pixelColor(4, 2).red(), 120, 3);
    EXPECT_EQ(shownGrey.pixelColor(4, 2).red(), shownGrey.pixelColor(4, 2).blue());

    // Boxes on a grey image take the grey level of the colour's blue part.
    greyImage.drawBoxes({{1, 1, 7, 4}}, 0x2040C0);
    // The outline at x 1 takes 0x20, the highest of the three bytes of 0x2040C0, on every channel.
    EXPECT_EQ(greyImage.drawnPicture().pixelColor(1, 2), QColor(0x20, 0x20, 0x20));
    EXPECT_NEAR(greyImage.untouchedPicture().pixelColor(1, 2).red(), 120, 3);
}

TEST(PictureTest, BoxesAreDrawnWithThicknessThree)
{
    QTemporaryDir folder;
    QImage white(60, 60, QImage::Format_RGB888);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(folder.filePath(QStringLiteral("w.png"))));
    DecodedImage image = DecodedImage::fromFile(folder.filePath(QStringLiteral("w.png")));
    const QImage before = image.drawnPicture();
    image.drawBoxes({{10, 20, 40, 50}}, 0x0000FF);
    const QImage drawn = image.drawnPicture();
    // The library's thickness 3 covers two pixels on each side of the outline.
    for (int x : {8, 9, 10, 11, 12})
        EXPECT_EQ(drawn.pixelColor(x, 35), QColor(Qt::red)) << x;
    EXPECT_EQ(drawn.pixelColor(7, 35), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(13, 35), QColor(Qt::white));
    // The inside of the box is left as it was.
    EXPECT_EQ(drawn.pixelColor(25, 25), QColor(Qt::white));
    // The far corner point itself is part of the outline.
    EXPECT_EQ(drawn.pixelColor(40, 50), QColor(Qt::red));
    // A picture handed out earlier keeps what it showed.
    EXPECT_EQ(before.pixelColor(10, 35), QColor(Qt::white));
}

TEST(PictureTest, OtherLayoutsAreBroughtToEightBitColour)
{
    QTemporaryDir folder;
    QImage withAlpha(6, 4, QImage::Format_ARGB32);
    withAlpha.fill(QColor(0, 0, 255, 128));
    ASSERT_TRUE(withAlpha.save(folder.filePath(QStringLiteral("a.png"))));
    QImage deep(6, 4, QImage::Format_Grayscale16);
    deep.fill(QColor(255, 255, 255));
    ASSERT_TRUE(deep.save(folder.filePath(QStringLiteral("d.png"))));
    QImage tiny(1, 1, QImage::Format_RGB888);
    tiny.fill(Qt::green);
    ASSERT_TRUE(tiny.save(folder.filePath(QStringLiteral("t.jpg"))));

    const QImage alpha = shownPicture(folder.filePath(QStringLiteral("a.png")));
    EXPECT_EQ(alpha.format(), QImage::Format_BGR888);
    EXPECT_EQ(alpha.size(), QSize(6, 4));
    // Blue stays strong after the alpha channel is dropped.
    EXPECT_GT(alpha.pixelColor(0, 0).blue(), 200);
    const QImage sixteen = shownPicture(folder.filePath(QStringLiteral("d.png")));
    EXPECT_EQ(sixteen.format(), QImage::Format_BGR888);
    // Full 16-bit white comes down to 8-bit white exactly.
    EXPECT_EQ(sixteen.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(shownPicture(folder.filePath(QStringLiteral("t.jpg"))).size(), QSize(1, 1));
}

TEST(PictureTest, WhatCannotBeDecodedGivesNoPicture)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath(QStringLiteral("x.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\xFF\xD8\xFF garbage");
    garbage.close();
    QFile photoFile(kMessiPhoto);
    ASSERT_TRUE(photoFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = photoFile.readAll();
    QFile truncated(folder.filePath(QStringLiteral("cut.jpg")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(jpeg.left(jpeg.size() / 2));
    truncated.close();
    QFile headerOnly(folder.filePath(QStringLiteral("head.jpg")));
    ASSERT_TRUE(headerOnly.open(QIODevice::WriteOnly));
    headerOnly.write(jpeg.left(300));
    headerOnly.close();

    // A JPEG start marker followed by junk, a missing file and a directory all decode to nothing.
    EXPECT_TRUE(DecodedImage::fromFile(garbage.fileName()).isNull());
    EXPECT_TRUE(DecodedImage::fromFile(folder.filePath(QStringLiteral("missing.jpg"))).isNull());
    EXPECT_TRUE(DecodedImage::fromFile(folder.path()).isNull());
    // A truncated JPEG shows what could be decoded, at its full size.
    // A JPEG cut in its pixel data shows what could be decoded, at its full size; one cut in
    // its header shows nothing.
    const DecodedImage cut = DecodedImage::fromFile(truncated.fileName());
    // The size of the whole sample photo, even though only half of its bytes are present.
    EXPECT_EQ(cut.size(), QSize(548, 342));
    // A partial decode is not a refusal, so no refusal text is set.
    EXPECT_TRUE(cut.refusal().isEmpty());
    EXPECT_TRUE(DecodedImage::fromFile(headerOnly.fileName()).isNull());
    // A PNG under a .jpg name is decoded by its content.
    QImage photo(200, 100, QImage::Format_RGB888);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(folder.filePath(QStringLiteral("png.jpg")), "PNG"));
    // The size is read from the PNG content, whatever the file is named.
    EXPECT_EQ(DecodedImage::fromFile(folder.filePath(QStringLiteral("png.jpg"))).size(), QSize(200, 100));
}

// ru_maxrss is the peak resident size in kilobytes on Linux. Because it never falls, a difference
// between two readings shows the growth in between.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(PictureTest, AnImageAboveThePixelLimitIsRefusedBeforeDecoding)
{
    QTemporaryDir folder;
    const struct
    {
        int width;
        int height;
    } bombs[] = {{30000, 30000}, {20000, 20000}};
    const long before = peakResidentKilobytes();
    for (const auto &bomb : bombs) {
        const QString path = folder.filePath(QStringLiteral("bomb%1.jpg").arg(bomb.width));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray jpeg = jpegClaiming(bomb.width, bomb.height);
        ASSERT_FALSE(jpeg.isEmpty());
        file.write(jpeg);
        file.close();
        // The header really claims the full size, so the refusal is based on a size the file
        // states.
        EXPECT_EQ(imageHeaderSize(path), QSize(bomb.width, bomb.height));
        const DecodedImage image = DecodedImage::fromFile(path);
        EXPECT_TRUE(image.isNull());
        EXPECT_TRUE(image.refusal().contains(path));
        EXPECT_TRUE(image.refusal().contains(QStringLiteral("%1 x %2 pixels").arg(bomb.width).arg(bomb.height)))
            << image.refusal().toStdString();
    }
    // A full 24-bit buffer of 20000 x 20000 would take about 1.2 GB, so growth under 300 MB shows
    // that no full decode took place.
    EXPECT_LT(peakResidentKilobytes() - before, 300 * 1024);
}

TEST(PictureTest, ThePixelLimitCanBeSetInTheEnvironment)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.jpg"));
    QImage photo(20, 10, QImage::Format_RGB888);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(path));
    // The default when the variable is not set.
    EXPECT_EQ(maxImagePixels(), 100'000'000);
    qputenv("RASTREL_MAX_IMAGE_PIXELS", "199");
    EXPECT_EQ(maxImagePixels(), 199);
    // The picture has 20 x 10 = 200 pixels. A limit of 199 refuses it and a limit of 200 accepts
    // it, so the limit is inclusive.
    EXPECT_TRUE(DecodedImage::fromFile(path).isNull());
    qputenv("RASTREL_MAX_IMAGE_PIXELS", "200");
    EXPECT_FALSE(DecodedImage::fromFile(path).isNull());
    qputenv("RASTREL_MAX_IMAGE_PIXELS", "lots");
    // Text that is not a number falls back to the default.
    EXPECT_EQ(maxImagePixels(), 100'000'000);
    // Removed so that later tests in the same process see the default.
    qunsetenv("RASTREL_MAX_IMAGE_PIXELS");
}

} // namespace
} // namespace rastrel
