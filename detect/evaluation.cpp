#include "detect/evaluation.h"

#include "annotate/boxfiles.h"
#include "base/error.h"
#include "browse/filelist.h"
#include "detect/cascadedetector.h"
#include "detect/picture.h"
#include "detect/picturemat.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <mutex>

namespace rastrel {

double DetectionCounts::precision() const
{
    const int detections = hits + falseHits;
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
            const BoxEdges &e = annotation.edges;
            truths.push_back({e.x1 - kBoxFileLeftMargin, e.y1, e.x2 - kBoxFileLeftMargin, e.y2});
        });
    } catch (const std::exception &error) {
        throw Error(QStringLiteral("%1: %2").arg(boxFileOf(imagePath), errorText(error)));
    }
    return truths;
}

// Detectors are not safe to share between threads; each thread leases one, loaded once and kept
// for the next image.
class CascadeEvaluator::DetectorPool
{
public:
    explicit DetectorPool(const QString &cascadeFile)
        : m_cascadeFile(cascadeFile)
    {
        release(load());
    }

    const QString &cascadeFile() const { return m_cascadeFile; }

    std::unique_ptr<cv::CascadeClassifier> lease()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<cv::CascadeClassifier> classifier = std::move(m_idle.back());
                m_idle.pop_back();
                return classifier;
            }
        }
        return load();
    }

    void release(std::unique_ptr<cv::CascadeClassifier> classifier)
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(classifier));
    }

private:
    std::unique_ptr<cv::CascadeClassifier> load() const
    {
        auto classifier = std::make_unique<cv::CascadeClassifier>();
        if (const QString failure = loadCascadeClassifier(*classifier, m_cascadeFile); !failure.isEmpty())
            throw Error(failure);
        return classifier;
    }

    QString m_cascadeFile;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<cv::CascadeClassifier>> m_idle;
};

CascadeEvaluator::CascadeEvaluator(const QString &cascadeFile, const QString &label, const EvaluationSettings &settings)
    : m_label(label)
    , m_settings(settings)
    , m_detectors(std::make_unique<DetectorPool>(cascadeFile))
{
}

CascadeEvaluator::~CascadeEvaluator() = default;

std::vector<std::vector<ImageRect>> CascadeEvaluator::detectionsBySetting(const QString &imagePath) const
{
    const int settingCount = std::max(m_settings.largestMinNeighbours, kDetectionMinNeighbours) + 1;
    std::vector<std::vector<ImageRect>> bySetting(static_cast<size_t>(settingCount));
    const DecodedImage image = DecodedImage::fromFile(imagePath);
    if (image.isNull())
        throw Error(image.refusal().isEmpty() ? QStringLiteral("cannot read or decode %1").arg(imagePath) : image.refusal());
    std::unique_ptr<cv::CascadeClassifier> classifier = m_detectors->lease();
    const cv::Mat &pixels = image.pixels()->detectable;
    try {
        if (classifier->isOldFormatCascade()) {
            // The old form prunes and groups inside the search, so each setting needs its own.
            for (int setting = 0; setting < settingCount; ++setting)
                bySetting[size_t(setting)] = detectObjects(*classifier, pixels, setting, m_detectors->cascadeFile());
        } else {
            // One search without grouping serves every setting: the detector groups its raw windows
            // last, with the same rule groupDetections applies.
            bySetting[0] = detectObjects(*classifier, pixels, 0, m_detectors->cascadeFile());
            for (int setting = 1; setting < settingCount; ++setting)
                bySetting[size_t(setting)] = groupDetections(bySetting[0], setting);
        }
    } catch (...) {
        m_detectors->release(std::move(classifier));
        throw;
    }
    m_detectors->release(std::move(classifier));
    return bySetting;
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
        result.counts = countMatches(bySetting[kDetectionMinNeighbours], truths, m_settings.minimumOverlap);
    } catch (const std::exception &error) {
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
    return QtConcurrent::mapped(images, [evaluator](const QString &imagePath) { return evaluator->evaluate(imagePath); });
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
        if (summary.sweep.size() < image.sweep.size())
            summary.sweep.resize(image.sweep.size());
        for (size_t setting = 0; setting < image.sweep.size(); ++setting)
            summary.sweep[setting] += image.sweep[setting];
    }
    summary.images = std::move(images);
    return summary;
}

} // namespace rastrel
