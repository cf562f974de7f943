// The box-file jobs over large folders: the score filter over 10,000 results files against a
// plain read of the same files (ratio), and the training-list export at two folder sizes
// (images per second; equal rates mean linear time).

#include "benchtiming.h"
#include "annotate/detectionresults.h"
#include "annotate/trainingexport.h"
#include "base/textfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A short write counts as a failure too; the failure is only reported and the benchmark carries
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The names photo0.jpg up to photo(count-1).jpg. The results files add their suffix to the full
// name, while the export files at 543 are named from the stem alone.
QStringList imageNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("photo%1.jpg").arg(i));
    return names;
}

} // namespace

int main()
{
    std::printf("score filter over 10000 images with 50-line results files, nothing above the threshold\n");
    {
        QTemporaryDir folder;
        const QStringList images = imageNames(10000);
        QByteArray results;
        for (int line = 0; line < 50; ++line)
            results += QStringLiteral("car\t0.%1\t%2\t20\t%3\t80\r\n").arg(line % 90 + 10).arg(line).arg(line + 100).toLatin1();
        for (const QString &image : images)
            writeFile(folder.filePath(image + QStringLiteral(".bboxes.labelrois.tsv")), results);
        // The sum is kept only to give each pass's work a use; it is never printed.
        qsizetype total = 0;
        const double plain = bestOf(3, [&] {
            for (const QString &image : images)
                total += rastrel::readWholeFile(folder.filePath(image + QStringLiteral(".bboxes.labelrois.tsv"))).size();
        });
        const double filtered = bestOf(3, [&] {
            // Each pass starts from a fresh copy of all the names, so no pass sees the list an
            // earlier pass left.
            QStringList entries = images;
            rastrel::keepEntriesWithResultAbove(folder.path(), entries, 99);
            total += entries.size();
        });
        std::printf("  plain read %.1f ms, filter %.1f ms, ratio %.2f (target <= 2)\n", plain, filtered, filtered / plain);
    }

    std::printf("training-list export with 20 boxes per image\n");
    QByteArray boxes;
    QByteArray labels;
    for (int box = 0; box < 20; ++box) {
        // Box 0 is written as "0\t0\t50\t40" and box 1 as "1\t2\t51\t42". The labels alternate,
        // dog for even boxes and car for odd ones.
        boxes += QStringLiteral("%1\t%2\t%3\t%4\r\n").arg(box).arg(box * 2).arg(box + 50).arg(box * 2 + 40).toLatin1();
        labels += box % 2 ? "car\r\n" : "dog\r\n";
    }
    // The cat entry has no box that uses it.
    const QStringList colorLines{"car=clRed", "dog=clBlue", "cat=clLime"};
    for (int count : {2500, 10000}) {
        QTemporaryDir folder;
        const QStringList images = imageNames(count);
        for (int i = 0; i < count; ++i) {
            writeFile(folder.filePath(QStringLiteral("photo%1.bboxes.tsv").arg(i)), boxes);
            writeFile(folder.filePath(QStringLiteral("photo%1.bboxes.labels.tsv").arg(i)), labels);
        }
        const double exported = bestOf(3, [&] { rastrel::exportTrainingLists(folder.path(), images, colorLines); });
        // The rate is count divided by seconds: for example, 2500 images in 500 ms gives 5000
        // images/s.
        std::printf("  %5d images: %.1f ms, %.0f images/s\n", count, exported, count / (exported / 1000.0));
    }
    return 0;
}
