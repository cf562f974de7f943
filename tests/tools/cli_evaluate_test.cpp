/*
 * Runs the evaluate command of rastrel-cli against a photo folder with hand-written truth boxes
 * and checks the per-image table, the summary counts and the exit codes. SetUp copies the program
 * into one temporary folder with a catalogue holding the trained Faces cascade and an Untrained
 * entry with no cascade file. It fills a second folder with messi5.jpg, a box file and a label
 * file for it, and fruits.jpg with neither. run() puts evaluate in front of the caller's
 * arguments.
 */
#include "support/cataloguefiles.h"
#include "support/clirun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

using EvaluateRun = testdata::CliRun;

// rastrel-cli in a temporary program folder with a trained face cascade, and a photo folder with
// hand-made boxes: his face (found), a blurred face in the crowd (missed), and a photo of fruit.
class CliEvaluateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(RASTREL_CLI), m_exe.filePath(QStringLiteral("rastrel-cli"))));
        writeCatalogue(m_exe.path() + u'/', {{QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade},
                                                {QStringLiteral("Untrained"), QStringLiteral("True"), QString(), QString()}});
        ASSERT_TRUE(QFile::copy(kMessiPhoto, photo(QStringLiteral("messi5.jpg"))));
        // The lines end in CRLF so that the reader has to accept them. The label file has one name
        // for each box line.
        write(photo(QStringLiteral("messi5.bboxes.tsv")), "228\t92\t263\t130\r\n18\t94\t36\t114\r\n");
        write(photo(QStringLiteral("messi5.bboxes.labels.tsv")), "Faces\r\nFaces\r\n");
        // fruits.jpg gets no box file. The summary counts it as the one image left out.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/doc/opencv-doc/examples/data/fruits.jpg"),
            photo(QStringLiteral("fruits.jpg"))));
    }

    QString photo(const QString &name) const { return m_photos.filePath(name); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // An ASSERT inside this static void helper returns only from the helper, so the calling
        // SetUp or test goes on after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    EvaluateRun run(const QStringList &arguments) const
    {
        // The empty braces and 120 are passed on to runCli as its further arguments.
        return testdata::runCli(
            m_exe.filePath(QStringLiteral("rastrel-cli")), QStringList{QStringLiteral("evaluate")} + arguments, {}, 120);
    }

    QTemporaryDir m_exe;
    QTemporaryDir m_photos;
};

TEST_F(CliEvaluateTest, PrintsOneRowPerImageAndTheSummary)
{
    const EvaluateRun result = run({QStringLiteral("--per-image"), QStringLiteral("Faces"), m_photos.path()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = result.out.split(u'\n');
    // There must be at least 20 lines: the table, the summary and the block that holds the row
    // checked further down.
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("path\ttruth\thits\tfalse\tmisses"),
                                   photo(QStringLiteral("messi5.jpg")) + QStringLiteral("\t2\t1\t1\t1"), QString()}));
    // Worked through: 2 truth boxes and 1 hit give 2 - 1 = 1 miss. Precision is 1 / (1 + 1) = 0.5,
    // recall is 1 / 2 = 0.5, and F1 is 2 × 0.5 × 0.5 / (0.5 + 0.5) = 0.5.
    EXPECT_TRUE(result.out.contains(QStringLiteral("Images scored: 1 (1 without a box file left out)\n"
                                                   "Truth boxes: 2\nHits: 1\nFalse hits: 1\nMisses: 1\n"
                                                   "Precision: 0.500\nRecall: 0.500\nF1: 0.500\n")))
        << result.out.toStdString();
    // The row marked (used) repeats the hits, false hits, misses and scores of the summary.
    EXPECT_TRUE(result.out.contains(QStringLiteral("\n3 (used)\t1\t1\t1\t0.500\t0.500\t0.500\n")));

    // At an overlap no detection reaches, the face is missed too.
    const EvaluateRun strict = run({QStringLiteral("--iou=0.95"), QStringLiteral("Faces"), m_photos.path()});
    EXPECT_EQ(strict.exitCode, 0);
    // At 0.95 the detection that hit no longer counts. It becomes a second false hit, and both
    // truth boxes are missed.
    EXPECT_TRUE(strict.out.contains(QStringLiteral("Hits: 0\nFalse hits: 2\nMisses: 2\n"))) << strict.out.toStdString();
}

TEST_F(CliEvaluateTest, ExitCodesTellWrongArgumentsFromUnreadableInputs)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString error;
    };
    write(photo(QStringLiteral("broken.jpg")), "\xFF\xD8\xFF not really");
    // Because broken.jpg has a box file, it is not left out like fruits.jpg. The run must try to
    // read it and fail on it.
    write(photo(QStringLiteral("broken.bboxes.tsv")), "");
    // Arguments that cannot work give 2: an unknown cascade, a bad --iou, or no arguments. Inputs
    // that fail give 1: an untrained cascade, a missing folder, or an unreadable image.
    const Case cases[] = {
        {{QStringLiteral("Nobody"), m_photos.path()}, 2, QStringLiteral("no cascade named 'Nobody'")},
        {{QStringLiteral("--iou"), QStringLiteral("0"), QStringLiteral("Faces")}, 2, QStringLiteral("--iou needs")},
        {{}, 2, QStringLiteral("Usage:")},
        {{QStringLiteral("Untrained"), m_photos.path()}, 1, QStringLiteral("the cascade 'Untrained' is not trained")},
        {{QStringLiteral("Faces"), m_photos.filePath(QStringLiteral("missing"))}, 1, QStringLiteral("no such folder: ")},
        {{QStringLiteral("Faces"), m_photos.path()}, 1, photo(QStringLiteral("broken.jpg"))},
    };
    for (const Case &c : cases) {
        const EvaluateRun result = run(c.arguments);
        // The joined arguments label the case that failed.
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
    }
}

} // namespace
} // namespace rastrel
