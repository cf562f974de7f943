#pragma once

#include "windowevaluation.h"

#include <cstdint>
#include <vector>

namespace rastrel::traincascade {

// Every feature's value on every training window, reduced to its rank among at most 256 ordered
// bins. Computed once per stage and shared by every weak tree of the stage: a split search then
// only adds weights into 256 bins per feature. The bin edges are actual thresholds: a window's
// value v lies in a bin below k exactly when v < edge(k), the detector's own test.
class FeatureBins {
public:
    static constexpr int kBinCount = 256;

    // Keeps as many features' bins in memory as `bufferBytes` allows; the rest are recomputed
    // when asked for.
    FeatureBins(const std::vector<FeatureOffsets>& features, const TrainingSamples& samples, size_t bufferBytes);

    int featureCount() const { return static_cast<int>(m_features.size()); }
    int sampleCount() const { return m_sampleCount; }
    int cachedFeatureCount() const { return m_cachedFeatures; }

    // The bins of one feature for all windows; `scratch` holds them when they are not kept.
    const std::uint8_t* bins(int feature, std::vector<std::uint8_t>& scratch) const;
    // The value separating bin `bin - 1` from bin `bin` of a feature (1 <= bin < kBinCount).
    float edge(int feature, int bin) const;

private:
    struct Edges {
        float values[kBinCount]; // sorted; unused entries hold +infinity
    };
    void computeValues(int feature, std::vector<float>& values) const;
    Edges computeEdges(const std::vector<float>& values) const;
    void computeBins(int feature, std::uint8_t* out, std::vector<float>& values) const;

    const std::vector<FeatureOffsets>& m_features;
    const TrainingSamples& m_samples;
    int m_sampleCount;
    int m_cachedFeatures;
    std::vector<std::uint8_t> m_cache;
};

} // namespace rastrel::traincascade
