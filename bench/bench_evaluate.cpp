// Scoring the stock face cascade on a folder of 1,000 photos with rastrel-cli evaluate, against a
// Python loop that decodes each file and runs the detector once with the same settings: the goal
// is against the loop on one thread; the loop with OpenCV's own threads is shown beside it. The
// score also sweeps eleven minimum-neighbour settings; the loop gives only one. Each run's
// processor time is shown too: on a busy machine it tells the work apart from the waiting.

#include "benchtiming.h"
#include "support/cataloguefiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const kPhotos = "/usr/share/doc/opencv-doc/examples/data/";
// The folder size unless the first argument gives another.
constexpr int kDefaultImageCount = 1000;

// Arguments: the cascade, the folder, and the number of OpenCV threads (0: OpenCV's own choice).
const char *const kPythonLoop = R"(
import cv2, glob, sys
if int(sys.argv[3]) > 0:
    cv2.setNumThreads(int(sys.argv[3]))
classifier = cv2.CascadeClassifier(sys.argv[1])
found = 0
for path in sorted(glob.glob(sys.argv[2] + '/*.jpg')):
    image = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    found += len(classifier.detectMultiScale(image, 1.1, 3, cv2.CASCADE_DO_CANNY_PRUNING, (8, 8)))
print(found)
)";

// Photos of 480 x 360 cut from the sample photos at shifting places, each with a box file.
void writeFolder(const QString &folder, int imageCount)
{
    std::vector<cv::Mat> sources;
    for (const char *name : {"messi5.jpg", "fruits.jpg", "baboon.jpg", "building.jpg", "home.jpg", "starry_night.jpg"}) {
        cv::Mat photo = cv::imread(std::string(kPhotos) + name, cv::IMREAD_COLOR);
        if (!photo.empty()) {
            cv::Mat large;
            cv::resize(photo, large, cv::Size(720, 540), 0, 0, cv::INTER_AREA);
            sources.push_back(large);
        }
    }
    for (int i = 0; i < imageCount; ++i) {
        const cv::Mat &source = sources[size_t(i) % sources.size()];
        const cv::Rect cut((i * 7) % 240, (i * 13) % 180, 480, 360);
        const QString image = folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        cv::imwrite(QFile::encodeName(image).toStdString(), source(cut), {cv::IMWRITE_JPEG_QUALITY, 90});
        QFile boxes(QString(image).replace(QStringLiteral(".jpg"), QStringLiteral(".bboxes.tsv")));
        QFile labels(QString(image).replace(QStringLiteral(".jpg"), QStringLiteral(".bboxes.labels.tsv")));
        if (!boxes.open(QIODevice::WriteOnly) || !labels.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot write the box files of %s\n", qPrintable(image));
        boxes.write("230\t90\t268\t130\r\n");
        labels.write("Faces\r\n");
    }
}

// The processor time of the children that ended so far, in milliseconds.
double childrenProcessorTime()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One program's fastest run out of the rounds, with the processor time of that run and its output.
struct Timing
{
    double wall = 1e300;
    double processor = 0;
    QString output;
};

void runTimed(Timing &timing, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double processorBefore = childrenProcessorTime();
    QString output;
    const double wall = bestOf(1, [&] {
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
        output = QString::fromUtf8(process.readAllStandardOutput());
    });
    if (wall < timing.wall)
        timing = {wall, childrenProcessorTime() - processorBefore, output};
}

} // namespace

int main(int argc, char *argv[])
{
    const int imageCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultImageCount;
    QTemporaryDir exe;
    QTemporaryDir photos;
    const QString exeFolder = exe.path() + u'/';
    rastrel::writeCatalogue(exeFolder, {{QStringLiteral("Faces"), QStringLiteral("True"), QStringLiteral("clGreen"), rastrel::kFaceCascade}});
    QFile::copy(QStringLiteral(RASTREL_CLI), exeFolder + QStringLiteral("rastrel-cli"));
    writeFolder(photos.path(), imageCount);
    std::printf("scoring a face cascade on %d photos of 480 x 360\n", imageCount);

    const auto pythonLoop = [&](const char *threads) {
        return QStringList{QStringLiteral("-c"), QString::fromLatin1(kPythonLoop), rastrel::kFaceCascade,
            photos.path(), QString::fromLatin1(threads)};
    };
    Timing evaluate;
    Timing singleThreaded;
    Timing openCvThreads;
    // The three take turns, so a change in the machine's load hits all alike.
    for (int round = 0; round < 2; ++round) {
        runTimed(evaluate, exeFolder + QStringLiteral("rastrel-cli"),
            {QStringLiteral("evaluate"), QStringLiteral("Faces"), photos.path()});
        runTimed(singleThreaded, QStringLiteral("/usr/bin/python3"), pythonLoop("1"));
        runTimed(openCvThreads, QStringLiteral("/usr/bin/python3"), pythonLoop("0"));
    }
    const int hits = evaluate.output.section(QStringLiteral("Hits: "), 1, 1).section(u'\n', 0, 0).toInt();
    const int falseHits = evaluate.output.section(QStringLiteral("False hits: "), 1, 1).section(u'\n', 0, 0).toInt();
    const bool sameDetections = singleThreaded.output.trimmed().toInt() == hits + falseHits
        && openCvThreads.output.trimmed().toInt() == hits + falseHits;
    std::printf("rastrel-cli evaluate (11 settings):         %8.0f ms, processor %8.0f ms, %d hits + %d false hits\n",
        evaluate.wall, evaluate.processor, hits, falseHits);
    std::printf("python loop, 1 thread (1 setting):          %8.0f ms, processor %8.0f ms, %s detections\n",
        singleThreaded.wall, singleThreaded.processor, qPrintable(singleThreaded.output.trimmed()));
    std::printf("python loop, OpenCV's threads (1 setting):  %8.0f ms, processor %8.0f ms, %s detections\n",
        openCvThreads.wall, openCvThreads.processor, qPrintable(openCvThreads.output.trimmed()));
    std::printf("detections at 3 neighbours alike: %s\n", sameDetections ? "yes" : "NO");
    std::printf("ratio against the single-threaded loop: %.2fx (the goal: at least 1.5x)\n",
        singleThreaded.wall / evaluate.wall);
    std::printf("ratio against the loop on OpenCV's threads: %.2fx (shown beside it)\n", openCvThreads.wall / evaluate.wall);
    return sameDetections ? 0 : 1;
}
