/*
 * Tests the cascade walk, which runs the trained classifiers listed in a catalogue against one
 * decoded image. Also tests the classifier cache the walk draws on, the parsing of cascade colour
 * text and the hit testing of the detection list. The fixture fills a temporary folder with
 * writeCatalogue and reloads the cascade list table from its binary file on every walk. It keeps
 * one ClassifierCache across walks so that parse counts can be checked. detectWithCascades reports
 * each log line and each cascade's detections through two callbacks, and the fixture gathers both
 * into a WalkResult in call order.
 */
#include "base/cascadefolder.h"
#include "base/error.h"
#include "catalogue/colortext.h"
#include "detect/cascadewalk.h"
#include "detect/classifiercache.h"
#include "detect/detectionlist.h"
#include "detect/picture.h"
#include "support/cataloguefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// Holds what the two callbacks of detectWithCascades reported, in the order they were called.
struct WalkResult
{
    std::vector<CascadeDetections> found;
    QStringList log;
};

class CascadeWalkTest : public ::testing::Test
{
protected:
    // The trailing slash lets callers append a relative name directly, as the path-escape test
    // does with "outside".
    QString exeFolder() const { return m_exe.path() + u'/'; }

    // Reads the list from disk on each call, so rows that a test appends and saves are seen by the
    // next walk.
    std::unique_ptr<MemTable> loadList() const
    {
        auto list = std::make_unique<MemTable>(cascadeListColumns());
        list->loadFromBinaryFile(CascadeFolder::cascadeListFile(exeFolder()));
        return list;
    }

    // Decodes the photo afresh on every call but shares m_classifiers, so classifiers parsed by an
    // earlier walk carry over. A default CascadeChoice runs only the enabled cascades.
    WalkResult walk(const QString &photo = kMessiPhoto, const CascadeChoice &choice = {})
    {
        WalkResult result;
        const DecodedImage image = DecodedImage::fromFile(photo);
        detectWithCascades(*loadList(), exeFolder(), choice, m_classifiers, image,
            [&](const QString &line) { result.log << line; },
            [&](const CascadeDetections &detections) { result.found.push_back(detections); });
        return result;
    }

    QString classifierOf(const QString &name) const
    {
        return CascadeFolder(exeFolder(), name).classifierFile();
    }

    QTemporaryDir m_exe;
    // Shared by every walk within one test, which is what lets parseCount stay at 1 across two
    // walks.
    ClassifierCache m_classifiers;
};

TEST_F(CascadeWalkTest, RunsEnabledTrainedCascadesInListOrderWithTheirColours)
{
    // Enabled text is matched case-insensitively, yet " True" with a leading space does not enable
    // "Blank". "Untrained" has no classifier source, so it never runs.
    writeCatalogue(exeFolder(),
        {
            {QStringLiteral("Faces"), QStringLiteral("TRUE"), QStringLiteral("clRed"), kFaceCascade},
            {QStringLiteral("Blank"), QStringLiteral(" True"), QStringLiteral("clRed"), kFaceCascade},
            {QStringLiteral("Off"), QStringLiteral("False"), QStringLiteral("clRed"), kFaceCascade},
            {QStringLiteral("Untrained"), QStringLiteral("True"), QStringLiteral("clRed"), QString()},
            {QStringLiteral("Eyes"), QStringLiteral("true"), QStringLiteral("clWebSnow"), kEyeCascade},
        });
    // A list entry without a folder is passed over too.
    const std::unique_ptr<MemTable> list = loadList();
    list->appendRow({Cell(QStringLiteral("Gone"))});
    // Saved back so that the loadList call inside walk reads the extra row.
    list->saveToBinaryFile(CascadeFolder::cascadeListFile(exeFolder()));

    const WalkResult result = walk();
    ASSERT_EQ(result.found.size(), 2u);
    EXPECT_EQ(result.found[0].cascadeName, u"Faces");
    EXPECT_EQ(result.found[0].color, 0x0000FFu);
    EXPECT_EQ(result.found[1].cascadeName, u"Eyes");
    // "clWebSnow" is not a recognised name, so it falls back to 0x008000, the same value that
    // empty colour text gives.
    EXPECT_EQ(result.found[1].color, 0x008000u);
    // One loading line and one total line for each of the two cascades that ran.
    ASSERT_EQ(result.log.size(), 4);
    EXPECT_EQ(result.log[0], QStringLiteral("Loading cascade: ") + classifierOf(QStringLiteral("Faces")));
    EXPECT_EQ(result.log[1], QStringLiteral("total found: %1").arg(result.found[0].boxes.size()));
    EXPECT_EQ(result.log[2], QStringLiteral("Loading cascade: ") + classifierOf(QStringLiteral("Eyes")));

    // Both faces of the photo, in reading order whatever order the detector's threads found them in.
    EXPECT_EQ(result.found[0].boxes, (std::vector<ImageRect>{{246, 64, 327, 145}, {227, 94, 264, 131}}));

    // Named cascades run whether enabled or not, still in list order.
    const WalkResult named = walk(kMessiPhoto, {{QStringLiteral("Off"), QStringLiteral("Faces")}});
    ASSERT_EQ(named.found.size(), 2u);
    EXPECT_EQ(named.found[0].cascadeName, u"Faces");
    EXPECT_EQ(named.found[1].cascadeName, u"Off");
}

TEST_F(CascadeWalkTest, ListedNamesThatCannotNameAFolderAreNeverUsedAsPaths)
{
    // "../outside" would reach a trained cascade beside the cascades folder.
    writeCatalogue(exeFolder(), {{QStringLiteral("../outside"), QStringLiteral("True"), QStringLiteral("clRed"), kFaceCascade}});
    // Confirms that the escaped target really holds a classifier, so an empty result shows the
    // name was refused rather than that nothing was found there.
    ASSERT_TRUE(QFileInfo::exists(CascadeFolder(exeFolder() + QStringLiteral("outside")).classifierFile()));
    // Names the cascade explicitly, because named cascades run whatever their enabled state; even
    // so, nothing is loaded and not one line is logged.
    const WalkResult result = walk(kMessiPhoto, {{QStringLiteral("../outside")}});
    EXPECT_TRUE(result.found.empty());
    EXPECT_TRUE(result.log.isEmpty());
}

TEST_F(CascadeWalkTest, EveryCascadeLooksAtTheUndrawnImage)
{
    // The second cascade is the same detector; with the first one's boxes drawn into its input it
    // would see another picture.
    writeCatalogue(exeFolder(), {{QStringLiteral("A"), QStringLiteral("True"), QStringLiteral("clBlack"), kFaceCascade},
                                    {QStringLiteral("B"), QStringLiteral("True"), QStringLiteral("clWhite"), kFaceCascade}});
    DecodedImage image = DecodedImage::fromFile(kMessiPhoto);
    std::vector<CascadeDetections> found;
    detectWithCascades(*loadList(), exeFolder(), {}, m_classifiers, image, [](const QString &) {},
        [&](const CascadeDetections &detections) {
            found.push_back(detections);
            // Drawing into image between callbacks is exactly what must not reach the second
            // cascade's input.
            image.drawBoxes(detections.boxes, detections.color);
        });
    ASSERT_EQ(found.size(), 2u);
    ASSERT_FALSE(found[0].boxes.empty());
    // Equal boxes show that B searched the undrawn pixels, since A's black outlines were already
    // drawn when B ran.
    EXPECT_EQ(found[0].boxes, found[1].boxes);
    // Both cascades' boxes end up drawn, the later one over the earlier.
    const ImageRect box = found[1].boxes[0];
    // Sampled at the middle of the box's left edge, where B's white outline lies over A's black
    // one.
    EXPECT_EQ(image.drawnPicture().pixelColor(box.left, (box.top + box.bottom) / 2), QColor(Qt::white));
    EXPECT_NE(image.untouchedPicture().pixelColor(box.left, (box.top + box.bottom) / 2), QColor(Qt::white));
}

TEST_F(CascadeWalkTest, ACascadeFileIsParsedAgainOnlyWhenItChanged)
{
    writeCatalogue(exeFolder(), {{QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade}});
    const WalkResult first = walk();
    const WalkResult second = walk();
    // Two walks with one parse: an unchanged file reuses the classifier that is already parsed.
    EXPECT_EQ(m_classifiers.parseCount(), 1);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.found[0].boxes, second.found[0].boxes);

    // Same size, another modification time: parsed again.
    QFile file(classifierOf(QStringLiteral("Faces")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is moved backwards, yet it still counts as a change, so the cache looks for any
    // difference and not only for a newer time.
    ASSERT_TRUE(file.setFileTime(QFileInfo(file).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    walk();
    EXPECT_EQ(m_classifiers.parseCount(), 2);
}

TEST(ClassifierCacheTest, DetectionsOnSeveralThreadsAtOnceShareTheCacheSafely)
{
    ClassifierCache classifiers;
    const DecodedImage image = DecodedImage::fromFile(kMessiPhoto);
    // Detecting on the calling thread first gives the reference result and the first parse.
    const std::vector<ImageRect> alone = classifiers.detect(kFaceCascade, image);
    ASSERT_FALSE(alone.empty());
    std::vector<std::vector<ImageRect>> found(4);
    std::vector<std::thread> workers;
    for (auto &result : found)
        workers.emplace_back([&] { result = classifiers.detect(kFaceCascade, image); });
    for (std::thread &worker : workers)
        worker.join();
    for (const auto &result : found)
        EXPECT_EQ(result, alone);
    // A classifier serves one detection at a time; those that found every one busy parsed another.
    EXPECT_GE(classifiers.parseCount(), 1);
    // At most one parse for the first call plus one for each of the four concurrent calls.
    EXPECT_LE(classifiers.parseCount(), 5);
    const int parsed = classifiers.parseCount();
    // A later single call finds an idle classifier and parses nothing.
    classifiers.detect(kFaceCascade, image);
    EXPECT_EQ(classifiers.parseCount(), parsed);
}

TEST_F(CascadeWalkTest, AnImageSmallerThanTheWindowHasNoDetections)
{
    writeCatalogue(exeFolder(), {{QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade}});
    QTemporaryDir photos;
    const QString tiny = photos.filePath(QStringLiteral("tiny.jpg"));
    // A one-pixel image: the cascade still reports one entry, with no boxes and a total of 0.
    QImage pixel(1, 1, QImage::Format_Grayscale8);
    pixel.fill(Qt::gray);
    ASSERT_TRUE(pixel.save(tiny));
    const WalkResult result = walk(tiny);
    ASSERT_EQ(result.found.size(), 1u);
    EXPECT_TRUE(result.found[0].boxes.empty());
    EXPECT_EQ(result.log.last(), u"total found: 0");
}

TEST_F(CascadeWalkTest, ACascadeFileThatCannotBeUsedEndsTheWalkWithItsError)
{
    QFile face(kFaceCascade);
    ASSERT_TRUE(face.open(QIODevice::ReadOnly));
    // The first 5000 bytes of the face cascade, cut off partway through the file.
    const QByteArray truncated = face.read(5000);
    // Four damaged contents: the truncated cascade, well-formed XML that holds no cascade, a few
    // non-XML bytes and an empty file.
    const QList<QByteArray> damaged = {
        truncated,
        QByteArray("<?xml version=\"1.0\"?>\n<opencv_storage>\n<size>3</size>\n</opencv_storage>\n"),
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12),
        QByteArray(),
    };
    for (const QByteArray &content : damaged) {
        // The catalogue is rewritten on each pass, with Broken listed first so that its failure
        // comes before Faces can run.
        writeCatalogue(exeFolder(), {{QStringLiteral("Broken"), QStringLiteral("True"), QString(), kFaceCascade},
                                        {QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade}});
        // The classifier file that writeCatalogue just put in place is overwritten with the
        // damaged content.
        QFile broken(classifierOf(QStringLiteral("Broken")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(content);
        broken.close();
        std::vector<CascadeDetections> found;
        QStringList log;
        const DecodedImage image = DecodedImage::fromFile(kMessiPhoto);
        EXPECT_THROW(detectWithCascades(*loadList(), exeFolder(), {}, m_classifiers, image,
                         [&](const QString &line) { log << line; },
                         [&](const CascadeDetections &detections) { found.push_back(detections); }),
            Error)
            << content.left(40).toStdString();
        // The throw ends the walk, so Faces never runs and no detections are reported.
        EXPECT_TRUE(found.empty());
        // Only Broken's loading line is logged; its total line is never reached.
        EXPECT_EQ(log, QStringList{QStringLiteral("Loading cascade: ") + classifierOf(QStringLiteral("Broken"))});
    }
}

TEST(CascadeColourTest, PropertyTextGivesTheBoxColour)
{
    // Text is trimmed and matched case-insensitively, and names that are unknown or empty fall
    // back to 0x008000. Decimal text is read as a number: 16711680 is 0xFF0000. "clBtnFace" gives
    // a value with the high byte set, and resolveColor replaces that value with the palette's
    // colour.
    const struct
    {
        const char *text;
        quint32 color;
    } cases[] = {
        {"", 0x008000},
        {"clRed", 0x0000FF},
        {"CLRED", 0x0000FF},
        {"  clRed ", 0x0000FF},
        {"clWebSnow", 0x008000},
        {"no colour", 0x008000},
        {"clBtnFace", 0xFF00000F},
        {"16711680", 0xFF0000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cascadeBoxColor(QString::fromLatin1(c.text)), c.color) << c.text;
    // A system colour is drawn in the palette's colour of its role.
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    // QColor(1, 2, 3) comes back as 0x030201, with red in the lowest byte, the same order in which
    // 0x0000FF stands for red.
    EXPECT_EQ(resolveColor(cascadeBoxColor(QStringLiteral("clBtnFace")), palette), 0x030201u);
}

TEST(DetectionListTest, HitTestIsStrictAndTheEarliestDetectionWins)
{
    DetectionList list;
    // Rectangles are left, top, right, bottom. The second one overlaps the first inside x 30 to 40
    // and y 50 to 60.
    list.add({10, 20, 40, 60}, 0);
    list.add({30, 50, 80, 90}, 0);
    // indexAt excludes every edge, so a point counts only when it lies strictly inside a box.
    EXPECT_EQ(list.indexAt(10, 30), -1); // on the left edge
    EXPECT_EQ(list.indexAt(11, 30), 0);
    EXPECT_EQ(list.indexAt(20, 20), -1); // on the top edge
    EXPECT_EQ(list.indexAt(20, 21), 0);
    EXPECT_EQ(list.indexAt(40, 30), -1); // on the right edge
    EXPECT_EQ(list.indexAt(35, 55), 0);  // in both: the earlier one
    EXPECT_EQ(list.indexAt(45, 55), 1);
    EXPECT_EQ(list.indexAt(0, 0), -1);

    list.setCurrent(1);
    list.markSaved(1);
    // An index past the end is ignored rather than raising an error.
    list.markSaved(7); // gone already: nothing happens
    EXPECT_TRUE(list.at(1).isSaved);
    EXPECT_FALSE(list.at(0).isSaved);
    list.clear();
    EXPECT_EQ(list.size(), 0);
    // clear also resets the current index to -1, not only the entries.
    EXPECT_EQ(list.current(), -1);
}

TEST(DetectionListTest, DetectTypesHaveTheirHighlightColours)
{
    // The colours for detect types 1 to 6, in order.
    const quint32 expected[] = {0x0000FF, 0x008000, 0xFF0000, 0xF0FBFF, 0x00FFFF, 0xFF00FF};
    for (int type = 1; type <= 6; ++type)
        EXPECT_EQ(detectTypeColor(type), expected[type - 1]);
    DetectionList list;
    list.add({1, 2, 3, 4}, 0);
    // A detection added with type 0 gets 0xFFFF00, which is none of the six typed colours.
    EXPECT_EQ(list.at(0).color, 0xFFFF00u);
    EXPECT_EQ(list.at(0).detectType, 0);
}

} // namespace
} // namespace rastrel
