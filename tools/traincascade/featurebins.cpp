#include "featurebins.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rastrel::traincascade {

namespace {

// The segments' knots come from an even spread of at most this many windows: plenty for eight
// quantiles, and sorting it stays cheap next to evaluating the feature on every window.
constexpr int kSpreadCount = 256;

// Sorts by the floats' bit patterns, turned so that unsigned order is numeric order, a byte per
// pass: several times faster than a comparison sort for a few hundred values.
void sortFloats(float* values, int count)
{
    std::uint32_t keys[kSpreadCount], other[kSpreadCount];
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

constexpr int kSegments = FeatureBins::kSegments;
constexpr int kBinsPerSegment = FeatureBins::kBinCount / kSegments;

// Eight windows at a time; where the processor has 256-bit vector registers, in one. Lane by
// lane the arithmetic is the scalar one, so the bins are the same whatever the vector width.
constexpr int kLanes = 8;
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int32_t Lanes __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
typedef std::uint8_t Bytes __attribute__((vector_size(kLanes)));

// Each value rounded to a whole multiple of `resolution`, halves to even as std::nearbyint does,
// but eight at a time: adding and taking away 1.5 * 2^23 leaves a float's whole part, rounded in
// the processor's default mode, for any magnitude under 2^22 steps. Normalised feature values stay
// far below that; larger ones are kept as they are.
RASTREL_WIDE_VECTOR_CLONES void roundToResolution(float* values, int count, float resolution)
{
    const Floats zero = {};
    const Floats wholeShift = zero + 12582912.0f;
    const Floats wholeAbove = zero + 4194304.0f;
    for (int i = 0; i < count; i += kLanes) {
        const int lanes = std::min(kLanes, count - i);
        Floats steps = {};
        if (lanes == kLanes)
            std::memcpy(&steps, values + i, sizeof steps);
        else
            std::memcpy(&steps, values + i, sizeof(float) * size_t(lanes));
        steps /= resolution;
        const Floats whole = (steps + wholeShift) - wholeShift;
        const Floats magnitude = steps < zero ? -steps : steps;
        const Floats rounded = (magnitude < wholeAbove ? whole : steps) * resolution;
        if (lanes == kLanes)
            std::memcpy(values + i, &rounded, sizeof rounded);
        else
            std::memcpy(values + i, &rounded, sizeof(float) * size_t(lanes));
    }
}

// The bin of each value: the segment between the knots it lies in, then its place inside the
// segment, cut into kBinsPerSegment equal parts.
RASTREL_WIDE_VECTOR_CLONES void binSegments(const float* values, int count, const float* knotValues,
                                            const float* scaleValues, std::uint8_t* out)
{
    Floats knots[kSegments], scales[kSegments];
    for (int k = 0; k < kSegments; ++k) {
        knots[k] = Floats{} + knotValues[k];
        scales[k] = Floats{} + scaleValues[k];
    }
    const Floats zero = {};
    // The largest float below the segment's width in bins keeps each segment's last bin its own.
    const Floats segmentEnd = zero + std::nextafter(float(kBinsPerSegment), 0.0f);
    for (int i = 0; i < count; i += kLanes) {
        const int lanes = std::min(kLanes, count - i);
        Floats value = {};
        if (lanes == kLanes) {
            std::memcpy(&value, values + i, sizeof value);
        } else { // the last few values, padded
            float padded[kLanes] = {};
            std::memcpy(padded, values + i, sizeof(float) * size_t(lanes));
            std::memcpy(&value, padded, sizeof value);
        }
        Lanes segment = {};
        Floats start = knots[0];
        Floats scale = scales[0];
        for (int k = 1; k < kSegments; ++k) {
            const Lanes above = value >= knots[k];
            segment -= above; // a true lane is -1
            start = above ? knots[k] : start;
            scale = above ? scales[k] : scale;
        }
        Floats offset = (value - start) * scale;
        offset = offset >= zero ? offset : zero; // a NaN lands in the segment's first bin
        offset = offset > segmentEnd ? segmentEnd : offset;
        const Lanes bin = segment * kBinsPerSegment + __builtin_convertvector(offset, Lanes);
        const Bytes bytes = __builtin_convertvector(bin, Bytes);
        std::memcpy(out + i, &bytes, size_t(lanes));
    }
}

} // namespace

FeatureBins::FeatureBins(const std::vector<FeatureOffsets>& features, const TrainingSamples& samples,
                         size_t bufferBytes, std::vector<std::uint8_t>& storage)
    : m_features(features),
      m_sums(samples.positionMajorSums()),
      m_tilted(samples.positionMajorTilted()),
      m_normFactors(samples.normFactors(), samples.normFactors() + samples.size()),
      m_sampleCount(samples.size()),
      m_cachedFeatures(keptFeatureCount(features.size(), samples.size(), bufferBytes))
{
    std::uint8_t* const cache = binStorage(storage, m_cachedFeatures, m_sampleCount);
    m_cache = cache;
    m_uncachedMappings.resize(features.size() - size_t(m_cachedFeatures));
    cv::parallel_for_(cv::Range(0, featureCount()), [&](const cv::Range& range) {
        std::vector<float> values;
        for (int f = range.start; f < range.end; ++f) {
            computeRoundedValues(f, values);
            const Mapping mapping = computeMapping(values);
            if (f < m_cachedFeatures)
                binValues(values, mapping, cache + size_t(f) * m_sampleCount);
            else
                m_uncachedMappings[size_t(f - m_cachedFeatures)] = mapping;
        }
    });
}

void FeatureBins::computeValues(int feature, std::vector<float>& values) const
{
    const FeatureOffsets& offsets = m_features[feature];
    values.resize(m_sampleCount);
    offsets.valuesOf(offsets.tilted() ? m_tilted.data() : m_sums.data(), m_sampleCount, m_normFactors.data(),
                     values.data());
}

void FeatureBins::computeRoundedValues(int feature, std::vector<float>& values) const
{
    computeValues(feature, values);
    // Values closer than the resolution share a bin, so that no split tells them apart.
    roundToResolution(values.data(), m_sampleCount, kValueResolution);
}

FeatureBins::Mapping FeatureBins::computeMapping(const std::vector<float>& values) const
{
    const int spreadCount = std::min(m_sampleCount, kSpreadCount);
    float spread[kSpreadCount];
    for (int i = 0; i < spreadCount; ++i)
        spread[i] = values[static_cast<size_t>(int64_t(i) * m_sampleCount / spreadCount)];
    sortFloats(spread, spreadCount);

    Mapping mapping;
    for (int k = 0; k <= kSegments; ++k)
        mapping.knots[k] = spread[std::min(spreadCount - 1, k * spreadCount / kSegments)];
    constexpr float kBinsPerSegment = kBinCount / kSegments;
    for (int k = 0; k < kSegments; ++k) {
        const float width = mapping.knots[k + 1] - mapping.knots[k];
        mapping.scales[k] = width > 0 ? kBinsPerSegment / width : 0.0f;
    }
    return mapping;
}

void FeatureBins::binValues(const std::vector<float>& values, const Mapping& mapping, std::uint8_t* out) const
{
    binSegments(values.data(), m_sampleCount, mapping.knots, mapping.scales, out);
}

const std::uint8_t* FeatureBins::bins(int feature, std::vector<std::uint8_t>& scratch) const
{
    if (feature < m_cachedFeatures)
        return m_cache + size_t(feature) * m_sampleCount;
    scratch.resize(m_sampleCount);
    thread_local std::vector<float> values; // asked for once per feature and tree: no allocation each time
    computeRoundedValues(feature, values);
    binValues(values, m_uncachedMappings[size_t(feature - m_cachedFeatures)], scratch.data());
    return scratch.data();
}

TreeNode FeatureBins::splitNode(int feature, const BinSet& leftBins) const
{
    TreeNode node;
    node.feature = feature;
    node.threshold = threshold(feature, static_cast<int>(leftBins.count()));
    return node;
}

float FeatureBins::threshold(int feature, int bin) const
{
    std::vector<float> values;
    std::vector<std::uint8_t> scratch;
    computeValues(feature, values);
    const std::uint8_t* featureBins = bins(feature, scratch);
    float highestBelow = -std::numeric_limits<float>::infinity();
    float lowestAbove = std::numeric_limits<float>::infinity();
    for (int i = 0; i < m_sampleCount; ++i) {
        if (featureBins[i] < bin)
            highestBelow = std::max(highestBelow, values[i]);
        else
            lowestAbove = std::min(lowestAbove, values[i]);
    }
    const float halfway = highestBelow + (lowestAbove - highestBelow) * 0.5f;
    return halfway > highestBelow && halfway <= lowestAbove ? halfway : lowestAbove;
}

} // namespace rastrel::traincascade
