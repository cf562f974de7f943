#include "lbpcodes.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace rastrel::traincascade {

LbpCodes::LbpCodes(const std::vector<LbpOffsets>& features, const TrainingSamples& samples, size_t bufferBytes)
    : m_features(features), m_sums(samples.positionMajorSums()), m_sampleCount(samples.size())
{
    const size_t perFeature = std::max<size_t>(1, size_t(m_sampleCount));
    m_cachedFeatures = static_cast<int>(std::min(features.size(), bufferBytes / perFeature));
    m_cache.resize(size_t(m_cachedFeatures) * perFeature);
    cv::parallel_for_(cv::Range(0, m_cachedFeatures), [&](const cv::Range& range) {
        for (int f = range.start; f < range.end; ++f)
            m_features[f].codesOf(m_sums.data(), m_sampleCount, m_cache.data() + size_t(f) * m_sampleCount);
    });
}

const std::uint8_t* LbpCodes::bins(int feature, std::vector<std::uint8_t>& scratch) const
{
    if (feature < m_cachedFeatures)
        return m_cache.data() + size_t(feature) * m_sampleCount;
    scratch.resize(m_sampleCount);
    m_features[feature].codesOf(m_sums.data(), m_sampleCount, scratch.data());
    return scratch.data();
}

TreeNode LbpCodes::splitNode(int feature, const BinSet& leftBins) const
{
    TreeNode node;
    node.feature = feature;
    for (int code = 0; code < kBinCount; ++code) {
        if (leftBins.test(code))
            node.leftCodes[code >> 5] |= 1u << (code & 31);
    }
    return node;
}

} // namespace rastrel::traincascade
