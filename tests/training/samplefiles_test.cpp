/*
 * Checks that listing, merging and clearing sample files work on real files in a temporary folder.
 * mergeableSampleFiles picks the files from a folder, and mergeSampleFiles joins their samples
 * under one header. It writes both the merged file and, when asked, a header-only file. Every
 * refusal goes through the fixture's refusal helper, which also proves that a refused merge leaves
 * an earlier output untouched and writes no header. The expected messages show a header of 12
 * bytes and samples of 1 + 2 × vector size bytes.
 */
#include "base/error.h"
#include "base/samplefileformat.h"
#include "training/samplefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rastrel {
namespace {

// The header encoding comes from the shared sample file format, so these tests follow any change
// to it.
QByteArray sampleHeader(qint32 count, qint32 vectorSize)
{
    return QByteArray::fromStdString(samplefile::encodeHeader({count, vectorSize}));
}

// count samples of the vector size: a gap byte and vectorSize 16-bit values each, filled with seed.
QByteArray samplesOf(int count, int vectorSize, char seed)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += '\0';
        // Each sample gets its own fill byte (seed + i), so a merged file with samples in the
        // wrong order would not compare equal.
        bytes += QByteArray(2 * vectorSize, char(seed + i));
    }
    return bytes;
}

// Each test gets a fresh temporary folder, and every file name is resolved inside it.
class SampleMerge : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    QString writeSamples(const QString &name, int count, int vectorSize, char seed) const
    {
        return write(name, sampleHeader(count, vectorSize) + samplesOf(count, vectorSize, seed));
    }

    QByteArray read(const QString &name) const
    {
        QFile in(file(name));
        // The text "missing" stands in for an absent file, so comparing a never-written file with
        // real bytes fails instead of matching empty content.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("missing");
    }

    // Seeds an earlier output, expects mergeSampleFiles to throw Error and checks that nothing was
    // replaced or created. It then returns the message, or records a failure and returns an empty
    // string if the merge went through.
    QString refusal(const QStringList &inputs)
    {
        write("old.vec.out", "old samples");
        try {
            mergeSampleFiles(inputs, file("old.vec.out"), file("old.header"));
        } catch (const Error &error) {
            EXPECT_EQ(read("old.vec.out"), "old samples");
            EXPECT_FALSE(QFile::exists(file("old.header")));
            return error.message();
        }
        ADD_FAILURE() << "the merge was not refused";
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(SampleMerge, JoinsTheSamplesUnderOneHeaderSkippingHeaderOnlyFiles)
{
    write("a.jpg.vec", sampleHeader(0, 256));
    writeSamples("b.jpg.vec", 1, 256, 'b');
    writeSamples("c.jpg.vec", 2, 256, 'c');
    write("notes.txt", QByteArray(100, 'n'));
    write("d.VEC", sampleHeader(1, 256) + samplesOf(1, 256, 'd'));

    // a.jpg.vec holds only a header with zero samples, notes.txt has another extension and d.VEC
    // has an upper-case extension, so only b and c are listed.
    const QStringList files = mergeableSampleFiles(dir.path());
    EXPECT_EQ(files, (QStringList{file("b.jpg.vec"), file("c.jpg.vec")}));
    const SampleMergeResult result = mergeSampleFiles(files, file("samples.vec"), file("samples.header"));
    EXPECT_EQ(result.sampleCount, 3);
    EXPECT_EQ(result.vectorSize, 256);
    EXPECT_EQ(result.fileCount, 2);
    // The header of the merged file counts 1 + 2 = 3 samples, and the samples follow in the order
    // the files were given.
    EXPECT_EQ(read("samples.vec"), sampleHeader(3, 256) + samplesOf(1, 256, 'b') + samplesOf(2, 256, 'c'));
    EXPECT_EQ(read("samples.header"), sampleHeader(3, 256));
}

TEST_F(SampleMerge, ASingleFileIsMergedLikeSeveral)
{
    writeSamples("only.jpg.vec", 4, 16, 'o');
    mergeSampleFiles(mergeableSampleFiles(dir.path()), file("samples.vec"));
    EXPECT_EQ(read("samples.vec"), read("only.jpg.vec"));
}

TEST_F(SampleMerge, FilesATrainerCouldNotReadAreRefusedAndNothingIsReplaced)
{
    const QString small = writeSamples("small.vec", 1, 256, 's');
    const QString large = writeSamples("large.vec", 1, 400, 'l');
    EXPECT_EQ(refusal({small, large}),
        QStringLiteral("Cannot merge sample files of different sample sizes: \"%1\" has vector size 256, \"%2\" has "
                       "vector size 400.")
            .arg(small, large));

    // Worked sizes: a header of 3 samples at vector size 16 claims 12 + 3 × 33 = 111 bytes, but
    // the file holds 12 + 2 × 33 = 78. The long file claims 45 bytes and also holds 78.
    const QString shortFile = write("short.vec", sampleHeader(3, 16) + samplesOf(2, 16, 'x'));
    EXPECT_EQ(refusal({small, shortFile}),
        QStringLiteral("Cannot merge the sample file \"%1\": its header counts 3 samples of vector size 16 (111 "
                       "bytes), but the file holds 78 bytes.")
            .arg(shortFile));
    const QString longFile = write("long.vec", sampleHeader(1, 16) + samplesOf(2, 16, 'x'));
    EXPECT_TRUE(refusal({longFile}).contains(QStringLiteral("but the file holds 78 bytes")));

    // A negative count is refused by its own message rather than by the size comparison.
    const QString negative = write("negative.vec", sampleHeader(-1, 16) + QByteArray(40, 'x'));
    EXPECT_EQ(refusal({negative}),
        QStringLiteral("Cannot merge the sample file \"%1\": its header holds a negative sample count (-1).").arg(negative));
    const QString noSize = write("nosize.vec", sampleHeader(2, 0) + QByteArray(2, '\0'));
    EXPECT_TRUE(refusal({noSize}).contains(QStringLiteral("invalid vector size (0)")));
    const QString truncated = write("truncated.vec", "abc");
    EXPECT_TRUE(refusal({truncated}).contains(QStringLiteral("shorter than a sample file header")));
    EXPECT_TRUE(refusal({file("missing.vec")}).startsWith(QStringLiteral("Cannot open the sample file")));
    EXPECT_EQ(refusal({}), QStringLiteral("There are no sample files to merge."));
}

TEST_F(SampleMerge, AHugeHeaderCountIsCheckedBeforeAnythingIsRead)
{
    // The header claims about 9.2e18 bytes (0x7fffffff samples of 1 + 2 × 0x7fffffff bytes each),
    // and the refusal still quotes the real 12 + 10 = 22 bytes.
    const QString huge = write("huge.vec", sampleHeader(0x7fffffff, 0x7fffffff) + QByteArray(10, 'x'));
    EXPECT_TRUE(refusal({huge}).contains(QStringLiteral("but the file holds 22 bytes")));
}

TEST_F(SampleMerge, HeaderOnlyFilesGiveTheirVectorSize)
{
    const QString first = write("a.vec", sampleHeader(0, 576));
    const QString second = write("b.vec", sampleHeader(0, 576));
    // Two header-only files merge to a single zero-count header that keeps their shared vector
    // size.
    const SampleMergeResult result = mergeSampleFiles({first, second}, file("samples.vec"));
    EXPECT_EQ(result.sampleCount, 0);
    EXPECT_EQ(result.vectorSize, 576);
    EXPECT_EQ(read("samples.vec"), sampleHeader(0, 576));
}

// Opening a pipe for reading would wait for a writer that never comes.
TEST_F(SampleMerge, OnlyRegularFilesAreRead)
{
    const QString pipe = file("pipe.vec");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(refusal({pipe}), QStringLiteral("Cannot merge \"%1\": it is not a regular file.").arg(pipe));
    EXPECT_TRUE(refusal({dir.path()}).contains(QStringLiteral("it is not a regular file")));
    // The pipe is named .vec but is not a regular file, so it is not listed and the folder yields
    // no mergeable files.
    EXPECT_TRUE(mergeableSampleFiles(dir.path()).isEmpty());
}

TEST_F(SampleMerge, ClearingTheSampleFolderRemovesSampleFilesAndLeftoverParts)
{
    for (const char *name : {"a.jpg.vec", "B.JPG.VEC", "c.jpg.vec.part123-0", "d.jpg.vec.part77-12", "notes.txt",
             "e.jpg.vecs"})
        write(QString::fromLatin1(name), "x");
    clearSampleFolder(dir.path());
    // Sample files of either case and their leftover .part pieces are removed, while "notes.txt"
    // and "e.jpg.vecs" (which only begins like the extension) stay.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"e.jpg.vecs", "notes.txt"}));
}

} // namespace
} // namespace rastrel
