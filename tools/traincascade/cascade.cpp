#include "cascade.h"

#include <algorithm>

namespace rastrel::traincascade {

int Cascade::featureIndex(const HaarFeature& feature)
{
    const auto found = std::find(features.begin(), features.end(), feature);
    if (found != features.end())
        return static_cast<int>(found - features.begin());
    features.push_back(feature);
    return static_cast<int>(features.size()) - 1;
}

void Cascade::appendStage(Stage stage, const std::vector<HaarFeature>& stageFeatures)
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
}

float CascadeEvaluator::treeValue(const WeakTree& tree, const int* sum, const int* tilted, float normFactor) const
{
    int index = 0;
    do {
        const TreeNode& node = tree.nodes[index];
        const float value = m_features[node.feature].rawValue(sum, tilted) * normFactor;
        index = value < node.threshold ? node.left : node.right;
    } while (index > 0);
    return tree.leaves[-index];
}

bool CascadeEvaluator::accepts(const int* sum, const int* tilted, float normFactor) const
{
    for (const Stage& stage : m_cascade.stages) {
        double stageSum = 0;
        for (const WeakTree& tree : stage.trees)
            stageSum += treeValue(tree, sum, tilted, normFactor);
        if (!stagePasses(stageSum, stage.threshold))
            return false;
    }
    return true;
}

} // namespace rastrel::traincascade
