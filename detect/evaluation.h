#pragma once

#include "base/imagerect.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace rastrel {

class ClassifierCache;

// True positives, false positives and misses of detections matched against truth boxes.
struct DetectionCounts
{
    int hits = 0;
    int falseHits = 0;
    int misses = 0;

    int truth() const { return hits + misses; }
    // Hits over detections; 1 when nothing was detected, so an idle setting is not called wrong.
    double precision() const;
    // Hits over truth boxes; 1 when there is no truth box.
    double recall() const;
    // The harmonic mean of precision and recall; 0 when both are 0.
    double f1() const;
    DetectionCounts &operator+=(const DetectionCounts &other);
    friend bool operator==(const DetectionCounts &, const DetectionCounts &) = default;
};

// Counts the detections matched one to one to the truth boxes at that overlap.
DetectionCounts countMatches(const std::vector<ImageRect> &detections, const std::vector<ImageRect> &truths,
    double minimumOverlap);

// The minimum neighbours detection uses; the sweep shows the others beside it.
constexpr int kDetectionMinNeighbours = 3;

struct EvaluationSettings
{
    // Intersection over union from which a detection counts as finding a truth box.
    double minimumOverlap = 0.5;
    // The minimum neighbours tried, from 0 up to this.
    int largestMinNeighbours = 10;
};

// One image's score.
struct ImageEvaluation
{
    QString imagePath;
    // At the minimum neighbours detection uses.
    DetectionCounts counts;
    // At minimum neighbours 0, 1, ... largestMinNeighbours.
    std::vector<DetectionCounts> sweep;
    // Why the image or its box files could not be used; the image then counts nothing.
    QString problem;
};

// The truth boxes of the image for the label, in image pixels: the boxes of its box file whose
// label is exactly the label. A bad box line throws the conversion error naming the file.
std::vector<ImageRect> truthBoxesOf(const QString &imagePath, const QString &label);

// Scores a trained cascade file on images against the boxes labelled with the cascade's name,
// detecting as the window does (scale step 1.1, Canny pruning, smallest window 8 x 8). Safe to use
// from several threads at once: each thread gets its own detector.
class CascadeEvaluator
{
public:
    // Throws Error when the file is not a cascade the detector can load.
    CascadeEvaluator(const QString &cascadeFile, const QString &label, const EvaluationSettings &settings);
    ~CascadeEvaluator();
    CascadeEvaluator(const CascadeEvaluator &) = delete;
    CascadeEvaluator &operator=(const CascadeEvaluator &) = delete;

    const EvaluationSettings &settings() const { return m_settings; }
    // The detections of the image at each minimum neighbours from 0 to largestMinNeighbours, each
    // in reading order. Throws Error naming an image that cannot be decoded.
    std::vector<std::vector<ImageRect>> detectionsBySetting(const QString &imagePath) const;
    // The image's score; never throws: a problem is named in the result.
    ImageEvaluation evaluate(const QString &imagePath) const;

private:
    QString m_label;
    EvaluationSettings m_settings;
    QString m_cascadeFile;
    std::unique_ptr<ClassifierCache> m_classifiers;
};

// The images of a folder that are scored: those with a box file, in the image list's order.
struct EvaluationInputs
{
    QStringList images;
    int imagesWithoutBoxFile = 0;
};
EvaluationInputs evaluationInputs(const QString &folder);

// Scores the images on worker threads; the future reports progress, can be cancelled and holds
// one result per image in the images' order.
QFuture<ImageEvaluation> startEvaluation(std::shared_ptr<const CascadeEvaluator> evaluator, const QStringList &images);

// The whole score of a cascade on a folder.
struct CascadeEvaluation
{
    std::vector<ImageEvaluation> images;
    int imagesWithoutBoxFile = 0;
    DetectionCounts total;
    // The totals at minimum neighbours 0, 1, ...
    std::vector<DetectionCounts> sweep;
    // The images that could not be scored, each with what is wrong.
    QStringList problems;
};
CascadeEvaluation summarizeEvaluation(std::vector<ImageEvaluation> images, int imagesWithoutBoxFile);

} // namespace rastrel
