/*
 * Computes each LBP feature's 8-bit code on every sample. The constructor fills codes for the
 * first m_cachedFeatures features in parallel, feature after feature in the given storage. bins
 * returns a cached row, or for later features recomputes it into the caller's scratch. splitNode
 * packs the chosen left codes into the node's 32-bit words.
 */
#include "lbpcodes.h"

#include <opencv2/core/utility.hpp>

namespace rastrel::traincascade {

LbpCodes::LbpCodes(const std::vector<LbpOffsets>& features, const TrainingSamples& samples, size_t bufferBytes,
                   std::vector<std::uint8_t>& storage)
    : m_features(features),
      m_sums(samples.positionMajorSums()),
      m_sampleCount(samples.size()),
      m_cachedFeatures(keptFeatureCount(features.size(), samples.size(), bufferBytes))
{
    std::uint8_t* const cache = binStorage(storage, m_cachedFeatures, m_sampleCount);
    m_cache = cache;
    // Each feature writes only its own sampleCount-long slice, so parallel workers never share
    // output.
    cv::parallel_for_(cv::Range(0, m_cachedFeatures), [&](const cv::Range& range) {
        for (int f = range.start; f < range.end; ++f)
            m_features[f].codesOf(m_sums.data(), m_sampleCount, cache + size_t(f) * m_sampleCount);
    });
}

const std::uint8_t* LbpCodes::bins(int feature, std::vector<std::uint8_t>& scratch) const
{
    if (feature < m_cachedFeatures)
        return m_cache + size_t(feature) * m_sampleCount;
    // The returned pointer is valid only until the caller next changes scratch.
    scratch.resize(m_sampleCount);
    m_features[feature].codesOf(m_sums.data(), m_sampleCount, scratch.data());
    return scratch.data();
}

TreeNode LbpCodes::splitNode(int feature, const BinSet& leftBins) const
{
    TreeNode node;
    node.feature = feature;
    for (int code = 0; code < kBinCount; ++code) {
        // Code 37 sets bit 5 of word 1.
        if (leftBins.test(code))
            node.leftCodes[code >> 5] |= 1u << (code & 31);
    }
    return node;
}

} // namespace rastrel::traincascade
