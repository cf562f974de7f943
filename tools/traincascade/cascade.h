#pragma once

#include "haarfeature.h"
#include "windowevaluation.h"

#include <vector>

namespace rastrel::traincascade {

// One split of a weak tree. A child above zero is another node's index; zero or below is a leaf,
// leaf number -child, as the cascade file stores them.
struct TreeNode {
    int feature = 0; // index into Cascade::features
    float threshold = 0;
    int left = 0;
    int right = 0;
};

struct WeakTree {
    std::vector<TreeNode> nodes;
    std::vector<float> leaves;
};

struct Stage {
    float threshold = 0;
    std::vector<WeakTree> trees;
};

struct Cascade {
    int width = 0;
    int height = 0;
    std::vector<HaarFeature> features;
    std::vector<Stage> stages;

    // Index of the feature in `features`, adding it when new.
    int featureIndex(const HaarFeature& feature);
    // Appends a stage whose nodes index `stageFeatures`, re-indexing them into this cascade.
    void appendStage(Stage stage, const std::vector<HaarFeature>& stageFeatures);
    bool usesTiltedFeatures() const;
};

// The detector's own tolerance: a stage passes when its sum reaches the threshold less this. The
// detector adds the leaves in double and takes the threshold less the tolerance in float.
constexpr float kStageThresholdTolerance = 1e-5f;

inline bool stagePasses(double sum, float threshold)
{
    return sum >= double(threshold - kStageThresholdTolerance);
}

// A cascade bound to one integral-image stride, deciding windows as the detector does.
class CascadeEvaluator {
public:
    CascadeEvaluator(const Cascade& cascade, int stride);

    bool accepts(const int* sum, const int* tilted, float normFactor) const;

private:
    float treeValue(const WeakTree& tree, const int* sum, const int* tilted, float normFactor) const;

    const Cascade& m_cascade;
    std::vector<FeatureOffsets> m_features;
};

} // namespace rastrel::traincascade
