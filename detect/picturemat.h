#pragma once

// OpenCV side of the pictures; included only by the files that decode and detect.

#include "detect/picture.h"

#include <opencv2/core.hpp>

namespace rastrel {

struct DecodedImage::Pixels
{
    // 8-bit grey or 8-bit BGR: what the detectors read.
    cv::Mat detectable;
    // The same pixels as 24-bit BGR; shares detectable's memory when that is colour already.
    cv::Mat colour;
};

} // namespace rastrel
