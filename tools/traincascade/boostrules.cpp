/*
 * Holds the boosting rules' out-of-line parts and maps the option to a rule.
 */
#include "boostrules.h"

#include <algorithm>

namespace rastrel::traincascade {

namespace {

constexpr double kLogitResponseLimit = 4.0;

} // namespace

double DiscreteBoost::treeScale(const std::vector<float>& outputs, const std::vector<double>& labels,
                                const std::vector<double>& weights)
{
    double error = 0, total = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        total += weights[i];
        if (outputs[i] * labels[i] < 0)
            error += weights[i];
    }
    // Clamping the rate keeps the log finite. An error of 0.2 gives 0.5 * ln 4, about 0.69, and an
    // error of zero gives about 11.5 instead of infinity.
    const double rate = std::clamp(error / total, 1e-10, 1 - 1e-10);
    return 0.5 * std::log((1 - rate) / rate);
}

double RealBoost::leafValue(double w, double z)
{
    // With responses equal to labels, positive is the positive weight reaching the leaf and
    // negative is the negative weight. Example: w = 0.3 and z = 0.1 give 0.2 against 0.1, so the
    // leaf is about 0.35.
    const double positive = 0.5 * (w + z), negative = 0.5 * (w - z);
    const double smoothing = 1e-4 * w + 1e-12;
    return 0.5 * std::log((positive + smoothing) / (negative + smoothing));
}

void LogitBoost::beginTree(const std::vector<double>& stageSums, const std::vector<double>& labels,
                           std::vector<double>& responses, std::vector<double>& weights)
{
    // p = 1 / (1 + e^(-2F)); the response is clamped so that sure windows do not dominate a tree.
    for (size_t i = 0; i < stageSums.size(); ++i) {
        const double p = 1.0 / (1.0 + std::exp(-2.0 * stageSums[i]));
        const double variance = std::max(p * (1.0 - p), 1e-10);
        const double target = labels[i] > 0 ? 1.0 : 0.0;
        // At a stage sum of 0, p = 0.5 and the variance is 0.25, so a positive window gets
        // response 2 and weight 0.25.
        responses[i] = std::clamp((target - p) / variance, -kLogitResponseLimit, kLogitResponseLimit);
        weights[i] = variance;
    }
}

BoostRule boostRule(BoostType type)
{
    switch (type) {
    case BoostType::Discrete:
        return DiscreteBoost{};
    case BoostType::Real:
        return RealBoost{};
    case BoostType::Logit:
        return LogitBoost{};
    case BoostType::Gentle:
        break;
    }
    // Gentle is also returned for any value outside the listed cases.
    return GentleBoost{};
}

} // namespace rastrel::traincascade
