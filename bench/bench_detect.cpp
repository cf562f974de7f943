// Showing a 12-megapixel photo with one enabled cascade through the window's own code path,
// against a bare program that decodes the file and runs the detector with the same settings.
// Prints the ratio, and how often the cascade file was parsed while several images were shown.

#include "benchtiming.h"
#include "app/ui/mainwindow.h"
#include "base/ui/messageboxes.h"
#include "catalogue/cascadestore.h"
#include "catalogue/ui/cataloguepanel.h"
#include "detect/ui/detectionview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char *const kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
const char *const kPhoto = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";

// The sample photo enlarged to 4000 x 3000 and saved as a JPEG of quality 90.
std::string writeTwelveMegapixelPhoto(const QString &path)
{
    cv::Mat photo = cv::imread(kPhoto, cv::IMREAD_UNCHANGED);
    cv::Mat large;
    cv::resize(photo, large, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
    const std::string encoded = QFile::encodeName(path).toStdString();
    cv::imwrite(encoded, large, {cv::IMWRITE_JPEG_QUALITY, 90});
    return encoded;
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
    rastrel::CascadeStore &store = window.catalogue().store();
    store.createCascade(QStringLiteral("Faces"), QStringLiteral("24"), QStringLiteral("24"));
    const QString classifierFolder = rastrel::CascadeFolder(store.cascadePath(QStringLiteral("Faces"))).classifierFolder();
    QDir().mkpath(classifierFolder);
    QFile::copy(QString::fromLatin1(kFaceCascade), classifierFolder + QStringLiteral("/cascade.xml"));

    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.jpg"));
    const QString next = folder.filePath(QStringLiteral("next.jpg"));
    const std::string encodedFirst = writeTwelveMegapixelPhoto(first);
    writeTwelveMegapixelPhoto(next);

    std::printf("showing a 12-megapixel JPEG with one enabled cascade\n");
    rastrel::DetectionView &detection = window.detection();
    // A showing decodes and detects on a worker; it ends when the window has taken its last step.
    const auto showToEnd = [&detection](const QString &file) {
        detection.showImage(file);
        while (detection.isDetecting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    };
    QElapsedTimer firstShowing;
    firstShowing.start();
    showToEnd(first);
    const double withParse = firstShowing.nsecsElapsed() / 1e6;

    // The two contenders take turns, so that a change in the machine's load hits both alike.
    cv::CascadeClassifier classifier(kFaceCascade);
    size_t bareFound = 0;
    double bare = 1e300;
    double shown = 1e300;
    for (int round = 0; round < 4; ++round) {
        bare = std::min(bare, bestOf(1, [&] {
            const cv::Mat image = cv::imread(encodedFirst, cv::IMREAD_UNCHANGED);
            std::vector<cv::Rect> found;
            classifier.detectMultiScale(image, found, 1.1, 3, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(8, 8), cv::Size());
            bareFound = found.size();
        }));
        shown = std::min(shown, bestOf(1, [&] { showToEnd(first); }));
    }
    showToEnd(next);
    std::printf("  imread + detectMultiScale %.0f ms (%zu found), window %.0f ms (%d found), ratio %.3f\n", bare,
        bareFound, shown, detection.detections().size(), shown / bare);
    std::printf("  first showing, cascade parsed: %.0f ms\n", withParse);
    std::printf("  cascade parses after showing 6 images: %d (one parse means it was kept)\n",
        detection.classifiers().parseCount());
    return 0;
}
