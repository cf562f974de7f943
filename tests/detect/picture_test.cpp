#include "detect/picture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

TEST(PictureTest, DecodesColourAndGreyJpegsUnchanged)
{
    QTemporaryDir folder;
    QImage colour(33, 17, QImage::Format_RGB888);
    colour.fill(QColor(250, 10, 10));
    ASSERT_TRUE(colour.save(folder.filePath(QStringLiteral("c.jpg")), "JPEG", 100));
    QImage grey(9, 5, QImage::Format_Grayscale8);
    grey.fill(QColor(120, 120, 120));
    ASSERT_TRUE(grey.save(folder.filePath(QStringLiteral("g.jpg")), "JPEG", 100));

    const QImage shownColour = loadPicture(folder.filePath(QStringLiteral("c.jpg")));
    ASSERT_EQ(shownColour.size(), QSize(33, 17));
    EXPECT_EQ(shownColour.format(), QImage::Format_BGR888);
    EXPECT_GT(shownColour.pixelColor(16, 8).red(), 230);
    EXPECT_LT(shownColour.pixelColor(16, 8).blue(), 30);

    const QImage shownGrey = loadPicture(folder.filePath(QStringLiteral("g.jpg")));
    ASSERT_EQ(shownGrey.size(), QSize(9, 5));
    EXPECT_EQ(shownGrey.format(), QImage::Format_Grayscale8);
    EXPECT_NEAR(shownGrey.pixelColor(4, 2).red(), 120, 3);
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

    const QImage alpha = loadPicture(folder.filePath(QStringLiteral("a.png")));
    EXPECT_EQ(alpha.format(), QImage::Format_BGR888);
    EXPECT_EQ(alpha.size(), QSize(6, 4));
    const QImage sixteen = loadPicture(folder.filePath(QStringLiteral("d.png")));
    EXPECT_EQ(sixteen.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(sixteen.pixelColor(0, 0).red(), 255);
}

TEST(PictureTest, WhatCannotBeDecodedGivesNoPicture)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath(QStringLiteral("x.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\xFF\xD8\xFF garbage");
    garbage.close();
    EXPECT_TRUE(loadPicture(garbage.fileName()).isNull());
    EXPECT_TRUE(loadPicture(folder.filePath(QStringLiteral("missing.jpg"))).isNull());
    EXPECT_TRUE(loadPicture(folder.path()).isNull());
}

} // namespace
} // namespace rastrel
