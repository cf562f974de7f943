#include "detect/cascadedetector.h"

#include "base/error.h"

#include <QFile>

#include <algorithm>
#include <tuple>

namespace rastrel {

namespace {

// The detector's own grouping tolerance, so grouping afterwards gives what it would have given.
constexpr double kGroupingTolerance = 0.2;

// The detector's threads hand their detections over in a varying order. Reading order keeps the
// indices, and so the crop file names, the same each time an image is shown.
std::vector<ImageRect> inReadingOrder(std::vector<cv::Rect> found)
{
    std::sort(found.begin(), found.end(), [](const cv::Rect &a, const cv::Rect &b) {
        return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
    });
    std::vector<ImageRect> boxes;
    boxes.reserve(found.size());
    for (const cv::Rect &r : found)
        boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    return boxes;
}

} // namespace

QString loadCascadeClassifier(cv::CascadeClassifier &classifier, const QString &cascadeFile)
{
    try {
        if (!classifier.load(QFile::encodeName(cascadeFile).toStdString()) || classifier.empty())
            return QStringLiteral("%1 is not a cascade the detector can load").arg(cascadeFile);
    } catch (const cv::Exception &error) {
        return QStringLiteral("%1 cannot be loaded: %2").arg(cascadeFile, QString::fromStdString(error.msg));
    }
    return {};
}

std::vector<ImageRect> detectObjects(cv::CascadeClassifier &classifier, const cv::Mat &pixels, int minNeighbours,
    const QString &cascadeFile)
{
    std::vector<cv::Rect> found;
    try {
        classifier.detectMultiScale(pixels, found, 1.1, minNeighbours, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(8, 8),
            cv::Size());
    } catch (const cv::Exception &error) {
        throw Error(QStringLiteral("%1 cannot detect: %2").arg(cascadeFile, QString::fromStdString(error.msg)));
    }
    return inReadingOrder(std::move(found));
}

std::vector<ImageRect> groupDetections(const std::vector<ImageRect> &raw, int minNeighbours)
{
    std::vector<cv::Rect> grouped;
    grouped.reserve(raw.size());
    for (const ImageRect &r : raw)
        grouped.emplace_back(r.left, r.top, r.width(), r.height());
    cv::groupRectangles(grouped, minNeighbours, kGroupingTolerance);
    return inReadingOrder(std::move(grouped));
}

} // namespace rastrel
