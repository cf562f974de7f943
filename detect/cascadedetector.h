#pragma once

// OpenCV side of detection; included only by the files that detect.

#include "base/imagerect.h"

#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <vector>

namespace rastrel {

// Loads a trained cascade file; returns why it cannot be used, or empty text when it loaded.
QString loadCascadeClassifier(cv::CascadeClassifier &classifier, const QString &cascadeFile);

// The detections of the classifier on 8-bit grey or BGR pixels with the settings every detection
// uses (scale step 1.1, Canny pruning, smallest window 8 x 8, no largest), in reading order (top,
// then left). Throws Error naming the file when the detector fails.
std::vector<ImageRect> detectObjects(cv::CascadeClassifier &classifier, const cv::Mat &pixels, int minNeighbours,
    const QString &cascadeFile);

// Groups raw detections (found with minimum neighbours 0) as detection with minNeighbours does;
// the result is in reading order.
std::vector<ImageRect> groupDetections(const std::vector<ImageRect> &raw, int minNeighbours);

} // namespace rastrel
