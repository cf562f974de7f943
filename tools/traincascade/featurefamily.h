#pragma once

#include "cascade.h"
#include "trainingoptions.h"
#include "windowevaluation.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace rastrel::traincascade {

// A set of the 256 bins of a feature; a tree node sends the windows whose bin is in it to its
// left child.
using BinSet = std::bitset<256>;

// Every feature's value on every window of one stage, as one of 256 bins. Computed once per stage
// and shared by every weak tree of the stage, so that a split search only adds weights into 256
// bins per feature. Ordered bins (Haar values) follow the values: a split keeps the bins below a
// cut on the left. Categorical bins (LBP codes) have no order: a split may send any subset left.
class StageFeatureValues {
public:
    static constexpr int kBinCount = 256;

    virtual ~StageFeatureValues() = default;

    virtual int featureCount() const = 0;
    virtual int cachedFeatureCount() const = 0;
    virtual bool categorical() const = 0;
    // The bins of one feature for all windows; `scratch` holds them when they are not kept.
    virtual const std::uint8_t* bins(int feature, std::vector<std::uint8_t>& scratch) const = 0;
    // The node that splits the windows as `leftBins` does, in the detector's terms; its children
    // are left for the caller.
    virtual TreeNode splitNode(int feature, const BinSet& leftBins) const = 0;
};

// How many features' bins, a byte per window, fit in `bufferBytes`.
int keptFeatureCount(size_t featureCount, int sampleCount, size_t bufferBytes);

// `storage`, grown when too small for `featureCount` features' bins, a byte per window (its
// contents are dropped then), and never shrunk.
std::uint8_t* binStorage(std::vector<std::uint8_t>& storage, int featureCount, int sampleCount);

// One kind of feature: the features that fit the window, how a stage's windows are kept and
// valued, and how the cascade names the features that a trained stage uses.
class FeatureFamily {
public:
    virtual ~FeatureFamily() = default;

    virtual int featureCount() const = 0;
    // An empty set of windows fit for the next stage of `cascade`.
    virtual TrainingSamples stageSamples(const Cascade& cascade) const = 0;
    // Keeps the bins in `storage`, grown to what they need and left for the next stage: a stage's
    // few hundred megabytes, cleared and mapped afresh, cost more than binning them. The storage
    // must outlive the values and serve no other values while they live.
    virtual std::unique_ptr<StageFeatureValues> stageValues(const TrainingSamples& samples, size_t bufferBytes,
                                                            std::vector<std::uint8_t>& storage) const = 0;
    // Appends a stage whose nodes index this family's features, re-indexing them into the cascade.
    virtual void appendStage(Cascade& cascade, const Stage& stage) const = 0;
};

std::unique_ptr<FeatureFamily> makeFeatureFamily(const TrainingOptions& options);

} // namespace rastrel::traincascade
