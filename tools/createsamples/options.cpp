/*
 * Turns the generator's argument list into SampleOptions. Flags are matched by their exact text,
 * and every option that takes a value is looked up in kValueOptions, which maps its name to a
 * member pointer. setValue then parses the next argument according to that member's type. Once all
 * arguments are read, checkValues rejects missing files and out-of-range numbers. Every problem is
 * thrown as a UsageError whose message names the option, while --help stops parsing at once and
 * skips the checks.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace rastrel {

namespace {

template <typename Number>
Number parseNumber(std::string_view option, std::string_view text)
{
    Number value{};
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text without error: "12x" stops early and "99999999999"
    // for int gives result_out_of_range, so both are rejected. from_chars takes no leading '+' or
    // blank, so "+5" and " 5" fail as well.
    bool valid = !text.empty() && error == std::errc() && stop == end;
    // Floating-point from_chars can read "inf" and "nan"; those two are refused here.
    if constexpr (std::is_floating_point_v<Number>)
        valid = valid && std::isfinite(value);
    if (!valid)
        throw UsageError(std::string(option) + " needs a number, not \"" + std::string(text) + '"');
    return value;
}

using Field = std::variant<std::string SampleOptions::*, int SampleOptions::*, double SampleOptions::*,
    std::optional<std::uint64_t> SampleOptions::*>;

// Pairs an option's name with the member it fills; the variant alternative held decides how
// setValue reads the text.
struct ValueOption
{
    std::string_view name;
    Field field;
};

const ValueOption kValueOptions[] = {
    {"-img", &SampleOptions::objectImage},
    {"-bg", &SampleOptions::backgroundList},
    {"-vec", &SampleOptions::vecFile},
    {"-num", &SampleOptions::count},
    {"-w", &SampleOptions::width},
    {"-h", &SampleOptions::height},
    {"-maxxangle", &SampleOptions::maxXAngle},
    {"-maxyangle", &SampleOptions::maxYAngle},
    {"-maxzangle", &SampleOptions::maxZAngle},
    {"-maxidev", &SampleOptions::maxIntensityDeviation},
    {"-bgcolor", &SampleOptions::backgroundColor},
    {"-bgthresh", &SampleOptions::backgroundThreshold},
    {"-rngseed", &SampleOptions::seed},
};

void setValue(SampleOptions &options, const ValueOption &option, std::string_view text)
{
    std::visit(
        [&](auto field) {
            using Value = std::remove_reference_t<decltype(options.*field)>;
            // Strings are stored unparsed, so `-img ""` is accepted here and then caught by
            // checkValues as missing. The optional seed is parsed as a plain uint64_t, and
            // assigning it makes the optional hold a value.
            if constexpr (std::is_same_v<Value, std::string>)
                options.*field = text;
            else if constexpr (std::is_same_v<Value, std::optional<std::uint64_t>>)
                options.*field = parseNumber<std::uint64_t>(option.name, text);
            else
                options.*field = parseNumber<Value>(option.name, text);
        },
        option.field);
}

// Only decides whether -show is followed by its scale; any double syntax counts, such as "2",
// "0.5" or "1e3".
bool isNumber(std::string_view text)
{
    double ignored;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), ignored);
    return !text.empty() && error == std::errc() && stop == text.data() + text.size();
}

void checkValues(const SampleOptions &options)
{
    if (options.objectImage.empty())
        throw UsageError("-img is required");
    if (options.backgroundList.empty())
        throw UsageError("-bg is required");
    if (options.vecFile.empty())
        throw UsageError("-vec is required");
    if (options.count < 0)
        throw UsageError("-num must not be negative");
    if (options.width <= 0 || options.height <= 0)
        throw UsageError("-w and -h must be positive, not " + std::to_string(options.width) + " and "
            + std::to_string(options.height));
    // The header stores the values per sample as a signed 32-bit number.
    const long long values = static_cast<long long>(options.width) * options.height;
    // For example, -w 50000 -h 50000 gives 2,500,000,000 values, which is above 2,147,483,647 and
    // so is refused.
    if (values > std::numeric_limits<std::int32_t>::max())
        throw UsageError("-w " + std::to_string(options.width) + " -h " + std::to_string(options.height) + " makes "
            + std::to_string(values) + " values per sample, more than a sample file can hold");
    if (options.maxIntensityDeviation < 0)
        throw UsageError("-maxidev must not be negative");
    if (options.backgroundColor < 0 || options.backgroundColor > 255)
        throw UsageError("-bgcolor must lie between 0 and 255");
    if (options.backgroundThreshold < 0)
        throw UsageError("-bgthresh must not be negative");
}

} // namespace

SampleOptions parseSampleOptions(const std::vector<std::string> &arguments)
{
    SampleOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A doubled blank in the caller's command template arrives as an empty argument.
        if (argument.empty())
            continue;
        // Returning here skips checkValues, so --help works even without -img, -bg and -vec.
        if (argument == "--help") {
            options.help = true;
            return options;
        }
        if (argument == "-inv") {
            options.invert = true;
            continue;
        }
        if (argument == "-randinv") {
            options.randomInvert = true;
            continue;
        }
        if (argument == "-show") {
            // Previews need a display; the flag and its optional scale are accepted and ignored.
            if (i + 1 < arguments.size() && isNumber(arguments[i + 1]))
                ++i;
            continue;
        }
        // The names in kValueOptions are all distinct, so at most one entry matches even though
        // the loop does not stop early.
        const ValueOption *match = nullptr;
        for (const ValueOption &option : kValueOptions) {
            if (argument == option.name)
                match = &option;
        }
        if (!match)
            throw UsageError("unknown option \"" + argument + '"');
        // The next argument is always taken as the value, even when it looks like an option: "-img
        // -bg" sets objectImage to "-bg".
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " needs a value");
        setValue(options, *match, arguments[++i]);
    }
    // Checks run once, on the final values, and a later repeat of an option overwrites an earlier
    // one, so "-num -5 -num 5" passes.
    checkValues(options);
    return options;
}

std::string usageText(std::string_view program)
{
    // The defaults printed here repeat the initialisers in SampleOptions, so changing one of them
    // means changing both.
    return "Usage: " + std::string(program) + R"( -img <object image> -bg <background list> -vec <sample file>
    [-num <number of samples = 1000>] [-w <sample width = 24>] [-h <sample height = 24>]
    [-maxxangle <radians = 1.1>] [-maxyangle <radians = 1.1>] [-maxzangle <radians = 0.5>]
    [-maxidev <brightness deviation = 40>] [-bgcolor <transparent grey = 0>]
    [-bgthresh <transparent grey tolerance = 80>] [-inv] [-randinv] [-rngseed <seed>] [-show [scale]]

Makes training samples from one object image: each sample shows the object in grey, turned in 3-D
by random angles up to the limits, with pixels within bgcolor +- bgthresh transparent and a random
brightness offset up to maxidev, over a random window of a random background at a random scale,
shrunk to w x h. The background list names one image per line, relative to the list's folder.
-inv inverts the object, -randinv inverts it in about half of the samples. -rngseed makes the
output reproducible; without it the seed comes from the clock. -show is accepted and ignored.
)";
}

} // namespace rastrel
