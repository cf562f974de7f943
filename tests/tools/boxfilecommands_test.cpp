#include "annotate/goldenfolder.h"
#include "annotate/testcatalogue.h"
#include "support/clirun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace rastrel {
namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

using testdata::CliRun;

// rastrel-cli reads the catalogue beside itself, so each test runs a copy in its own folder.
class BoxFileCommandsTest : public testing::Test
{
protected:
    QTemporaryDir exe;
    QTemporaryDir images;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(RASTREL_CLI), exe.filePath("rastrel-cli")));
        QFile::setPermissions(exe.filePath("rastrel-cli"), QFile::ReadOwner | QFile::ExeOwner);
    }

    CliRun run(const QStringList &arguments) const { return testdata::runCli(exe.filePath("rastrel-cli"), arguments); }
};

TEST_F(BoxFileCommandsTest, ExportWritesTheGoldenListsWithTheCatalogueClasses)
{
    makeCatalogue(exe.path(), {{"car", "clRed"}, {"dog", "clBlue"}, {"cat", "clLime"}});
    const GoldenFolder golden{QStringLiteral(RASTREL_TEST_DATA "/export")};
    golden.copyInputTo(images.path(), {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    const CliRun result = run({"export", images.path()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(golden.differencesIn(images.path()), QStringList());
    const QString folder = images.path() + u'/';
    EXPECT_EQ(result.out,
        folder + "a.bboxes.tsv\n" + folder + "d.bboxes.tsv\n" + folder + "train_img_file.txt\n" + folder + "train_roi_file.txt\n" + folder + "train.nrRois.txt\n" + folder
            + "train.roilabels.txt\n");
}

TEST_F(BoxFileCommandsTest, ClampCountsFirstAndChangesNothingWhenAFileIsBad)
{
    const GoldenFolder golden{QStringLiteral(RASTREL_TEST_DATA "/clamp")};
    golden.copyInputTo(images.path(), {"a.jpg", "b.jpg"});
    CliRun result = run({"clamp", images.path()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(golden.differencesIn(images.path()), QStringList());
    EXPECT_EQ(result.out, "2 box files, 1 boxes collapse to zero width or height\n" + images.filePath("a.bboxes.tsv")
            + u'\n' + images.filePath("b.bboxes.tsv") + u'\n');
    // Clamped files are left alone the second time.
    result = run({"clamp", images.path()});
    EXPECT_EQ(result.out, "2 box files, 0 boxes collapse to zero width or height\n");

    // 0.jpg lists before a.jpg, whose box file is broken now: the error names the file and its
    // line, and nothing is rewritten.
    writeFile(images.filePath("0.bboxes.tsv"), "0\t0\t500\t500\r\n");
    writeFile(images.filePath("0.jpg"), "");
    writeFile(images.filePath("a.bboxes.tsv"), "1\t2\t3\t4\r\n1\t2\t3\tfour\r\n");
    result = run({"clamp", images.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
        "rastrel-cli clamp: " + images.filePath("a.bboxes.tsv") + ", line 2: 'four' is not a valid integer value\n");
    EXPECT_EQ(readFile(images.filePath("0.bboxes.tsv")), "0\t0\t500\t500\r\n");

    EXPECT_EQ(run({"clamp"}).exitCode, 2);
    EXPECT_EQ(run({"clamp", images.filePath("missing")}).exitCode, 1);
}

// A name that is not valid UTF-8 has no text that opens the file again: the image is reported,
// the others are done, and the exit code says not everything was.
TEST_F(BoxFileCommandsTest, ImagesWithNamesThatAreNotUtf8AreReportedAndFailTheRun)
{
    const QByteArray folder = QFile::encodeName(images.path());
    const QByteArray latin1Name = "caf\xE9.jpg";
    writeFile(QFile::decodeName(folder + "/good.jpg"), "");
    writeFile(QFile::decodeName(folder + "/good.bboxes.tsv"), "0\t0\t500\t500\r\n");
    {
        // Written through the raw name: QFile would encode a decoded name differently.
        FILE *raw = std::fopen((folder + "/" + latin1Name).constData(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fclose(raw);
    }
    const QString expected = images.path() + QStringLiteral("/caf\uFFFD.jpg was left out: its name is not valid UTF-8.\n");
    for (const char *command : {"clamp", "export"}) {
        SCOPED_TRACE(command);
        const CliRun result = run({QString::fromLatin1(command), images.path()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, QStringLiteral("rastrel-cli %1: ").arg(QLatin1String(command)) + expected);
        EXPECT_TRUE(result.out.contains(images.filePath("good.bboxes.tsv")) || QByteArray(command) == "export")
            << result.out.toStdString();
    }
    EXPECT_EQ(readFile(images.filePath("good.bboxes.tsv")), "1\t1\t395\t395\r\n");
    EXPECT_TRUE(readFile(images.filePath("train_img_file.txt")).contains("good.jpg"));
}

} // namespace
} // namespace rastrel
