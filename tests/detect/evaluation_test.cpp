#include "base/error.h"
#include "detect/cascadedetector.h"
#include "detect/evaluation.h"
#include "detect/picture.h"
#include "detect/picturemat.h"
#include "support/cataloguefiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

const QString kPhotos = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Box lines as the window writes them: x values keep the picture's 3-pixel left margin.
void writeBoxes(const QString &imagePath, const QByteArray &boxes, const QByteArray &labels)
{
    writeFile(QString(imagePath).replace(QStringLiteral(".jpg"), QStringLiteral(".bboxes.tsv")), boxes);
    writeFile(QString(imagePath).replace(QStringLiteral(".jpg"), QStringLiteral(".bboxes.labels.tsv")), labels);
}

CascadeEvaluation evaluateFolder(const QString &folder, const EvaluationSettings &settings = {})
{
    const EvaluationInputs inputs = evaluationInputs(folder);
    auto evaluator = std::make_shared<const CascadeEvaluator>(kFaceCascade, QStringLiteral("Faces"), settings);
    const QList<ImageEvaluation> results = startEvaluation(evaluator, inputs.images).results();
    return summarizeEvaluation({results.begin(), results.end()}, inputs.imagesWithoutBoxFile);
}

TEST(Evaluation, CountsEachTruthBoxFoundAtMostOnce)
{
    const ImageRect box = ImageRect::fromSize(0, 0, 10, 10);
    const ImageRect neighbour = ImageRect::fromSize(10, 0, 10, 10);
    const ImageRect overBoth = ImageRect::fromSize(0, 0, 20, 10);
    struct Case
    {
        std::vector<ImageRect> detections;
        std::vector<ImageRect> truths;
        DetectionCounts expected;
    };
    const Case cases[] = {
        {{}, {}, {0, 0, 0}},
        {{box, box}, {box}, {1, 1, 0}},            // a second detection of a found box is false
        {{overBoth}, {box, neighbour}, {1, 0, 1}}, // one detection over two boxes finds one
        {{ImageRect::fromSize(50, 50, 10, 10)}, {box}, {0, 1, 1}},
    };
    for (const Case &c : cases) {
        const DetectionCounts counts = countMatches(c.detections, c.truths, 0.5);
        EXPECT_EQ(counts, c.expected);
    }
    const DetectionCounts none;
    EXPECT_DOUBLE_EQ(none.precision(), 1.0);
    EXPECT_DOUBLE_EQ(none.recall(), 1.0);
    const DetectionCounts some{3, 1, 2};
    EXPECT_DOUBLE_EQ(some.precision(), 0.75);
    EXPECT_DOUBLE_EQ(some.recall(), 0.6);
    EXPECT_DOUBLE_EQ(some.f1(), 2 * 0.75 * 0.6 / 1.35);
    EXPECT_DOUBLE_EQ((DetectionCounts{0, 4, 2}.f1()), 0.0);
}

TEST(Evaluation, TruthIsTheBoxesLabelledWithTheCascadesNameInPicturePixels)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("a.jpg"));
    writeBoxes(image, "13\t20\t33\t40\r\n5 6 7 8\r\n103\t0\t113\t10\r\n1\t2\t3\r\n53\t50\t63\t60\r\n",
        "Faces\r\nBall\r\nfaces\r\nFaces\r\n");
    // The short line yields no box, so the fourth label belongs to the fifth line.
    EXPECT_EQ(truthBoxesOf(image, QStringLiteral("Faces")),
        (std::vector<ImageRect>{{10, 20, 30, 40}, {50, 50, 60, 60}}));

    writeBoxes(image, "1\t2\t3\t4\r\n1\t2\tx\t4\r\n", "Faces\r\nFaces\r\n");
    try {
        truthBoxesOf(image, QStringLiteral("Faces"));
        FAIL() << "a bad box line was read";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith(folder.filePath(QStringLiteral("a.bboxes.tsv")))) << error.message().toStdString();
    }
}

// Searching once without grouping and grouping per setting must give what the detector gives
// when asked for each setting, or the sweep would show figures the window never draws.
TEST(Evaluation, GroupingOneSearchGivesTheDetectorsResultForEverySetting)
{
    cv::CascadeClassifier classifier;
    ASSERT_TRUE(loadCascadeClassifier(classifier, kFaceCascade).isEmpty());
    const CascadeEvaluator evaluator(kFaceCascade, QStringLiteral("Faces"), {});
    for (const char *photo : {"messi5.jpg", "baboon.jpg"}) {
        const QString path = kPhotos + QString::fromLatin1(photo);
        const DecodedImage image = DecodedImage::fromFile(path);
        ASSERT_FALSE(image.isNull());
        const std::vector<std::vector<ImageRect>> bySetting = evaluator.detectionsBySetting(path);
        ASSERT_EQ(bySetting.size(), 11u);
        for (int setting = 0; setting <= 10; ++setting) {
            EXPECT_EQ(bySetting[size_t(setting)], detectObjects(classifier, image.pixels()->detectable, setting, path))
                << photo << " at " << setting << " neighbours";
        }
        EXPECT_GT(bySetting[0].size(), bySetting[3].size()) << photo;
    }
}

TEST(Evaluation, ScoresTheStockFaceCascadeAgainstHandMadeBoxes)
{
    QTemporaryDir folder;
    const QString messi = folder.filePath(QStringLiteral("messi5.jpg"));
    ASSERT_TRUE(QFile::copy(kMessiPhoto, messi));
    // His face, a blurred face in the crowd, and the ball, which is no face.
    writeBoxes(messi, "228\t92\t263\t130\r\n18\t94\t36\t114\r\n341\t290\t391\t336\r\n", "Faces\r\nFaces\r\nBall\r\n");
    const QString fruits = folder.filePath(QStringLiteral("fruits.jpg"));
    ASSERT_TRUE(QFile::copy(kPhotos + QStringLiteral("fruits.jpg"), fruits));
    writeBoxes(fruits, "", "");
    ASSERT_TRUE(QFile::copy(kPhotos + QStringLiteral("baboon.jpg"), folder.filePath(QStringLiteral("baboon.jpg"))));

    const CascadeEvaluation score = evaluateFolder(folder.path());
    EXPECT_TRUE(score.problems.isEmpty()) << score.problems.join(u'\n').toStdString();
    EXPECT_EQ(score.imagesWithoutBoxFile, 1);
    ASSERT_EQ(score.images.size(), 2u);
    EXPECT_EQ(score.images[0].imagePath, fruits);
    EXPECT_EQ(score.images[0].counts, (DetectionCounts{0, 0, 0}));
    EXPECT_EQ(score.images[1].imagePath, messi);
    // The face is found; the second detection covers his shoulder; the crowd's face is missed.
    EXPECT_EQ(score.images[1].counts, (DetectionCounts{1, 1, 1}));
    EXPECT_EQ(score.total, (DetectionCounts{1, 1, 1}));
    ASSERT_EQ(score.sweep.size(), 11u);
    EXPECT_EQ(score.sweep[3], score.total);
    // Fewer neighbours find more and wrong; more neighbours find less.
    EXPECT_GE(score.sweep[0].falseHits, score.sweep[3].falseHits);
    for (size_t setting = 1; setting < score.sweep.size(); ++setting)
        EXPECT_EQ(score.sweep[setting].truth(), 2);

    // A looser overlap counts the shoulder box as finding nothing still: the face took the hit.
    EvaluationSettings loose;
    loose.minimumOverlap = 0.1;
    EXPECT_EQ(evaluateFolder(folder.path(), loose).total, (DetectionCounts{1, 1, 1}));
}

// Many more images than threads, each scored differently: every result lands at its image's place
// and equals scoring that image alone.
TEST(Evaluation, ScoresEachImageOfALargeFolderAtItsPlace)
{
    QTemporaryDir folder;
    const cv::Mat photo = cv::imread(kMessiPhoto.toStdString(), cv::IMREAD_COLOR);
    ASSERT_FALSE(photo.empty());
    constexpr int kImageCount = 24;
    for (int i = 0; i < kImageCount; ++i) {
        const QString image = folder.filePath(QStringLiteral("cut%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (i % 7 == 3) {
            writeFile(image, "\xFF\xD8\xFF not really");
            writeBoxes(image, "1\t2\t3\t4\r\n", "Faces\r\n");
        } else {
            // Cuts around his face; every third box is put beside it, so it is missed.
            const cv::Rect cut(150 + 4 * i, 40 + 3 * i, 200, 150);
            ASSERT_TRUE(cv::imwrite(image.toStdString(), photo(cut)));
            const int left = 228 - cut.x + (i % 3 == 0 ? 60 : 0);
            const int top = 92 - cut.y;
            writeBoxes(image, QStringLiteral("%1\t%2\t%3\t%4\r\n").arg(left + 3).arg(top).arg(left + 38).arg(top + 38).toLatin1(),
                "Faces\r\n");
        }
    }
    const EvaluationInputs inputs = evaluationInputs(folder.path());
    ASSERT_EQ(inputs.images.size(), kImageCount);
    auto evaluator = std::make_shared<const CascadeEvaluator>(kFaceCascade, QStringLiteral("Faces"), EvaluationSettings{});
    QFuture<ImageEvaluation> running = startEvaluation(evaluator, inputs.images);
    const QList<ImageEvaluation> results = running.results();
    EXPECT_EQ(running.progressMaximum(), kImageCount);
    EXPECT_EQ(running.progressValue(), kImageCount);
    ASSERT_EQ(results.size(), kImageCount);
    DetectionCounts total;
    for (int i = 0; i < kImageCount; ++i) {
        const ImageEvaluation alone = evaluator->evaluate(inputs.images[i]);
        EXPECT_EQ(results[i].imagePath, inputs.images[i]);
        EXPECT_EQ(results[i].problem, alone.problem);
        EXPECT_EQ(results[i].counts, alone.counts) << i;
        EXPECT_EQ(results[i].sweep, alone.sweep) << i;
        total += alone.counts;
    }
    EXPECT_EQ(summarizeEvaluation({results.begin(), results.end()}, 0).problems.size(), 3);
    // Both kinds of image are there: found faces and missed ones.
    EXPECT_GT(total.hits, 0);
    EXPECT_GT(total.misses, 0);
}

TEST(Evaluation, NamesInputsItCannotReadAndScoresTheRest)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    writeFile(broken, "\xFF\xD8\xFF not really");
    writeBoxes(broken, "1\t2\t3\t4\r\n", "Faces\r\n");
    const QString badBoxes = folder.filePath(QStringLiteral("messi5.jpg"));
    ASSERT_TRUE(QFile::copy(kMessiPhoto, badBoxes));
    writeBoxes(badBoxes, "1\t2\t3\t4\r\n1\t\t3\t4\r\n", "Faces\r\nFaces\r\n");

    const CascadeEvaluation score = evaluateFolder(folder.path());
    ASSERT_EQ(score.problems.size(), 2);
    EXPECT_TRUE(score.problems[0].contains(broken)) << score.problems[0].toStdString();
    EXPECT_TRUE(score.problems[1].contains(folder.filePath(QStringLiteral("messi5.bboxes.tsv"))));
    EXPECT_EQ(score.total, DetectionCounts{});

    EXPECT_THROW(CascadeEvaluator(broken, QStringLiteral("Faces"), {}), Error);
}

} // namespace
} // namespace rastrel
