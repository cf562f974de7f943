/*
 * Checks and joins the per-image sample files of the samples folder. mergeSampleFiles first reads
 * and checks every input's header with readSampleHeader, which refuses non-regular files, short
 * files and headers that disagree with the file length. Only then does it open a QSaveFile, write
 * one header for the total, and let appendSamples stream each input's body after it through one
 * shared buffer. clearSampleFolder and mergeableSampleFiles choose which files of the folder are
 * removed before a run and which are merged after it.
 */
#include "training/samplefiles.h"

#include "base/error.h"
#include "base/samplefileformat.h"
#include "base/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <vector>

namespace rastrel {

namespace {

// One MiB: the size of the single buffer mergeSampleFiles allocates once and appendSamples reuses
// for every input.
constexpr qint64 kCopyBlock = 1 << 20;

// An input's path with the two numbers its header holds; the body's length follows from them.
struct SampleFile
{
    QString path;
    std::int32_t count = 0;
    std::int32_t vectorSize = 0;
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Reads only the header, so every input can be checked before the output is created. Example: a
// header counting 0 samples is accepted only when the file is exactly kHeaderSize bytes long,
// whatever vector size it states.
SampleFile readSampleHeader(const QString &path)
{
    // Opening a pipe or a device for reading could wait forever for a writer.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        throw Error(QStringLiteral("Cannot merge \"%1\": it is not a regular file.").arg(shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the sample file \"%1\". %2").arg(shown(path), file.errorString()));
    const qint64 size = file.size();
    char header[samplefile::kHeaderSize];
    // The size test comes first, so a file shorter than a header is refused with its own message
    // rather than through a short read.
    if (size < samplefile::kHeaderSize || file.read(header, samplefile::kHeaderSize) != samplefile::kHeaderSize)
        throw Error(QStringLiteral("Cannot merge the sample file \"%1\": it is shorter than a sample file header.")
                        .arg(shown(path)));
    const samplefile::Header decoded = samplefile::decodeHeader(header);
    SampleFile sample{path, decoded.count, decoded.vectorSize};
    if (sample.count < 0)
        throw Error(QStringLiteral("Cannot merge the sample file \"%1\": its header holds a negative sample count (%2).")
                        .arg(shown(path))
                        .arg(sample.count));
    // A header with no samples may state any vector size; only one that counts samples needs a
    // positive one.
    if (sample.count > 0 && sample.vectorSize <= 0)
        throw Error(QStringLiteral("Cannot merge the sample file \"%1\": its header holds an invalid vector size (%2).")
                        .arg(shown(path))
                        .arg(sample.vectorSize));
    // Both factors fit 32 bits, so the product fits 64.
    const qint64 expected = samplefile::kHeaderSize + qint64(sample.count) * samplefile::recordSize(std::max(sample.vectorSize, 0));
    // Any difference, longer or shorter, is refused, so the bodies copied later hold whole records
    // only.
    if (expected != size)
        throw Error(QStringLiteral("Cannot merge the sample file \"%1\": its header counts %2 samples of vector size %3 "
                                   "(%4 bytes), but the file holds %5 bytes.")
                        .arg(shown(path))
                        .arg(sample.count)
                        .arg(sample.vectorSize)
                        .arg(expected)
                        .arg(size));
    return sample;
}

// Copies everything after the input's header to the end of output, one buffer at a time.
// Unbuffered, because the caller's buffer already batches the reads. read returns 0 at the end and
// -1 on failure; the loop stops on either and the test after it tells them apart.
void appendSamples(const SampleFile &input, QSaveFile &output, std::vector<char> &buffer)
{
    QFile file(input.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(samplefile::kHeaderSize))
        throw Error(QStringLiteral("Cannot open the sample file \"%1\". %2").arg(shown(input.path), file.errorString()));
    qint64 count;
    while ((count = file.read(buffer.data(), qint64(buffer.size()))) > 0) {
        if (output.write(buffer.data(), count) != count)
            throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shown(output.fileName()), output.errorString()));
    }
    if (count < 0)
        throw Error(QStringLiteral("Cannot read the sample file \"%1\". %2").arg(shown(input.path), file.errorString()));
}

} // namespace

// Lowercasing the name makes both tests ignore case, and contains rather than endsWith catches
// part files with any suffix. Only files are listed, so subfolders stay; the first file that
// cannot be removed stops the loop.
void clearSampleFolder(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName().toLower();
        if (!name.endsWith(QLatin1String(".vec")) && !name.contains(QLatin1String(".vec.part")))
            continue;
        QFile file(entry.filePath());
        if (!file.remove())
            throw Error(QStringLiteral("Cannot delete file \"%1\". %2").arg(shown(entry.filePath()), file.errorString()));
    }
}

// Unlike clearSampleFolder this match keeps case, and a file of exactly a header's size, which
// holds no sample, is left out. Name order fixes the order of the samples in the merged file.
QStringList mergeableSampleFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().endsWith(QLatin1String(".vec")) && entry.size() > samplefile::kHeaderSize)
            files.append(entry.filePath());
    }
    return files;
}

// Every header is read and checked before anything is written, so a refusal leaves output and
// headerOutput untouched.
SampleMergeResult mergeSampleFiles(const QStringList &inputs, const QString &output, const QString &headerOutput)
{
    if (inputs.isEmpty())
        throw Error(QStringLiteral("There are no sample files to merge."));
    std::vector<SampleFile> files;
    // The reserve keeps files from reallocating, so the pointer sized takes into it stays valid
    // while later files are pushed.
    files.reserve(std::size_t(inputs.size()));
    SampleMergeResult result;
    // Summed in 64 bits because the int32 counts may overflow together. Example: two files of
    // 2,000,000,000 samples give 4,000,000,000 and are refused below.
    qint64 total = 0;
    const SampleFile *sized = nullptr; // the first file that holds samples fixes the vector size
    for (const QString &path : inputs) {
        files.push_back(readSampleHeader(path));
        const SampleFile &file = files.back();
        total += file.count;
        // A file without samples neither fixes the vector size nor is checked against it.
        if (file.count == 0)
            continue;
        if (!sized) {
            sized = &files.back();
            result.vectorSize = file.vectorSize;
        } else if (file.vectorSize != result.vectorSize) {
            throw Error(QStringLiteral("Cannot merge sample files of different sample sizes: \"%1\" has vector size %2, "
                                       "\"%3\" has vector size %4.")
                            .arg(shown(sized->path))
                            .arg(result.vectorSize)
                            .arg(shown(file.path))
                            .arg(file.vectorSize));
        }
    }
    // Files with a header alone still say what size their samples have.
    if (!sized) {
        for (const SampleFile &file : files) {
            if (file.vectorSize > 0) {
                result.vectorSize = file.vectorSize;
                break;
            }
        }
    }
    if (total > std::numeric_limits<std::int32_t>::max())
        throw Error(QStringLiteral("Cannot merge the sample files: together they hold %1 samples, more than a sample "
                                   "file can count.")
                        .arg(total));
    result.sampleCount = std::int32_t(total);
    result.fileCount = int(files.size());

    const QByteArray header = QByteArray::fromStdString(samplefile::encodeHeader({result.sampleCount, result.vectorSize}));

    // QSaveFile replaces output only on commit; an error thrown before that discards what was
    // written.
    QSaveFile merged(output);
    if (!merged.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(shown(output), merged.errorString()));
    if (merged.write(header) != header.size())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shown(output), merged.errorString()));
    std::vector<char> buffer(kCopyBlock);
    for (const SampleFile &file : files)
        appendSamples(file, merged, buffer);
    // Both files are replaced only once every sample has been copied.
    if (!headerOutput.isEmpty())
        replaceFile(headerOutput, header);
    if (!merged.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(shown(output), merged.errorString()));
    return result;
}

} // namespace rastrel
