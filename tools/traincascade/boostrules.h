#pragma once

#include "trainingoptions.h"

#include <cmath>
#include <variant>
#include <vector>

namespace rastrel::traincascade {

// How one boosting flavour (Friedman, Hastie and Tibshirani) scores a split, values a leaf and
// reweights the windows between trees. A node part is described by the total weight w of its
// windows and their weighted response z (the sum of weight times response); a split's score is the
// sum of its two parts' scores, higher being better.
//
// Every rule offers: partScore(w, z), leafValue(w, z), beginTree(stageSums, labels, responses,
// weights) before a tree is grown, and treeScale(outputs, labels, weights) after it is grown, the
// factor its leaves are multiplied by. Rules that reweightAfterTree multiply each weight by
// exp(-label * output) and normalise.
struct GentleBoost {
    static constexpr bool reweightAfterTree = true;
    static double partScore(double w, double z) { return z * z / w; }
    static double leafValue(double w, double z) { return z / w; }
    static void beginTree(const std::vector<double>&, const std::vector<double>&, std::vector<double>&,
                          std::vector<double>&)
    {
    }
    static double treeScale(const std::vector<float>&, const std::vector<double>&, const std::vector<double>&)
    {
        return 1.0;
    }
};

// Each tree's leaves are +-1 scaled by the log-odds of its weighted error.
struct DiscreteBoost {
    static constexpr bool reweightAfterTree = true;
    static double partScore(double w, double z) { return std::max(w + z, w - z) * 0.5; }
    static double leafValue(double, double z) { return z >= 0 ? 1.0 : -1.0; }
    static void beginTree(const std::vector<double>&, const std::vector<double>&, std::vector<double>&,
                          std::vector<double>&)
    {
    }
    static double treeScale(const std::vector<float>& outputs, const std::vector<double>& labels,
                            const std::vector<double>& weights);
};

// Leaves hold half the log-ratio of the positive and negative weight that reaches them.
struct RealBoost {
    static constexpr bool reweightAfterTree = true;
    static double partScore(double w, double z) { return -std::sqrt(std::max(0.0, (w + z) * (w - z))); }
    static double leafValue(double w, double z);
    static void beginTree(const std::vector<double>&, const std::vector<double>&, std::vector<double>&,
                          std::vector<double>&)
    {
    }
    static double treeScale(const std::vector<float>&, const std::vector<double>&, const std::vector<double>&)
    {
        return 1.0;
    }
};

// Fits each tree to the working response of the logistic likelihood, recomputed from the stage
// sums before every tree.
struct LogitBoost {
    static constexpr bool reweightAfterTree = false;
    static double partScore(double w, double z) { return z * z / w; }
    static double leafValue(double w, double z) { return 0.5 * z / w; }
    static void beginTree(const std::vector<double>& stageSums, const std::vector<double>& labels,
                          std::vector<double>& responses, std::vector<double>& weights);
    static double treeScale(const std::vector<float>&, const std::vector<double>&, const std::vector<double>&)
    {
        return 1.0;
    }
};

using BoostRule = std::variant<DiscreteBoost, RealBoost, LogitBoost, GentleBoost>;

BoostRule boostRule(BoostType type);

} // namespace rastrel::traincascade
