/*
 * Scores a trained cascade on a folder of images against the boxes in their box files.
 * evaluationInputs picks the images that have a box file, startEvaluation runs
 * CascadeEvaluator::evaluate on them in parallel, and summarizeEvaluation adds the per-image
 * counts into totals. Each image is searched once for all minimum-neighbour settings. Each
 * setting's detections are then matched one to one to the truth boxes, giving hits, false hits and
 * misses.
 */
#include "detect/evaluation.h"

#include "annotate/boxfiles.h"
#include "base/error.h"
#include "base/folderpath.h"
#include "browse/filelist.h"
#include "detect/classifiercache.h"
#include "detect/picture.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>

namespace rastrel {

double DetectionCounts::precision() const
{
    const int detections = hits + falseHits;
    // Example: 3 hits and 1 false hit give 0.75.
    return detections == 0 ? 1.0 : double(hits) / detections;
}

double DetectionCounts::recall() const
{
    return truth() == 0 ? 1.0 : double(hits) / truth();
}

double DetectionCounts::f1() const
{
    const double p = precision();
    const double r = recall();
    // Example: a precision of 0.5 and a recall of 1 give 2 * 0.5 / 1.5, about 0.67.
    return p + r == 0 ? 0.0 : 2 * p * r / (p + r);
}

DetectionCounts &DetectionCounts::operator+=(const DetectionCounts &other)
{
    hits += other.hits;
    falseHits += other.falseHits;
    misses += other.misses;
    return *this;
}

DetectionCounts countMatches(const std::vector<ImageRect> &detections, const std::vector<ImageRect> &truths,
    double minimumOverlap)
{
    const int hits = static_cast<int>(matchOneToOne(detections, truths, minimumOverlap).size());
    // Every unmatched detection is a false hit and every unmatched truth box a miss. For example,
    // 5 detections, 3 truth boxes and 2 matches give 2 hits, 3 false hits and 1 miss.
    return {hits, static_cast<int>(detections.size()) - hits, static_cast<int>(truths.size()) - hits};
}

std::vector<ImageRect> truthBoxesOf(const QString &imagePath, const QString &label)
{
    // Box files keep the picture's left margin in their x values.
    constexpr int kBoxFileLeftMargin = 3;
    std::vector<ImageRect> truths;
    try {
        readAnnotations(imagePath, [&](const Annotation &annotation) {
            if (annotation.label != label)
                return;
            const ImageRect &box = annotation.rect;
            // A box from x 10 to 50 in the box file becomes 7 to 47 in image pixels; the y values
            // are kept.
            truths.push_back({box.left - kBoxFileLeftMargin, box.top, box.right - kBoxFileLeftMargin, box.bottom});
        });
    } catch (const std::exception &error) {
        // Any failure while reading is thrown again with the box file's name in front.
        throw Error(QStringLiteral("%1: %2").arg(boxFileOf(imagePath), errorText(error)));
    }
    return truths;
}

CascadeEvaluator::CascadeEvaluator(const QString &cascadeFile, const QString &label, const EvaluationSettings &settings)
    : m_label(label)
    , m_settings(settings)
    , m_cascadeFile(cascadeFile)
    , m_classifiers(std::make_unique<ClassifierCache>())
{
    // Parses the cascade now, so a file the detector cannot use throws from the constructor rather
    // than from every image.
    m_classifiers->check(cascadeFile);
}

CascadeEvaluator::~CascadeEvaluator() = default;

std::vector<std::vector<ImageRect>> CascadeEvaluator::detectionsBySetting(const QString &imagePath) const
{
    // The search always reaches kDetectionMinNeighbours, since evaluate reads that setting even
    // when the sweep stops below it. For example, largestMinNeighbours 1 still asks for settings 0
    // to 3.
    const int settingCount = std::max(m_settings.largestMinNeighbours, kDetectionMinNeighbours) + 1;
    const DecodedImage image = DecodedImage::fromFile(imagePath);
    if (image.isNull())
        throw Error(image.refusal().isEmpty() ? QStringLiteral("cannot read or decode %1").arg(imagePath) : image.refusal());
    return m_classifiers->detectBySetting(m_cascadeFile, image, settingCount - 1);
}

ImageEvaluation CascadeEvaluator::evaluate(const QString &imagePath) const
{
    ImageEvaluation result;
    result.imagePath = imagePath;
    try {
        const std::vector<ImageRect> truths = truthBoxesOf(imagePath, m_label);
        const std::vector<std::vector<ImageRect>> bySetting = detectionsBySetting(imagePath);
        for (int setting = 0; setting <= m_settings.largestMinNeighbours; ++setting)
            result.sweep.push_back(countMatches(bySetting[size_t(setting)], truths, m_settings.minimumOverlap));
        // detectionsBySetting asked for at least kDetectionMinNeighbours + 1 settings, so this
        // index is within what was requested.
        result.counts = countMatches(bySetting[kDetectionMinNeighbours], truths, m_settings.minimumOverlap);
    } catch (const std::exception &error) {
        // Counts made before the failure are dropped, so a problem image adds nothing to the
        // totals.
        result.sweep.clear();
        result.counts = {};
        result.problem = errorText(error);
    }
    return result;
}

EvaluationInputs evaluationInputs(const QString &folder)
{
    EvaluationInputs inputs;
    for (const QString &entry : listJpegFiles(folder)) {
        const QString imagePath = pathInFolder(folder, entry);
        if (QFileInfo(boxFileOf(imagePath)).isFile())
            inputs.images << imagePath;
        else
            ++inputs.imagesWithoutBoxFile;
    }
    return inputs;
}

QFuture<ImageEvaluation> startEvaluation(std::shared_ptr<const CascadeEvaluator> evaluator, const QStringList &images)
{
    return QtConcurrent::run([evaluator, images](QPromise<ImageEvaluation> &promise) {
        const int imageCount = int(images.size());
        promise.setProgressRange(0, imageCount);
        // The counter is atomic because images finish on several OpenCV threads at once; the
        // progress value is the number finished, not an index.
        std::atomic<int> done = 0;
        const auto evaluateImages = [&](const cv::Range &range) {
            for (int index = range.start; index < range.end && !promise.isCanceled(); ++index) {
                // Each result is stored at its image's index, so the future keeps the images'
                // order whatever order they finish in.
                promise.addResult(evaluator->evaluate(images[index]), index);
                promise.setProgressValue(++done);
            }
        };
        // Whole images go to OpenCV's threads, one image per thread: the detector's own parallel
        // loop, nested inside, then runs on that thread alone, so the cores are neither idle
        // between the stripes of one image nor shared by more threads than there are. OpenCV runs
        // a loop begun while another of the process runs (the window detecting a picture) on the
        // calling thread alone; taking the images a batch at a time bounds how long that lasts.
        const int batch = 8 * std::max(1, cv::getNumThreads());
        // With 4 OpenCV threads, the batches are images 0 to 31, then 32 to 63, and so on. A
        // cancel is seen between images and between batches.
        for (int start = 0; start < imageCount && !promise.isCanceled(); start += batch) {
            const int end = std::min(imageCount, start + batch);
            cv::parallel_for_(cv::Range(start, end), evaluateImages, end - start);
        }
    });
}

CascadeEvaluation summarizeEvaluation(std::vector<ImageEvaluation> images, int imagesWithoutBoxFile)
{
    CascadeEvaluation summary;
    summary.imagesWithoutBoxFile = imagesWithoutBoxFile;
    for (const ImageEvaluation &image : images) {
        if (!image.problem.isEmpty()) {
            summary.problems << image.problem;
            continue;
        }
        summary.total += image.counts;
        // Grows the totals to the longest sweep, so every setting has a slot to add into.
        if (summary.sweep.size() < image.sweep.size())
            summary.sweep.resize(image.sweep.size());
        for (size_t setting = 0; setting < image.sweep.size(); ++setting)
            summary.sweep[setting] += image.sweep[setting];
    }
    summary.images = std::move(images);
    return summary;
}

} // namespace rastrel
