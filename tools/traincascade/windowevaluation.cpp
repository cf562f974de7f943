/*
 * Computes what Haar training evaluates on each window: the integral images of a grey window, a
 * contrast factor that also rejects flat windows, and feature values read through precomputed
 * corner offsets. TrainingSamples turns each accepted window into stored integrals, a factor and a
 * label, appended one window after another. positionMajor reorders the integrals so that
 * FeatureOffsets::valuesOf can evaluate one feature across all windows with adjacent reads.
 */
#include "windowevaluation.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace rastrel::traincascade {

namespace {

// An integral-sized matrix over `storage`, which grows when it is too small. cv::integral writes
// into a matrix of the right size and type without allocating.
cv::Mat integralOver(std::vector<int>& storage, const cv::Mat& grey)
{
    // An integral has one more row and column than the picture, so a 24 x 24 window needs 25 * 25
    // = 625 ints.
    const size_t area = size_t(grey.rows + 1) * size_t(grey.cols + 1);
    if (storage.size() < area) {
        // Clearing and shrinking first frees the old buffer instead of copying its contents into
        // the larger one; cv::integral overwrites every element anyway. Storage only grows, so
        // later smaller pictures reuse it.
        storage.clear();
        storage.shrink_to_fit();
        storage.resize(area);
    }
    // The Mat wraps `storage` without owning it and stays valid only until that vector is resized.
    return cv::Mat(grey.rows + 1, grey.cols + 1, CV_32S, storage.data());
}

} // namespace

void IntegralImages::compute(const cv::Mat& grey, bool withTilted)
{
    sum = integralOver(m_sumStorage, grey);
    squaredSum = integralOver(m_squaredSumStorage, grey);
    if (withTilted) {
        tiltedSum = integralOver(m_tiltedStorage, grey);
        // The matrices must wrap their storage before this call, so that cv::integral fills them
        // in place instead of allocating new ones.
        cv::integral(grey, sum, squaredSum, tiltedSum, CV_32S, CV_32S);
    } else {
        cv::integral(grey, sum, squaredSum, CV_32S, CV_32S);
        // Released so that no tilted sum from an earlier picture is left in place.
        tiltedSum.release();
    }
}

bool windowNormFactor(const int* sum, const int* squaredSum, int stride, int width, int height, float& factor)
{
    // The inner rectangle (1, 1, width - 2, height - 2).
    const int topLeft = stride + 1;
    // Corner offsets in the integral, relative to the window's top-left entry.
    const int topRight = stride + width - 1;
    const int bottomLeft = (height - 1) * stride + 1;
    const int bottomRight = (height - 1) * stride + width - 1;
    auto corners = [&](const int* p) {
        // Unsigned arithmetic wraps instead of overflowing, so the rectangle sum is exact even
        // when the 32-bit integral entries have wrapped.
        return static_cast<std::uint32_t>(p[topLeft]) - static_cast<std::uint32_t>(p[topRight])
             - static_cast<std::uint32_t>(p[bottomLeft]) + static_cast<std::uint32_t>(p[bottomRight]);
    };
    const int valueSum = static_cast<int>(corners(sum));
    const std::uint32_t squareSum = corners(squaredSum);
    const double area = double(width - 2) * (height - 2);
    // spread is area squared times the variance of the inner pixels: area * sum of squares minus
    // the squared sum.
    double spread = area * squareSum - double(valueSum) * valueSum;
    // Most background windows are flat; under 99 area^2 the test below fails by a wide margin
    // (area / sqrt(spread) > 0.1005), so the root and division are left out for them.
    if (spread <= 99.0 * area * area) {
        factor = 1.0f;
        return false;
    }
    spread = std::sqrt(spread);
    factor = static_cast<float>(1.0 / spread);
    // area / sqrt(spread) is one over the standard deviation, so a window passes only when the
    // deviation exceeds 10 grey levels; the early exit above covers deviations up to about 9.95.
    return area * factor < 1e-1;
}

FeatureOffsets::FeatureOffsets(const HaarFeature& feature, int stride) : m_tilted(feature.tilted)
{
    for (int i = 0; i < feature.rectCount; ++i) {
        const HaarRect& r = feature.rects[i];
        int* o = m_offsets[i];
        if (feature.tilted) {
            // The corners of a rectangle turned by 45 degrees: the top at (x, y), the corners
            // reached by going `height` and `width` rows down toward the left and the right, and
            // the bottom reached by both; weightedSums combines them with the same signs as
            // upright corners.
            o[0] = r.y * stride + r.x;
            o[1] = (r.y + r.height) * stride + r.x - r.height;
            o[2] = (r.y + r.width) * stride + r.x + r.width;
            o[3] = (r.y + r.width + r.height) * stride + r.x + r.width - r.height;
        } else {
            // Upright corners in the order top-left, top-right, bottom-left, bottom-right,
            // matching the + - - + signs in weightedSums.
            o[0] = r.y * stride + r.x;
            o[1] = r.y * stride + r.x + r.width;
            o[2] = (r.y + r.height) * stride + r.x;
            o[3] = (r.y + r.height) * stride + r.x + r.width;
        }
        m_weights[i] = r.weight;
    }
}

namespace {

// The weighted rectangle sums of a feature on `count` windows whose integrals lie position by
// position; eight windows at a time where the processor has 256-bit vector registers. Lane by
// lane the arithmetic is the scalar one.
RASTREL_WIDE_VECTOR_CLONES void weightedSums(const int* integrals, int count, const int (*offsets)[4],
                                             const float* weights, const float* normFactors, float* out)
{
    auto rect = [&](int r, int i) {
        const int* o = offsets[r];
        // In position-major storage, position p of window i lies at p * count + i, so consecutive
        // windows are adjacent in memory.
        const auto sum = static_cast<std::uint32_t>(integrals[size_t(o[0]) * count + i])
                       - static_cast<std::uint32_t>(integrals[size_t(o[1]) * count + i])
                       - static_cast<std::uint32_t>(integrals[size_t(o[2]) * count + i])
                       + static_cast<std::uint32_t>(integrals[size_t(o[3]) * count + i]);
        // Casting the wrapped unsigned difference back to int recovers the signed rectangle sum.
        return static_cast<float>(static_cast<int>(sum));
    };
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
    // A zero third weight skips the third rectangle's four reads.
    if (w2 != 0.0f) {
        for (int i = 0; i < count; ++i) {
            float value = w0 * rect(0, i) + w1 * rect(1, i);
            value += w2 * rect(2, i);
            // Multiplying by the window's factor divides out its contrast; raw windows carry
            // factor 1.
            out[i] = value * normFactors[i];
        }
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = (w0 * rect(0, i) + w1 * rect(1, i)) * normFactors[i];
    }
}

} // namespace

void FeatureOffsets::valuesOf(const int* integrals, int count, const float* normFactors, float* out) const
{
    weightedSums(integrals, count, m_offsets, m_weights, normFactors, out);
}

std::vector<FeatureOffsets> compileFeatures(const std::vector<HaarFeature>& features, int stride)
{
    std::vector<FeatureOffsets> compiled;
    compiled.reserve(features.size());
    for (const HaarFeature& feature : features)
        compiled.emplace_back(feature, stride);
    return compiled;
}

TrainingSamples::TrainingSamples(int width, int height, bool withTilted, WindowForm form)
    : m_width(width), m_height(height), m_withTilted(withTilted), m_form(form),
      m_integralArea(size_t(width + 1) * (height + 1))
{
}

bool TrainingSamples::prepare(const std::uint8_t* pixels, float& factor)
{
    // The Mat wraps the caller's pixels without copying; the const_cast is needed only because
    // cv::Mat takes a non-const pointer.
    const cv::Mat window(m_height, m_width, CV_8U, const_cast<std::uint8_t*>(pixels));
    m_scratch.compute(window, m_withTilted);
    // Raw windows are always kept with factor 1; only the other forms can reject a flat window.
    if (m_form == WindowForm::Raw) {
        factor = 1.0f;
        return true;
    }
    return windowNormFactor(m_scratch.sumAt(0, 0), m_scratch.squaredSumAt(0, 0), stride(), m_width, m_height,
                            factor);
}

bool TrainingSamples::add(const std::uint8_t* pixels, bool positive)
{
    float factor = 0;
    if (!prepare(pixels, factor))
        return false;
    // The integral is copied out of the scratch buffers, which the next prepare overwrites.
    const int* sum = m_scratch.sum.ptr<int>();
    // Each window appends m_integralArea ints, so window i starts at i * m_integralArea; squared
    // sums are used only for the factor and are not stored.
    m_sums.insert(m_sums.end(), sum, sum + m_integralArea);
    if (m_withTilted) {
        const int* tilted = m_scratch.tiltedSum.ptr<int>();
        m_tilted.insert(m_tilted.end(), tilted, tilted + m_integralArea);
    }
    m_normFactors.push_back(factor);
    m_labels.push_back(positive ? 1 : 0);
    return true;
}

std::vector<int> TrainingSamples::positionMajor(const std::vector<int>& windowMajor) const
{
    const size_t count = m_labels.size();
    // Only a vector of the full window-major size is transposed; when tilted sums are off, that
    // vector is empty and an empty result is returned.
    if (windowMajor.size() != count * m_integralArea)
        return {}; // tilted sums not kept
    std::vector<int> transposed(windowMajor.size());
    for (size_t i = 0; i < count; ++i) {
        // With 3 windows, position 5 of window 2 moves from index 2 * area + 5 to 5 * 3 + 2 = 17.
        for (size_t p = 0; p < m_integralArea; ++p)
            transposed[p * count + i] = windowMajor[i * m_integralArea + p];
    }
    return transposed;
}

void TrainingSamples::removeLast()
{
    // Undoes one add by shrinking each array by one window's share; it needs at least one stored
    // window.
    m_sums.resize(m_sums.size() - m_integralArea);
    if (m_withTilted)
        m_tilted.resize(m_tilted.size() - m_integralArea);
    m_normFactors.pop_back();
    m_labels.pop_back();
}

void TrainingSamples::clear()
{
    // clear keeps the vectors' capacity, so refilling reuses the buffers.
    m_sums.clear();
    m_tilted.clear();
    m_normFactors.clear();
    m_labels.clear();
}

} // namespace rastrel::traincascade
