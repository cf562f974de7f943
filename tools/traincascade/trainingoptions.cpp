/*
 * Turns the command line into TrainingOptions. A table maps each option name to a setter that
 * parses and range-checks its value, and the loop walks the name-value pairs and dispatches them.
 * The checks after the loop enforce the required paths, the depth limit and the thread count. The
 * name functions give the enums' text forms, the same words the parser accepts. Each failure
 * throws a TrainingError naming the option or the rule that failed.
 */
#include "trainingoptions.h"

#include "trainingerror.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace rastrel::traincascade {

const char* boostTypeName(BoostType type)
{
    switch (type) {
    case BoostType::Discrete: return "DAB";
    case BoostType::Real: return "RAB";
    case BoostType::Logit: return "LB";
    case BoostType::Gentle: return "GAB";
    }
    // The switch covers all four values; this line is reached only for a value outside them.
    return "GAB";
}

const char* featureTypeName(FeatureType type)
{
    // Any value other than Lbp is named HAAR.
    return type == FeatureType::Lbp ? "LBP" : "HAAR";
}

const char* haarModeName(HaarMode mode)
{
    switch (mode) {
    case HaarMode::Basic: return "BASIC";
    case HaarMode::Core: return "CORE";
    case HaarMode::All: return "ALL";
    }
    return "BASIC";
}

namespace {

int parseInteger(const std::string& option, const std::string& text, int minimum)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading plus sign or whitespace, and its end must reach the text's end,
    // so "12x", "+5" and "" are rejected. A number outside the int range returns an error code and
    // gets the same message.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end)
        throw TrainingError(option + " expects a whole number, not \"" + text + "\".");
    // The minimum is checked after parsing: -w 2 fails against its minimum of 3.
    if (value < minimum)
        throw TrainingError(option + " must be at least " + std::to_string(minimum) + ", not " + text + ".");
    return value;
}

double parseReal(const std::string& option, const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan", so they are excluded here, and the range checks that
    // follow compare only finite numbers.
    if (error != std::errc() || rest != end || !std::isfinite(value))
        throw TrainingError(option + " expects a number, not \"" + text + "\".");
    return value;
}

void requireInRange(const std::string& option, double value, double low, bool lowIncluded, double high,
                    bool highIncluded)
{
    // The flags choose closed or open ends: -maxFalseAlarmRate uses (0, 1), so 1 fails, while
    // -minHitRate's (0, 1] admits it.
    const bool aboveLow = lowIncluded ? value >= low : value > low;
    const bool belowHigh = highIncluded ? value <= high : value < high;
    if (!aboveLow || !belowHigh) {
        // std::to_string prints six decimals, so the bounds appear as 0.000000 and 1.000000.
        throw TrainingError(option + " must lie in " + (lowIncluded ? "[" : "(") + std::to_string(low) + ", "
                            + std::to_string(high) + (highIncluded ? "]" : ")") + ".");
    }
}

} // namespace

TrainingOptions parseTrainingOptions(const std::vector<std::string>& arguments)
{
    TrainingOptions options;
    using Setter = std::function<void(const std::string& option, const std::string& value)>;
    // Each lambda captures `options` by reference, so the table is used only within this call; the
    // first argument is the option name as typed, used in messages.
    const std::map<std::string, Setter> setters = {
        {"-data", [&](auto&, auto& v) { options.dataFolder = v; }},
        {"-vec", [&](auto&, auto& v) { options.sampleFile = v; }},
        {"-bg", [&](auto&, auto& v) { options.backgroundList = v; }},
        {"-numPos", [&](auto& o, auto& v) {
             // "auto" sets the flag and leaves numPos at its earlier value; any other text must be
             // a count of at least 1.
             options.numPosAuto = v == "auto";
             if (!options.numPosAuto)
                 options.numPos = parseInteger(o, v, 1);
         }},
        {"-numNeg", [&](auto& o, auto& v) {
             options.numNegAuto = v == "auto";
             if (!options.numNegAuto)
                 options.numNeg = parseInteger(o, v, 1);
         }},
        {"-numStages", [&](auto& o, auto& v) { options.numStages = parseInteger(o, v, 1); }},
        {"-precalcValBufSize", [&](auto& o, auto& v) { options.precalcValBufSizeMb = parseInteger(o, v, 1); }},
        {"-precalcIdxBufSize", [&](auto& o, auto& v) { options.precalcIdxBufSizeMb = parseInteger(o, v, 1); }},
        {"-acceptanceRatioBreakValue", [&](auto& o, auto& v) { options.acceptanceRatioBreakValue = parseReal(o, v); }},
        {"-stageType", [&](auto& o, auto& v) {
             // BOOST is accepted and changes nothing; every other value throws.
             if (v != "BOOST")
                 throw TrainingError(o + " supports only BOOST, not \"" + v + "\".");
         }},
        {"-featureType", [&](auto& o, auto& v) {
             if (v == "HAAR")
                 options.featureType = FeatureType::Haar;
             else if (v == "LBP")
                 options.featureType = FeatureType::Lbp;
             else
                 throw TrainingError(o + " must be HAAR or LBP, not \"" + v + "\".");
         }},
        {"-w", [&](auto& o, auto& v) { options.width = parseInteger(o, v, 3); }},
        {"-h", [&](auto& o, auto& v) { options.height = parseInteger(o, v, 3); }},
        {"-bt", [&](auto& o, auto& v) {
             if (v == "DAB")
                 options.boostType = BoostType::Discrete;
             else if (v == "RAB")
                 options.boostType = BoostType::Real;
             else if (v == "LB")
                 options.boostType = BoostType::Logit;
             else if (v == "GAB")
                 options.boostType = BoostType::Gentle;
             else
                 throw TrainingError(o + " must be DAB, RAB, LB or GAB, not \"" + v + "\".");
         }},
        {"-minHitRate", [&](auto& o, auto& v) {
             options.minHitRate = parseReal(o, v);
             requireInRange(o, options.minHitRate, 0, false, 1, true);
         }},
        {"-maxFalseAlarmRate", [&](auto& o, auto& v) {
             options.maxFalseAlarmRate = parseReal(o, v);
             requireInRange(o, options.maxFalseAlarmRate, 0, false, 1, false);
         }},
        {"-weightTrimRate", [&](auto& o, auto& v) {
             options.weightTrimRate = parseReal(o, v);
             requireInRange(o, options.weightTrimRate, 0, false, 1, true);
         }},
        {"-maxDepth", [&](auto& o, auto& v) { options.maxDepth = parseInteger(o, v, 1); }},
        {"-maxWeakCount", [&](auto& o, auto& v) { options.maxWeakCount = parseInteger(o, v, 1); }},
        {"-mode", [&](auto& o, auto& v) {
             if (v == "BASIC")
                 options.mode = HaarMode::Basic;
             else if (v == "CORE")
                 options.mode = HaarMode::Core;
             else if (v == "ALL")
                 options.mode = HaarMode::All;
             else
                 throw TrainingError(o + " must be BASIC, CORE or ALL, not \"" + v + "\".");
         }},
        {"-numThreads", [&](auto& o, auto& v) { options.numThreads = parseInteger(o, v, 1); }},
        {"-maxFeatureTableMb", [&](auto& o, auto& v) { options.maxFeatureTableMb = parseInteger(o, v, 1); }},
    };

    // Options may come in any order, and a later repeat overrides an earlier one because each
    // setter assigns.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // The single flag without a value is handled before the lookup, so it does not consume the
        // next argument.
        if (option == "-baseFormatSave") {
            options.baseFormatSave = true;
            continue;
        }
        const auto setter = setters.find(option);
        if (setter == setters.end())
            throw TrainingError("Unknown option \"" + option + "\".\n" + usageText());
        // The value is whatever argument follows, so "-w -h" takes "-h" as the width and fails as
        // not a whole number.
        if (i + 1 >= arguments.size())
            throw TrainingError(option + " needs a value.");
        // The pre-increment consumes the value, so the next turn reads an option name.
        setter->second(option, arguments[++i]);
    }

    // Checked after the loop, so the three paths may appear anywhere on the line.
    if (options.dataFolder.empty() || options.sampleFile.empty() || options.backgroundList.empty())
        throw TrainingError("-data, -vec and -bg are required.\n" + usageText());
    // Only the upper limit is checked here; the lower limit of 1 comes from parseInteger.
    if (options.maxDepth > 10)
        throw TrainingError("-maxDepth must be at most 10, not " + std::to_string(options.maxDepth) + ".");
    // More threads than the machine runs only cost memory; OpenCV's pool fails on absurd counts.
    const int machineThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // numThreads is 0 only when it was never set, since its parser requires at least 1; zero and
    // counts above the machine's both become the machine's count.
    if (options.numThreads == 0 || options.numThreads > machineThreads)
        options.numThreads = machineThreads;
    return options;
}

std::string usageText()
{
    // The defaults shown are written out here by hand, not taken from TrainingOptions'
    // initializers.
    return "Usage: opencv_traincascade\n"
           "  -data <cascade_dir_name>\n"
           "  -vec <vec_file_name>\n"
           "  -bg <background_file_name>\n"
           "  [-numPos <number_of_positive_samples = 2000> | auto]\n"
           "  [-numNeg <number_of_negative_samples = 1000> | auto]\n"
           "  [-numStages <number_of_stages = 20>]\n"
           "  [-precalcValBufSize <precalculated_vals_buffer_size_in_Mb = 1024>]  (memory for a stage, two thirds of it for binned feature values)\n"
           "  [-precalcIdxBufSize <precalculated_idxs_buffer_size_in_Mb = 1024>]  (accepted; no index tables are kept)\n"
           "  [-baseFormatSave]\n"
           "  [-acceptanceRatioBreakValue <value = -1>]\n"
           "  [-stageType <BOOST(default)>]\n"
           "  [-featureType <{HAAR(default), LBP}>]\n"
           "  [-w <sampleWidth = 24>]\n"
           "  [-h <sampleHeight = 24>]\n"
           "  [-bt <{DAB, RAB, LB, GAB(default)}>]\n"
           "  [-minHitRate <min_hit_rate = 0.995>]\n"
           "  [-maxFalseAlarmRate <max_false_alarm_rate = 0.5>]\n"
           "  [-weightTrimRate <weight_trim_rate = 0.95>]\n"
           "  [-maxDepth <max_depth_of_weak_tree = 1>]\n"
           "  [-maxWeakCount <max_weak_tree_count = 100>]\n"
           "  [-mode <BASIC(default) | CORE | ALL>]\n"
           "  [-numThreads <number_of_threads = one per core; more are cut to that>]\n"
           "  [-maxFeatureTableMb <memory_for_the_window_size's_features_in_Mb = 1024>]\n";
}

} // namespace rastrel::traincascade
