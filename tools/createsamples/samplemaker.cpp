#include "samplemaker.h"

#include "backgrounds.h"
#include "parallel.h"
#include "vecfile.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace rastrel {

namespace {

// The object is drawn at up to this many times the sample size and then area-averaged down, which
// keeps fine detail from aliasing.
constexpr double kOversampling = 4.0;
// The camera's distance from the object, in object sizes; it sets how strongly a tilted object
// narrows towards its far edge.
constexpr double kViewDistance = 2.0;

cv::Matx33d rotationX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {1, 0, 0, 0, c, -s, 0, s, c};
}

cv::Matx33d rotationY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}

cv::Matx33d rotationZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

std::mt19937 sampleRandom(std::uint64_t seed, std::uint64_t index)
{
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
        static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
    return std::mt19937(sequence);
}

double symmetric(std::mt19937 &random, double limit)
{
    return limit * std::uniform_real_distribution<double>(-1.0, 1.0)(random);
}

// A random window of the background with the sample's proportions, from the sample's own size up
// to the largest that fits, every octave of scale equally likely. A background smaller than the
// sample is used whole.
cv::Rect backgroundWindow(std::mt19937 &random, cv::Size background, cv::Size sample)
{
    const double largest = std::min(double(background.width) / sample.width, double(background.height) / sample.height);
    if (largest <= 1.0)
        return cv::Rect(cv::Point(), background);
    const double scale = std::exp(std::uniform_real_distribution<double>(0.0, std::log(largest))(random));
    const int width = std::clamp(int(std::lround(sample.width * scale)), 1, background.width);
    const int height = std::clamp(int(std::lround(sample.height * scale)), 1, background.height);
    const int x = std::uniform_int_distribution<int>(0, background.width - width)(random);
    const int y = std::uniform_int_distribution<int>(0, background.height - height)(random);
    return {x, y, width, height};
}

// out = background where alpha is 0, object where alpha is 255, blended between.
cv::Mat blend(const cv::Mat &background, const cv::Mat &object, const cv::Mat &alpha)
{
    cv::Mat out(background.size(), CV_8UC1);
    for (int y = 0; y < out.rows; ++y) {
        const std::uint8_t *b = background.ptr<std::uint8_t>(y);
        const std::uint8_t *o = object.ptr<std::uint8_t>(y);
        const std::uint8_t *a = alpha.ptr<std::uint8_t>(y);
        std::uint8_t *result = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < out.cols; ++x)
            result[x] = static_cast<std::uint8_t>((b[x] * (255 - a[x]) + o[x] * a[x] + 127) / 255);
    }
    return out;
}

} // namespace

SampleMaker::SampleMaker(const cv::Mat &object, const SampleOptions &options)
    : m_sampleSize(options.width, options.height)
    , m_maxXAngle(options.maxXAngle)
    , m_maxYAngle(options.maxYAngle)
    , m_maxZAngle(options.maxZAngle)
    , m_maxIntensityDeviation(options.maxIntensityDeviation)
    , m_invert(options.invert)
    , m_randomInvert(options.randomInvert)
{
    CV_Assert(object.type() == CV_8UC1 && !object.empty());
    cv::Mat distance;
    cv::absdiff(object, cv::Scalar(options.backgroundColor), distance);
    cv::Mat opaque;
    cv::compare(distance, cv::Scalar(options.backgroundThreshold), opaque, cv::CMP_GT);

    const double fit = std::min(double(m_sampleSize.width) / object.cols, double(m_sampleSize.height) / object.rows);
    const double scale = kOversampling * fit;
    if (scale < 1.0) {
        // The size cv::resize would pick for the scale.
        const cv::Size shrunk(cvRound(object.cols * scale), cvRound(object.rows * scale));
        if (shrunk.width < 1 || shrunk.height < 1)
            throw std::runtime_error("the object image " + options.objectImage + " is " + std::to_string(object.cols)
                + " x " + std::to_string(object.rows) + " pixels: fitted into a " + std::to_string(options.width) + " x "
                + std::to_string(options.height)
                + " sample it would be less than a pixel across; use an image with the sample's proportions");
        cv::resize(object, m_object, cv::Size(), scale, scale, cv::INTER_AREA);
        cv::resize(opaque, m_alpha, m_object.size(), 0, 0, cv::INTER_AREA);
    } else {
        m_object = object.clone();
        m_alpha = opaque;
    }
}

cv::Mat SampleMaker::make(const BackgroundSet &backgrounds, std::uint64_t seed, std::uint64_t index) const
{
    std::mt19937 random = sampleRandom(seed, index);
    const cv::Matx33d rotation = rotationZ(symmetric(random, m_maxZAngle)) * rotationY(symmetric(random, m_maxYAngle))
        * rotationX(symmetric(random, m_maxXAngle));
    const int offset = std::uniform_int_distribution<int>(-m_maxIntensityDeviation, m_maxIntensityDeviation)(random);
    const bool inverted = m_randomInvert ? std::bernoulli_distribution(0.5)(random) : m_invert;
    const cv::Mat &background
        = backgrounds.at(std::uniform_int_distribution<size_t>(0, backgrounds.size() - 1)(random));

    // Turn the object about its centre, place it kViewDistance object sizes in front of the camera
    // and project its corners; the camera's focal length equals that distance, so an unturned
    // object keeps its size.
    const double width = m_object.cols, height = m_object.rows;
    const double distance = kViewDistance * std::max(width, height);
    const std::array<cv::Point2d, 4> corners{{{0, 0}, {width, 0}, {width, height}, {0, height}}};
    std::array<cv::Point2d, 4> projected;
    for (size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d turned = rotation * cv::Vec3d(corners[i].x - width / 2, corners[i].y - height / 2, 0.0);
        const double depth = turned[2] + distance; // positive: the distance exceeds half the diagonal
        projected[i] = {distance * turned[0] / depth, distance * turned[1] / depth};
    }
    double left = projected[0].x, right = left, top = projected[0].y, bottom = top;
    for (const cv::Point2d &point : projected) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }

    // The sample window: the object's box widened to the sample's proportions and centred on it,
    // enlarged when needed to at least the sample's size.
    const double aspect = double(m_sampleSize.width) / m_sampleSize.height;
    double windowWidth = std::max(right - left, (bottom - top) * aspect);
    const double enlargement = std::max(1.0, m_sampleSize.width / windowWidth);
    windowWidth *= enlargement;
    const cv::Size window(int(std::ceil(windowWidth)), int(std::ceil(windowWidth / aspect)));
    const cv::Point2d shift((window.width - (right - left) * enlargement) / 2.0,
        (window.height - (bottom - top) * enlargement) / 2.0);

    // Pixel centres lie half a pixel inside the corners.
    std::array<cv::Point2f, 4> from, to;
    for (size_t i = 0; i < corners.size(); ++i) {
        from[i] = cv::Point2f(float(corners[i].x - 0.5), float(corners[i].y - 0.5));
        const cv::Point2d placed = (projected[i] - cv::Point2d(left, top)) * enlargement + shift;
        to[i] = cv::Point2f(float(placed.x - 0.5), float(placed.y - 0.5));
    }
    const cv::Mat homography = cv::getPerspectiveTransform(from.data(), to.data());

    cv::Mat appearance;
    m_object.convertTo(appearance, CV_8U, inverted ? -1.0 : 1.0, (inverted ? 255.0 : 0.0) + offset);
    cv::Mat objectLayer, alphaLayer, backgroundLayer;
    // The object's edge pixels repeat outwards so that blending at the soft alpha edge adds no dark rim.
    cv::warpPerspective(appearance, objectLayer, homography, window, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::warpPerspective(m_alpha, alphaLayer, homography, window, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::resize(background(backgroundWindow(random, background.size(), m_sampleSize)), backgroundLayer, window, 0, 0,
        cv::INTER_AREA);

    cv::Mat sample;
    cv::resize(blend(backgroundLayer, objectLayer, alphaLayer), sample, m_sampleSize, 0, 0, cv::INTER_AREA);
    return sample;
}

void writeSamples(const SampleMaker &maker, const BackgroundSet &backgrounds, std::uint64_t seed, int count,
    unsigned threads, VecFileWriter &writer)
{
    // Batches keep memory flat for any count: each is made in parallel, then written in order.
    const size_t sampleBytes = size_t(maker.sampleSize().area());
    const size_t batchSize = std::max<size_t>(threads, std::min<size_t>(4096, (size_t(32) << 20) / sampleBytes));
    std::vector<cv::Mat> batch;
    for (size_t first = 0; first < size_t(count); first += batchSize) {
        batch.assign(std::min(batchSize, size_t(count) - first), cv::Mat());
        forEachInParallel(
            batch.size(), threads, [&](size_t i) { batch[i] = maker.make(backgrounds, seed, first + i); });
        for (const cv::Mat &sample : batch)
            writer.append(sample);
    }
}

} // namespace rastrel
