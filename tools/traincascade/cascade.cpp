/*
 * Builds a cascade from trained stages and evaluates it on windows. appendStage rewrites each
 * node's feature index from its stage's own list to the cascade-wide list, adding features not yet
 * present, so all stages share one table per feature family. CascadeEvaluator prepares those
 * features for one stride. It then runs the stages in order on a window, stopping at the first
 * stage that rejects it.
 */
#include "cascade.h"

#include <algorithm>

namespace rastrel::traincascade {

int Cascade::featureIndex(const HaarFeature& feature)
{
    // A linear search keeps each distinct feature once, so building the list costs time quadratic
    // in its length.
    const auto found = std::find(features.begin(), features.end(), feature);
    if (found != features.end())
        return static_cast<int>(found - features.begin());
    features.push_back(feature);
    return static_cast<int>(features.size()) - 1;
}

int Cascade::featureIndex(const LbpFeature& feature)
{
    const auto found = std::find(lbpFeatures.begin(), lbpFeatures.end(), feature);
    if (found != lbpFeatures.end())
        return static_cast<int>(found - lbpFeatures.begin());
    lbpFeatures.push_back(feature);
    return static_cast<int>(lbpFeatures.size()) - 1;
}

void Cascade::appendStage(Stage stage, const std::vector<HaarFeature>& stageFeatures)
{
    for (WeakTree& tree : stage.trees) {
        for (TreeNode& node : tree.nodes)
            node.feature = featureIndex(stageFeatures.at(node.feature));
    }
    stages.push_back(std::move(stage));
}

void Cascade::appendStage(Stage stage, const std::vector<LbpFeature>& stageFeatures)
{
    for (WeakTree& tree : stage.trees) {
        for (TreeNode& node : tree.nodes)
            node.feature = featureIndex(stageFeatures.at(node.feature));
    }
    stages.push_back(std::move(stage));
}

bool Cascade::usesTiltedFeatures() const
{
    return std::any_of(features.begin(), features.end(), [](const HaarFeature& f) { return f.tilted; });
}

CascadeEvaluator::CascadeEvaluator(const Cascade& cascade, int stride)
    : m_cascade(cascade), m_features(compileFeatures(cascade.features, stride))
{
    m_lbpFeatures.reserve(cascade.lbpFeatures.size());
    for (const LbpFeature& feature : cascade.lbpFeatures)
        m_lbpFeatures.emplace_back(feature, stride);
}

float CascadeEvaluator::treeValue(const WeakTree& tree, const int* sum, const int* tilted, float normFactor) const
{
    const bool lbp = m_cascade.featureType == FeatureType::Lbp;
    // The walk follows positive child indices from the root; a non-positive index ends it, and
    // negated it picks the leaf.
    int index = 0;
    do {
        const TreeNode& node = tree.nodes[index];
        bool left = false;
        if (lbp)
            left = node.sendsCodeLeft(m_lbpFeatures[node.feature].code(sum));
        else
            left = m_features[node.feature].rawValue(sum, tilted) * normFactor < node.threshold;
        index = left ? node.left : node.right;
    } while (index > 0);
    return tree.leaves[-index];
}

CascadeEvaluator::Verdict CascadeEvaluator::judge(const IntegralImages& integral, int x, int y) const
{
    float factor = 1.0f;
    // Only Haar cascades normalise; when windowNormFactor returns false, the window is reported
    // Flat without running any stage.
    if (m_cascade.featureType == FeatureType::Haar
        && !windowNormFactor(integral.sumAt(x, y), integral.squaredSumAt(x, y), integral.stride(), m_cascade.width,
                             m_cascade.height, factor)) {
        return Verdict::Flat;
    }
    return accepts(integral.sumAt(x, y), integral.tiltedAt(x, y), factor) ? Verdict::Accepted : Verdict::Rejected;
}

bool CascadeEvaluator::accepts(const int* sum, const int* tilted, float normFactor) const
{
    for (const Stage& stage : m_cascade.stages) {
        double stageSum = 0;
        for (const WeakTree& tree : stage.trees)
            stageSum += treeValue(tree, sum, tilted, normFactor);
        // The first failing stage ends the evaluation, so later stages run only on windows that
        // every earlier stage accepted.
        if (!stagePasses(stageSum, stage.threshold))
            return false;
    }
    return true;
}

} // namespace rastrel::traincascade
