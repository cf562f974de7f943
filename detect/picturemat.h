#pragma once

// OpenCV side of the pictures; included only by the files that decode and detect.

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

namespace rastrel {

// Decodes unchanged; an empty matrix when the file cannot be decoded.
cv::Mat decodeImageFile(const QString &path);

// The picture of a decoded image. It shares the matrix's pixels, so draw into a clone.
QImage pictureFromMat(const cv::Mat &image);

} // namespace rastrel
