#pragma once

#include "haarfeature.h"
#include "lbpfeature.h"
#include "trainingoptions.h"
#include "windowevaluation.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rastrel::traincascade {

// One split of a weak tree. A child above zero is another node's index; zero or below is a leaf,
// leaf number -child, as the cascade file stores them.
struct TreeNode {
    int feature = 0; // index into Cascade::features or Cascade::lbpFeatures
    float threshold = 0; // Haar: values below it go left
    int left = 0;
    int right = 0;
    // LBP: the codes that go left, code c as bit c % 32 of word c / 32, as the cascade file stores them.
    std::array<std::uint32_t, 8> leftCodes{};

    bool sendsCodeLeft(int code) const { return (leftCodes[code >> 5] >> (code & 31)) & 1u; }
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
    FeatureType featureType = FeatureType::Haar;
    int width = 0;
    int height = 0;
    std::vector<HaarFeature> features;       // a Haar cascade's
    std::vector<LbpFeature> lbpFeatures;     // an LBP cascade's
    std::vector<Stage> stages;

    // Index of the feature in `features`, adding it when new.
    int featureIndex(const HaarFeature& feature);
    // Index of the feature in `lbpFeatures`, adding it when new.
    int featureIndex(const LbpFeature& feature);
    // Appends a stage whose nodes index `stageFeatures`, re-indexing them into this cascade.
    void appendStage(Stage stage, const std::vector<HaarFeature>& stageFeatures);
    void appendStage(Stage stage, const std::vector<LbpFeature>& stageFeatures);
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

    // LBP cascades look at `sum` only.
    bool accepts(const int* sum, const int* tilted, float normFactor) const;

    enum class Verdict { Flat, Rejected, Accepted };
    // The window at (x, y) of a picture; Flat when the detector skips it without asking the stages.
    Verdict judge(const IntegralImages& integral, int x, int y) const;

private:
    float treeValue(const WeakTree& tree, const int* sum, const int* tilted, float normFactor) const;

    const Cascade& m_cascade;
    std::vector<FeatureOffsets> m_features;
    std::vector<LbpOffsets> m_lbpFeatures;
};

} // namespace rastrel::traincascade
