// Listing a large folder into the image list, and showing a 12-megapixel photo, each against
// its bare baseline (a directory scan, a cv::imread). Prints the ratios.

#include "benchtiming.h"
#include "app/ui/mainwindow.h"
#include "base/ui/messageboxes.h"
#include "browse/ui/imagebrowser.h"
#include "detect/ui/detectionview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Counts every entry with a non-empty name, including "." and "..", so the count is two above the
// number of files.
size_t bareScan(const QByteArray &folder)
{
    size_t count = 0;
    DIR *dir = opendir(folder.constData());
    while (const dirent *entry = readdir(dir))
        count += entry->d_name[0] != 0;
    closedir(dir);
    return count;
}

// Odd indices get .jpg and even ones .txt. Each file is opened for writing and closed at the end
// of its scope, so it holds zero bytes.
void makeFolder(const QString &folder, int files)
{
    for (int i = 0; i < files; ++i) {
        QFile file(QStringLiteral("%1/photo%2.%3").arg(folder).arg(i).arg(i % 2 ? QStringLiteral("jpg") : QStringLiteral("txt")));
        file.open(QIODevice::WriteOnly);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir exe;
    rastrel::MessageBoxes messages;
    rastrel::MainWindow window(exe.path(), messages);
    window.show();

    std::printf("listing a folder into the image list (half of the files are JPEGs)\n");
    for (int files : {25000, 100000}) {
        QTemporaryDir folder;
        makeFolder(folder.path(), files);
        const QByteArray encoded = QFile::encodeName(folder.path());
        bareScan(encoded); // warm the directory cache
        const double bare = bestOf(5, [&] { bareScan(encoded); });
        // The path is set once, outside the timed lambda, so every pass lists the same folder.
        window.browser().setPathText(folder.path());
        const double listed = bestOf(5, [&] { window.browser().fillFileList(QString()); });
        // The entry count is read after the last pass and shows how many files the list kept.
        std::printf("  %6d files: scan %.2f ms, list %.2f ms, ratio %.2f (%zu entries)\n", files, bare, listed,
            listed / bare, size_t(window.imageListEntries().size()));
    }

    std::printf("showing a 12-megapixel JPEG\n");
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("big.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB888);
    // The fixed seed makes every run encode the same pixels.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = static_cast<uchar>((x / 7 + y / 5) * 3 + random.bounded(40));
    }
    image.save(photo, "JPEG", 90);
    const std::string encodedPhoto = QFile::encodeName(photo).toStdString();
    // The baseline decodes the same file with IMREAD_UNCHANGED, so it keeps the channels as
    // stored.
    const double bare = bestOf(5, [&] { cv::imread(encodedPhoto, cv::IMREAD_UNCHANGED); });
    const double shown = bestOf(5, [&] { window.detection().showImage(photo); });
    std::printf("  imread %.1f ms, decode and fill the layers %.1f ms, ratio %.2f\n", bare, shown, shown / bare);
    return 0;
}
