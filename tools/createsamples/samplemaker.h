#pragma once

#include "options.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>

namespace rastrel {

class BackgroundSet;
class VecFileWriter;

// Makes samples of one object image: the object in grey, turned in 3-D within the angle limits and
// seen in perspective, its pixels within bgcolor +- bgthresh transparent, brightened or darkened by
// up to maxidev, optionally inverted, over a random window of a random background at a random
// scale, and shrunk to the sample size with area averaging.
class SampleMaker
{
public:
    // object: CV_8UC1, not empty.
    SampleMaker(const cv::Mat &object, const SampleOptions &options);

    // The same seed and index always give the same sample, whatever thread makes it and in
    // which order, so a seeded run is reproducible on any number of cores.
    cv::Mat make(const BackgroundSet &backgrounds, std::uint64_t seed, std::uint64_t index) const;

    cv::Size sampleSize() const { return m_sampleSize; }

private:
    cv::Mat m_object; // shrunk once to a few times the sample size
    cv::Mat m_alpha;  // 255 where the object is opaque, shrunk alike
    cv::Size m_sampleSize;
    double m_maxXAngle;
    double m_maxYAngle;
    double m_maxZAngle;
    int m_maxIntensityDeviation;
    bool m_invert;
    bool m_randomInvert;
};

// Appends samples 0 to count - 1 to the writer in order, making them on up to `threads` threads.
void writeSamples(const SampleMaker &maker, const BackgroundSet &backgrounds, std::uint64_t seed, int count,
    unsigned threads, VecFileWriter &writer);

} // namespace rastrel
