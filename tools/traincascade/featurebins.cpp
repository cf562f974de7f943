#include "featurebins.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace rastrel::traincascade {

namespace {

// Edges come from an even spread of at most this many windows: enough for 255 quantiles, and
// sorting it stays cheap next to evaluating the feature on every window.
constexpr int kEdgeSampleCount = 512;

// Sorts by the floats' bit patterns, turned so that unsigned order is numeric order, a byte per
// pass: several times faster than a comparison sort for a few hundred values.
void sortFloats(float* values, int count)
{
    std::uint32_t keys[kEdgeSampleCount], other[kEdgeSampleCount];
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        keys[i] = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    }
    std::uint32_t* from = keys;
    std::uint32_t* to = other;
    for (int shift = 0; shift < 32; shift += 8) {
        int counts[257] = {};
        for (int i = 0; i < count; ++i)
            ++counts[((from[i] >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            counts[b + 1] += counts[b];
        for (int i = 0; i < count; ++i)
            to[counts[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bits = from[i] & 0x80000000u ? from[i] & 0x7FFFFFFFu : ~from[i];
        std::memcpy(&values[i], &bits, sizeof bits);
    }
}

} // namespace

FeatureBins::FeatureBins(const std::vector<FeatureOffsets>& features, const TrainingSamples& samples,
                         size_t bufferBytes)
    : m_features(features), m_samples(samples), m_sampleCount(samples.size())
{
    const size_t perFeature = std::max<size_t>(1, size_t(m_sampleCount));
    m_cachedFeatures = static_cast<int>(std::min(features.size(), bufferBytes / perFeature));
    m_cache.resize(size_t(m_cachedFeatures) * perFeature);
    cv::parallel_for_(cv::Range(0, m_cachedFeatures), [&](const cv::Range& range) {
        std::vector<float> values;
        for (int f = range.start; f < range.end; ++f)
            computeBins(f, m_cache.data() + size_t(f) * m_sampleCount, values);
    });
}

void FeatureBins::computeValues(int feature, std::vector<float>& values) const
{
    const FeatureOffsets& offsets = m_features[feature];
    values.resize(m_sampleCount);
    for (int i = 0; i < m_sampleCount; ++i)
        values[i] = m_samples.featureValue(offsets, i);
}

FeatureBins::Edges FeatureBins::computeEdges(const std::vector<float>& values) const
{
    const int spreadCount = std::min(m_sampleCount, kEdgeSampleCount);
    float spread[kEdgeSampleCount];
    for (int i = 0; i < spreadCount; ++i)
        spread[i] = values[static_cast<size_t>(int64_t(i) * m_sampleCount / spreadCount)];
    sortFloats(spread, spreadCount);

    Edges edges;
    std::fill(std::begin(edges.values), std::end(edges.values), std::numeric_limits<float>::infinity());
    int count = 0;
    for (int q = 1; q < kBinCount && count < kBinCount - 1; ++q) {
        const int upper = static_cast<int>(int64_t(q) * spreadCount / kBinCount);
        if (upper <= 0 || upper >= spreadCount)
            continue;
        const float below = spread[upper - 1];
        const float above = spread[upper];
        if (!(above > below))
            continue;
        // Halfway between two neighbouring values, unless rounding lands on the lower one.
        float edge = below + (above - below) * 0.5f;
        if (!(edge > below))
            edge = above;
        if (count > 0 && !(edge > edges.values[count - 1]))
            continue;
        edges.values[count++] = edge;
    }
    return edges;
}

void FeatureBins::computeBins(int feature, std::uint8_t* out, std::vector<float>& values) const
{
    computeValues(feature, values);
    const Edges edges = computeEdges(values);
    for (int i = 0; i < m_sampleCount; ++i) {
        const float value = values[i];
        // Number of edges not above the value, by a branch-free binary search over 255 edges
        // padded with +infinity.
        int bin = 0;
        for (int step = kBinCount / 2; step > 0; step /= 2)
            bin += edges.values[bin + step - 1] <= value ? step : 0;
        out[i] = static_cast<std::uint8_t>(bin);
    }
}

const std::uint8_t* FeatureBins::bins(int feature, std::vector<std::uint8_t>& scratch) const
{
    if (feature < m_cachedFeatures)
        return m_cache.data() + size_t(feature) * m_sampleCount;
    scratch.resize(m_sampleCount);
    std::vector<float> values;
    computeBins(feature, scratch.data(), values);
    return scratch.data();
}

float FeatureBins::edge(int feature, int bin) const
{
    std::vector<float> values;
    computeValues(feature, values);
    return computeEdges(values).values[bin - 1];
}

} // namespace rastrel::traincascade
