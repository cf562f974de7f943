/*
 * Trains one boosted stage over binned feature values. trainWith runs one round per tree: the
 * rule's beginTree may reset responses and weights, and trimmedSamples drops the lightest windows.
 * growNode then grows a tree depth-first, calling bestSplit on each node's windows. treeOutputs
 * runs every window through the tree, the outputs are added to the stage sums and, for most rules,
 * fold back into the weights. Labels, weights, responses and stage sums are per-window vectors
 * indexed by window number and shared by all these steps.
 */
#include "boostedstage.h"

#include "trainingerror.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

namespace rastrel::traincascade {

namespace {

std::string tableRow(const char* a, const char* b, const char* c)
{
    char line[64];
    std::snprintf(line, sizeof line, "|%5s|%10s|%10s|", a, b, c);
    return line;
}

// A window's weight and weighted response, as one histogram cell adds them.
typedef float WeightPair __attribute__((vector_size(2 * sizeof(float))));

} // namespace

BoostedStageTrainer::BoostedStageTrainer(const TrainingOptions& options, const TrainingSamples& samples,
                                         const StageFeatureValues& values, std::ostream& log)
    : m_options(options), m_samples(samples), m_bins(values), m_log(log), m_count(samples.size()), m_positiveCount(0)
{
    m_labels.resize(m_count);
    for (int i = 0; i < m_count; ++i) {
        // Labels of +1 and -1 make label times output positive exactly when a tree votes for the
        // right class; the reweighting and the Discrete error rate rely on this.
        m_labels[i] = samples.isPositive(i) ? 1.0 : -1.0;
        m_positiveCount += samples.isPositive(i) ? 1 : 0;
    }
    // With only one class present, the starting weight of the missing class and later the hit or
    // false alarm rate would divide by zero; an empty sample set is refused here too.
    if (m_positiveCount == 0 || m_positiveCount == m_count)
        throw TrainingError("A stage needs both positive and negative windows.");
    m_weights.resize(m_count);
    // Responses begin as the labels; only a rule's beginTree replaces them.
    m_responses = m_labels;
    m_stageSums.assign(m_count, 0.0);
    // Each class starts with half the total weight (Viola and Jones).
    const int negativeCount = m_count - m_positiveCount;
    for (int i = 0; i < m_count; ++i)
        m_weights[i] = m_labels[i] > 0 ? 0.5 / m_positiveCount : 0.5 / negativeCount;
}

std::vector<int> BoostedStageTrainer::trimmedSamples() const
{
    // Friedman, Hastie and Tibshirani's trimming: leave out the lightest windows that together
    // carry less than 1 - weightTrimRate of the weight.
    std::vector<double> sorted(m_weights);
    // Example with weights 0.4, 0.3, 0.2 and 0.1 and a rate of 0.85: the running sum reaches 0.9
    // at 0.2, so the cutoff is 0.2 and only the 0.1 window is left out. A rate of 0.95 keeps all
    // four.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    const double total = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    double kept = 0;
    double cutoff = 0;
    for (double weight : sorted) {
        kept += weight;
        cutoff = weight;
        if (kept >= m_options.weightTrimRate * total)
            break;
    }
    std::vector<int> active;
    active.reserve(m_count);
    for (int i = 0; i < m_count; ++i) {
        // Every window tied with the cutoff weight is kept, and windows of zero weight are always
        // left out.
        if (m_weights[i] >= cutoff && m_weights[i] > 0)
            active.push_back(i);
    }
    return active;
}

template <class Rule>
BoostedStageTrainer::Split BoostedStageTrainer::bestSplit(const std::vector<int>& samples) const
{
    constexpr int kBins = StageFeatureValues::kBinCount;
    // Four interleaved histograms, so that neighbouring windows in one bin do not wait on each
    // other's additions. Which copy a window adds to follows its place in a straight scan: by
    // window for a node holding most windows, by its place in the node's list for a small one;
    // the last few past a multiple of four go to the first copy. A node holding most windows is
    // scanned without its list: the windows outside it weigh nothing, which changes no sum.
    constexpr int kCopies = 4;
    // Dense means the node holds at least half of all windows.
    const bool dense = samples.size() * 2 >= size_t(m_count);
    const size_t scanned = dense ? size_t(m_count) : samples.size();
    // Example: 10 scanned windows give interleaved = 8, so windows 0 to 7 spread over the four
    // copies and windows 8 and 9 go to copy 0.
    const size_t interleaved = scanned - scanned % kCopies;
    // In dense mode weights is indexed by window number and stays zero for windows outside the
    // node; otherwise it follows the node's list.
    std::vector<WeightPair> weights(dense ? size_t(m_count) : samples.size());
    std::vector<std::uint8_t> copies(dense ? 0 : samples.size());
    double totalWeight = 0, totalWeighted = 0;
    for (size_t j = 0; j < samples.size(); ++j) {
        const int i = samples[j];
        const WeightPair weight{static_cast<float>(m_weights[i]), static_cast<float>(m_weights[i] * m_responses[i])};
        if (dense) {
            weights[size_t(i)] = weight;
        } else {
            copies[j] = static_cast<std::uint8_t>(j < interleaved ? j % kCopies : 0);
            weights[j] = weight;
        }
        // The totals are summed from the same float values the histograms add, so each cut's two
        // parts and the whole node agree.
        totalWeight += weight[0];
        totalWeighted += weight[1];
    }
    // The split must beat leaving the node whole.
    const double whole = Rule::partScore(totalWeight, totalWeighted);

    Split unsplitNode;
    // A cut must beat the unsplit score plus a relative margin of 1e-9, so a cut that ties the
    // whole node only through rounding is not taken. Feature -1 marks that no cut beat it.
    unsplitNode.score = whole + 1e-9 * std::max(1.0, std::abs(whole));
    Split best = unsplitNode;
    std::mutex bestMutex;
    const int featureCount = m_bins.featureCount();
    const bool categorical = m_bins.categorical();
    // Each worker keeps its own best split and buffers and takes the mutex only once, to merge.
    cv::parallel_for_(cv::Range(0, featureCount), [&](const cv::Range& range) {
        Split local = unsplitNode;
        std::vector<std::uint8_t> scratch;
        std::vector<std::uint8_t> secondScratch;
        // Weight and weighted response side by side, added in one instruction; two features per
        // pass over the windows.
        WeightPair histograms[2][kCopies][kBins];
        double binWeight[kBins], binWeighted[kBins];
        double cutWeight[kBins], cutWeighted[kBins], cutScore[kBins];
        auto scoreFeature = [&](int f, const WeightPair (&histogram)[kCopies][kBins]) {
            for (int bin = 0; bin < kBins; ++bin) {
                binWeight[bin] = double(histogram[0][bin][0]) + histogram[1][bin][0] + histogram[2][bin][0]
                               + histogram[3][bin][0];
                binWeighted[bin] = double(histogram[0][bin][1]) + histogram[1][bin][1] + histogram[2][bin][1]
                                 + histogram[3][bin][1];
            }
            // Ordered bins split at a cut. Unordered codes are ranked by their mean response: the
            // best subset for these criteria is then a run from the start of that ranking
            // (Breiman et al., Classification and Regression Trees, 4.2), so a scan finds it too.
            int order[kBins];
            int occupied = 0;
            for (int bin = 0; bin < kBins; ++bin) {
                // Cuts are tried only between occupied bins; empty bins add nothing to either
                // side.
                if (binWeight[bin] != 0)
                    order[occupied++] = bin;
            }
            if (categorical) {
                // The stable sort keeps bins of equal mean in bin order, so the ranking does not
                // vary between runs.
                std::stable_sort(order, order + occupied, [&](int a, int b) {
                    return binWeighted[a] / binWeight[a] < binWeighted[b] / binWeight[b];
                });
            }
            // The running sums first, then every cut's score in one loop the compiler can give
            // to vector instructions, then the first best cut: the same sums in the same order.
            double leftWeight = 0, leftWeighted = 0;
            // Cut k puts order[0] to order[k - 1] on the left; k runs from 1 to occupied - 1, so
            // each side holds at least one occupied bin.
            for (int k = 1; k < occupied; ++k) {
                leftWeight += binWeight[order[k - 1]];
                leftWeighted += binWeighted[order[k - 1]];
                cutWeight[k] = leftWeight;
                cutWeighted[k] = leftWeighted;
            }
            for (int k = 1; k < occupied; ++k) {
                cutScore[k] = Rule::partScore(cutWeight[k], cutWeighted[k])
                            + Rule::partScore(totalWeight - cutWeight[k], totalWeighted - cutWeighted[k]);
            }
            for (int k = 1; k < occupied; ++k) {
                const double s = cutScore[k];
                // The strict comparison keeps the first of several cuts with equal score, and both
                // parts must carry weight.
                if (cutWeight[k] > 0 && totalWeight - cutWeight[k] > 0 && s > local.score) {
                    local.score = s;
                    local.feature = f;
                    // An ordered split also sends the bins left that hold none of this node's
                    // windows but lie below the cut: the threshold does the same.
                    local.leftBins.reset();
                    // Example with occupied bins 2, 5 and 9 and k = 1: an ordered split sends bins
                    // 0 to 4 left, while a categorical one sends only the bin ranked first.
                    const int leftCount = categorical ? k : order[k];
                    for (int j = 0; j < leftCount; ++j)
                        local.leftBins.set(categorical ? order[j] : j);
                }
            }
        };
        for (int f = range.start; f < range.end; f += 2) {
            const std::uint8_t* bins = m_bins.bins(f, scratch);
            // Both histogram slots are reused for the next pair, so they are zeroed on every pass.
            std::memset(histograms, 0, sizeof histograms);
            if (f + 1 < range.end) {
                const std::uint8_t* secondBins = m_bins.bins(f + 1, secondScratch);
                if (dense) {
                    size_t i = 0;
                    // Four consecutive windows go to four different copies in each step of this
                    // loop.
                    for (; i < interleaved; i += kCopies) {
                        for (int copy = 0; copy < kCopies; ++copy) {
                            histograms[0][copy][bins[i + copy]] += weights[i + copy];
                            histograms[1][copy][secondBins[i + copy]] += weights[i + copy];
                        }
                    }
                    for (; i < scanned; ++i) {
                        histograms[0][0][bins[i]] += weights[i];
                        histograms[1][0][secondBins[i]] += weights[i];
                    }
                } else {
                    for (size_t j = 0; j < samples.size(); ++j) {
                        const int i = samples[j];
                        // The copy for each list entry was fixed before the feature loop, so all
                        // features split a node's windows the same way.
                        histograms[0][copies[j]][bins[i]] += weights[j];
                        histograms[1][copies[j]][secondBins[i]] += weights[j];
                    }
                }
                scoreFeature(f, histograms[0]);
                scoreFeature(f + 1, histograms[1]);
            } else {
                // A range with an odd number of features scans its last one alone.
                if (dense) {
                    for (size_t i = 0; i < scanned; ++i)
                        histograms[0][i < interleaved ? i % kCopies : 0][bins[i]] += weights[i];
                } else {
                    for (size_t j = 0; j < samples.size(); ++j)
                        histograms[0][copies[j]][bins[samples[j]]] += weights[j];
                }
                scoreFeature(f, histograms[0]);
            }
        }
        std::lock_guard lock(bestMutex);
        // Ties between workers go to the lower feature index, so the result does not depend on how
        // parallel_for_ divides the range. A worker that found no cut leaves best unchanged.
        if (local.feature >= 0
            && (local.score > best.score || (local.score == best.score && local.feature < best.feature))) {
            best = local;
        }
    }, 64);
    return best;
}

template <class Rule>
double BoostedStageTrainer::leafValue(const std::vector<int>& samples) const
{
    double weight = 0, weighted = 0;
    for (int i : samples) {
        weight += m_weights[i];
        weighted += m_weights[i] * m_responses[i];
    }
    // A node with no weight gets a leaf of 0.
    return weight > 0 ? Rule::leafValue(weight, weighted) : 0.0;
}

template <class Rule>
int BoostedStageTrainer::growNode(std::vector<int>& samples, int depth, GrownTree& grown) const
{
    // Nodes at maxDepth become leaves without a search; Split{} carries feature -1.
    const Split split = depth < m_options.maxDepth ? bestSplit<Rule>(samples) : Split{};
    if (split.feature < 0) {
        grown.tree.leaves.push_back(static_cast<float>(leafValue<Rule>(samples)));
        // A leaf is coded as its negated index, so leaf 0 is 0 and leaf 3 is -3. Node 0 is the
        // root, and no node names it as a child, so a code of 0 always means a leaf.
        return -(static_cast<int>(grown.tree.leaves.size()) - 1);
    }
    const int nodeIndex = static_cast<int>(grown.tree.nodes.size());
    // The node is stored before its subtrees, and its child indices are written after both are
    // grown, because only then are they known.
    grown.tree.nodes.push_back(m_bins.splitNode(split.feature, split.leftBins));
    grown.nodeLeftBins.push_back(split.leftBins);

    std::vector<std::uint8_t> scratch;
    const std::uint8_t* bins = m_bins.bins(split.feature, scratch);
    std::vector<int> left, right;
    for (int i : samples)
        (split.leftBins.test(bins[i]) ? left : right).push_back(i);
    samples.clear();
    // The parent's list is released before recursing, so the windows are not held again by every
    // ancestor while the subtrees grow.
    samples.shrink_to_fit();
    const int leftChild = growNode<Rule>(left, depth + 1, grown);
    const int rightChild = growNode<Rule>(right, depth + 1, grown);
    grown.tree.nodes[nodeIndex].left = leftChild;
    grown.tree.nodes[nodeIndex].right = rightChild;
    return nodeIndex;
}

std::vector<float> BoostedStageTrainer::treeOutputs(const GrownTree& grown) const
{
    const WeakTree& tree = grown.tree;
    // Each node's bins are fetched once, through a scratch buffer of its own that lives until
    // every window has been walked.
    std::vector<std::vector<std::uint8_t>> scratch(tree.nodes.size());
    std::vector<const std::uint8_t*> nodeBins(tree.nodes.size());
    for (size_t k = 0; k < tree.nodes.size(); ++k)
        nodeBins[k] = m_bins.bins(tree.nodes[k].feature, scratch[k]);
    std::vector<float> outputs(m_count);
    // Every window, trimmed or not, goes through the tree, because every stage sum and weight is
    // updated from the outputs.
    for (int i = 0; i < m_count; ++i) {
        int index = 0;
        do {
            const TreeNode& node = tree.nodes[index];
            index = grown.nodeLeftBins[index].test(nodeBins[index][i]) ? node.left : node.right;
        } while (index > 0);
        outputs[i] = tree.leaves[-index];
    }
    return outputs;
}

float BoostedStageTrainer::stageThreshold() const
{
    std::vector<double> positiveSums;
    positiveSums.reserve(m_positiveCount);
    for (int i = 0; i < m_count; ++i) {
        if (m_labels[i] > 0)
            positiveSums.push_back(m_stageSums[i]);
    }
    std::sort(positiveSums.begin(), positiveSums.end());
    // Example: 1000 positives and minHitRate 0.995 give keep = 995 and index 5, so the 995 sorted
    // sums from index 5 up are at or above the threshold. The 1e-9 keeps a product that lands just
    // above a whole number from asking for one more positive. The clamp keeps the index valid when
    // keep is 0 or exceeds the positive count.
    const auto keep = static_cast<int>(std::ceil(m_options.minHitRate * m_positiveCount - 1e-9));
    const int index = std::clamp(m_positiveCount - keep, 0, m_positiveCount - 1);
    return static_cast<float>(positiveSums[index]);
}

Stage BoostedStageTrainer::train(StageStatistics& statistics)
{
    // std::visit chooses the rule once per stage; trainWith then takes it as a template parameter,
    // so the rule's functions are fixed at compile time.
    return std::visit([&](auto rule) { return trainWith<decltype(rule)>(statistics); }, boostRule(m_options.boostType));
}

template <class Rule>
Stage BoostedStageTrainer::trainWith(StageStatistics& statistics)
{
    Stage stage;
    const std::string rule = "+-----+----------+----------+";
    m_log << rule << '\n' << tableRow("N", "HR", "FA") << '\n' << rule << std::endl;

    for (int weak = 0; weak < m_options.maxWeakCount; ++weak) {
        // For LogitBoost this recomputes responses and weights from the stage sums; the other
        // rules leave them unchanged.
        Rule::beginTree(m_stageSums, m_labels, m_responses, m_weights);
        std::vector<int> active = trimmedSamples();
        GrownTree grown;
        growNode<Rule>(active, 0, grown);
        if (grown.tree.nodes.empty())
            break; // no feature separates the windows any further
        std::vector<float> outputs = treeOutputs(grown);
        const auto scale = static_cast<float>(Rule::treeScale(outputs, m_labels, m_weights));
        // Leaves and outputs are scaled alike, so the stored tree and the stage sums stay in
        // agreement.
        if (scale != 1.0f) {
            for (float& leaf : grown.tree.leaves)
                leaf *= scale;
            for (float& output : outputs)
                output *= scale;
        }

        double total = 0;
        for (int i = 0; i < m_count; ++i) {
            m_stageSums[i] += outputs[i];
            if constexpr (Rule::reweightAfterTree) {
                // Example: a window with label +1 and output 0.5 has its weight multiplied by
                // e^-0.5, about 0.61; a wrong vote of the same size multiplies it by about 1.65.
                m_weights[i] *= std::exp(-m_labels[i] * outputs[i]);
                total += m_weights[i];
            }
        }
        // Weights are renormalised to sum to 1. With LogitBoost, total stays 0 and this is
        // skipped, because beginTree sets the weights.
        if (total > 0) {
            for (double& weight : m_weights)
                weight /= total;
        }
        stage.trees.push_back(std::move(grown.tree));

        // The threshold and rates are measured on all windows after every tree, so each table row
        // shows the stage as it would be if it stopped there.
        stage.threshold = stageThreshold();
        int hits = 0, falseAlarms = 0;
        for (int i = 0; i < m_count; ++i) {
            if (stagePasses(m_stageSums[i], stage.threshold))
                (m_labels[i] > 0 ? hits : falseAlarms) += 1;
        }
        statistics.weakCount = static_cast<int>(stage.trees.size());
        statistics.hitRate = double(hits) / m_positiveCount;
        statistics.falseAlarmRate = double(falseAlarms) / (m_count - m_positiveCount);

        char number[16], hitRate[16], falseAlarmRate[16];
        std::snprintf(number, sizeof number, "%d", statistics.weakCount);
        std::snprintf(hitRate, sizeof hitRate, "%.6f", statistics.hitRate);
        std::snprintf(falseAlarmRate, sizeof falseAlarmRate, "%.6f", statistics.falseAlarmRate);
        m_log << tableRow(number, hitRate, falseAlarmRate) << std::endl;
        // Reaching the false alarm target ends the stage; otherwise trees are added until
        // maxWeakCount.
        if (statistics.falseAlarmRate <= m_options.maxFalseAlarmRate)
            break;
    }
    m_log << rule << std::endl;
    // The stage is empty only when the very first tree found no split.
    if (stage.trees.empty())
        throw TrainingError("No feature tells the positive windows from the negative ones; the stage cannot be "
                            "trained. Check that the samples show the object and the backgrounds do not.");
    return stage;
}

} // namespace rastrel::traincascade
