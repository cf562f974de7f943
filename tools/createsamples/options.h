#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rastrel {

// What one run of the sample generator makes; defaults are the tool's documented ones.
struct SampleOptions
{
    std::string objectImage;    // -img
    std::string backgroundList; // -bg
    std::string vecFile;        // -vec
    int count = 1000;           // -num
    int width = 24;             // -w
    int height = 24;            // -h
    double maxXAngle = 1.1;     // radians
    double maxYAngle = 1.1;
    double maxZAngle = 0.5;
    int maxIntensityDeviation = 40;
    int backgroundColor = 0;
    int backgroundThreshold = 80;
    bool invert = false;
    bool randomInvert = false;
    std::optional<std::uint64_t> seed;
    bool help = false;
};

// A command line that cannot be run; the message says which argument is wrong.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws UsageError.
SampleOptions parseSampleOptions(const std::vector<std::string> &arguments);

std::string usageText(std::string_view program);

} // namespace rastrel
