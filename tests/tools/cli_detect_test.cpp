/*
 * Runs the detect command of a copied rastrel-cli as a separate process and checks its exit code,
 * standard output and error text. SetUp gives each test a fresh temporary program folder holding
 * the program and a catalogue with two cascades: Faces marked True and Eyes marked False. run()
 * puts detect in front of every argument list. The tests cover a folder with one good, one
 * oversized and one undecodable image, arguments that cannot work, a damaged cascade file, and a
 * file name that is not valid UTF-8.
 */
#include "base/cascadefolder.h"
#include "support/cataloguefiles.h"
#include "support/clirun.h"
#include "support/hostileimages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace rastrel {
namespace {

using testdata::CliRun;

// rastrel-cli copied into a temporary program folder, so it reads the catalogue written there.
class CliDetectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test before its body, so no test runs without the
        // program or its catalogue.
        ASSERT_TRUE(QFile::copy(QStringLiteral(RASTREL_CLI), program()));
        writeCatalogue(exeFolder(), {{QStringLiteral("Faces"), QStringLiteral("True"), QString(), kFaceCascade},
                                        {QStringLiteral("Eyes"), QStringLiteral("False"), QString(), kEyeCascade}});
    }

    // The trailing slash lets program() append a file name directly.
    QString exeFolder() const { return m_exe.path() + u'/'; }
    QString program() const { return exeFolder() + QStringLiteral("rastrel-cli"); }

    CliRun run(const QStringList &arguments) const
    {
        return testdata::runCli(program(), QStringList{QStringLiteral("detect")} + arguments);
    }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so each
    // test starts from a fresh copy and catalogue.
    QTemporaryDir m_exe;
};

TEST_F(CliDetectTest, PrintsEachDetectionOfAFolderAndReportsWhatItCannotRead)
{
    QTemporaryDir photos;
    // The folder name has a non-ASCII letter, so the printed paths show whether names pass through
    // intact.
    const QString folder = photos.filePath(QStringLiteral("Fotos \u00e4"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(kMessiPhoto, folder + QStringLiteral("/messi5.jpg")));
    QFile bomb(folder + QStringLiteral("/bomb.jpg"));
    ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
    // The error expected below reports these two numbers as the image size.
    bomb.write(jpegClaiming(30000, 30000));
    bomb.close();
    QFile broken(folder + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The content does not decode as an image. The run must name this file in its error text and
    // still print the other photo's faces.
    broken.write("\xFF\xD8\xFF not really");
    broken.close();

    const CliRun result = run({folder});
    // Exit code 1, although messi5.jpg was processed: the two unreadable images fail the run.
    EXPECT_EQ(result.exitCode, 1);
    // Each line holds a path, a cascade name and four numbers, separated by tabs. SkipEmptyParts
    // drops the empty piece after the final newline.
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // The faces of the photo in reading order, in UTF-8 after the folder's own name.
    EXPECT_EQ(lines, (QStringList{folder + QStringLiteral("/messi5.jpg\tFaces\t246\t64\t81\t81"),
                         folder + QStringLiteral("/messi5.jpg\tFaces\t227\t94\t37\t37")}));
    // The error text is printed only when the check fails, so the actual message can be seen.
    EXPECT_TRUE(result.err.contains(folder + QStringLiteral("/bomb.jpg is 30000 x 30000 pixels")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(folder + QStringLiteral("/broken.jpg")));

    // A named cascade runs although it is not enabled; the others do not.
    const CliRun eyes = run({QStringLiteral("--cascade"), QStringLiteral("Eyes"), kMessiPhoto});
    EXPECT_EQ(eyes.exitCode, 0);
    // This is an ASSERT because with no output the loop below would check nothing and pass.
    ASSERT_FALSE(eyes.out.isEmpty());
    for (const QString &line : eyes.out.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_EQ(line.section(u'\t', 1, 1), u"Eyes");
}

TEST_F(CliDetectTest, ArgumentsThatCannotWorkStopBeforeAnyDetection)
{
    const CliRun unknown = run({QStringLiteral("--cascade"), QStringLiteral("Cars"), kMessiPhoto});
    // An unknown cascade name is an argument error: exit 2, nothing on stdout, and the name quoted
    // in the message.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("'Cars'")));
    // An empty argument list and an unknown option also give 2.
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("--frobnicate"), kMessiPhoto}).exitCode, 2);

    const CliRun missing = run({QStringLiteral("missing.jpg")});
    // A missing input is not an argument error, so it gives 1, the code used for inputs that
    // cannot be read.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("missing.jpg")));

    const CliRun help = run({QStringLiteral("--help")});
    // --help and --version succeed with 0 and write to stdout, not stderr.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: rastrel-cli detect")));
    const CliRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("rastrel-cli ")));
}

TEST_F(CliDetectTest, ADamagedCascadeIsReportedAndTheRunGoesOn)
{
    // Overwrites the Faces classifier with XML left unclosed, so the file exists but cannot be
    // parsed.
    QFile damaged(CascadeFolder(exeFolder(), QStringLiteral("Faces")).classifierFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade>");
    damaged.close();
    // The same photo is given twice, so the check below can count one message per image rather
    // than one for the whole run.
    const CliRun result = run({kMessiPhoto, kMessiPhoto});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    // One message for each image, naming the cascade file.
    const QStringList messages = result.err.split(u'\n', Qt::SkipEmptyParts);
    // If the count is wrong, the full error text is shown and the loop below is skipped.
    ASSERT_EQ(messages.size(), 2) << result.err.toStdString();
    for (const QString &message : messages)
        EXPECT_TRUE(message.contains(QStringLiteral("cascades/Faces/classifier/cascade.xml")));
}

TEST_F(CliDetectTest, AnImageWhoseNameIsNotUtf8IsReportedAndFailsTheRun)
{
    QTemporaryDir photos;
    ASSERT_TRUE(QFile::copy(kMessiPhoto, photos.filePath(QStringLiteral("messi5.jpg"))));
    // Made through the raw name: no QString encodes to these bytes.
    const QByteArray raw = QFile::encodeName(photos.path()) + "/caf\xE9.jpg";
    // std::fopen takes those bytes unchanged, so the file gets exactly that name.
    FILE *file = std::fopen(raw.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    const CliRun result = run({photos.path()});
    EXPECT_EQ(result.exitCode, 1);
    // The whole error text must be this single line. The bad byte shows as the replacement
    // character, and no other message may appear.
    EXPECT_EQ(result.err, QStringLiteral("rastrel-cli detect: ") + photos.path()
            + QStringLiteral("/caf\uFFFD.jpg was left out: its name is not valid UTF-8.\n"));
    // Two newlines are the two faces of messi5.jpg, so leaving out the bad name does not stop the
    // rest of the folder.
    EXPECT_EQ(result.out.count(u'\n'), 2) << "the readable photo's faces are still printed";
}

} // namespace
} // namespace rastrel
