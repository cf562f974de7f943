#pragma once

#include "featurefamily.h"
#include "lbpfeature.h"
#include "windowevaluation.h"

#include <cstdint>
#include <vector>

namespace rastrel::traincascade {

// Every LBP feature's code on every training window: the code is the bin, with no order between
// codes, so a tree node may send any subset of the 256 codes to its left child.
class LbpCodes : public StageFeatureValues {
public:
    // Keeps as many features' codes in memory as `bufferBytes` allows; the rest are recomputed
    // when asked for.
    LbpCodes(const std::vector<LbpOffsets>& features, const TrainingSamples& samples, size_t bufferBytes,
             std::vector<std::uint8_t>& storage);

    int featureCount() const override { return static_cast<int>(m_features.size()); }
    int cachedFeatureCount() const override { return m_cachedFeatures; }
    bool categorical() const override { return true; }
    const std::uint8_t* bins(int feature, std::vector<std::uint8_t>& scratch) const override;
    TreeNode splitNode(int feature, const BinSet& leftBins) const override;

private:
    const std::vector<LbpOffsets>& m_features;
    std::vector<int> m_sums; // position by position, see LbpOffsets::codesOf
    int m_sampleCount;
    int m_cachedFeatures;
    const std::uint8_t* m_cache; // in the storage given, feature after feature
};

} // namespace rastrel::traincascade
