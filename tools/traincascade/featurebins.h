#pragma once

#include "featurefamily.h"
#include "windowevaluation.h"

#include <cstdint>
#include <vector>

namespace rastrel::traincascade {

// Every Haar feature's value on every training window, reduced to one of 256 ordered bins. The
// binning is monotone (a higher value never lands in a lower bin): eight segments between
// quantiles of the feature's values, each cut into 32 equal parts, so that the bins follow the
// values' spread and a bin costs a few arithmetic operations.
//
// The bins are made from the values rounded to kValueResolution. Generated samples hold regions
// of exactly equal pixels, where a feature is exactly zero; a split between that zero and the
// nearest background window's value (a grey level or two away) would test pixel equality, which
// no photographed or compressed object repeats, and the stage would reject every real object.
// Rounding keeps every threshold at least a quarter of the resolution away from such a clump.
class FeatureBins : public StageFeatureValues {
public:
    // A few grey levels of a two-pixel difference in a window of ordinary contrast.
    static constexpr float kValueResolution = 5e-4f;

    // Keeps as many features' bins in memory as `bufferBytes` allows; the rest are recomputed
    // when asked for. The kept bins go into `storage` (see FeatureFamily::stageValues).
    FeatureBins(const std::vector<FeatureOffsets>& features, const TrainingSamples& samples, size_t bufferBytes,
                std::vector<std::uint8_t>& storage);

    int featureCount() const override { return static_cast<int>(m_features.size()); }
    int cachedFeatureCount() const override { return m_cachedFeatures; }
    bool categorical() const override { return false; }
    const std::uint8_t* bins(int feature, std::vector<std::uint8_t>& scratch) const override;
    // Splits at the threshold below; the left bins are those under the cut.
    TreeNode splitNode(int feature, const BinSet& leftBins) const override;

    // A threshold that splits the windows as "bin < bin" does: halfway between the highest value
    // below the bin and the lowest value from it on, so that a window's value v < threshold
    // exactly when its bin lies below (the detector's own test). Needs windows on both sides.
    float threshold(int feature, int bin) const;

    static constexpr int kSegments = 8;

private:
    struct Mapping {
        float knots[kSegments + 1]; // ascending quantiles, first and last the spread's ends
        float scales[kSegments];    // bins per unit of value inside each segment
    };
    void computeValues(int feature, std::vector<float>& values) const;
    void computeRoundedValues(int feature, std::vector<float>& values) const;
    Mapping computeMapping(const std::vector<float>& values) const;
    void binValues(const std::vector<float>& values, const Mapping& mapping, std::uint8_t* out) const;

    const std::vector<FeatureOffsets>& m_features;
    std::vector<int> m_sums; // position by position, see FeatureOffsets::valuesOf
    std::vector<int> m_tilted;
    std::vector<float> m_normFactors;
    int m_sampleCount;
    int m_cachedFeatures;
    const std::uint8_t* m_cache; // in the storage given, feature after feature
    std::vector<Mapping> m_uncachedMappings; // the features after the cached ones, whose bins are recomputed
};

} // namespace rastrel::traincascade
