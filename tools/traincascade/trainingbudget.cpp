/*
 * Estimates memory before anything is built. It counts the Haar features of a window from
 * placement sums instead of generating them, turns that count into feature-table bytes and checks
 * them against -maxFeatureTableMb. It also derives the kept share of the value buffer. Image sizes
 * are read from file headers, so an image over the pixel limit can be found without decoding it;
 * the limit comes from an environment variable, with a default.
 */
#include "trainingbudget.h"

#include "haarfeature.h"
#include "trainingerror.h"
#include "windowevaluation.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace rastrel::traincascade {

namespace {

constexpr std::uint64_t kDefaultMaxImagePixels = 100'000'000;

// Placements of a template a cells wide and b cells high over every cell size.
std::uint64_t uprightPlacements(int width, int height, int a, int b)
{
    // Horizontal and vertical choices are independent: each cell width dx leaves width - a*dx + 1
    // left edges, each cell height likewise, and the product pairs them. For a = 2 in a 24-wide
    // window, dx runs 1..12, giving 23 + 21 + ... + 1 = 144.
    std::uint64_t across = 0, down = 0;
    for (int dx = 1; a * dx <= width; ++dx)
        across += std::uint64_t(width - a * dx + 1);
    for (int dy = 1; b * dy <= height; ++dy)
        down += std::uint64_t(height - b * dy + 1);
    return across * down;
}

// A turned template reaches a dx + b dy across and down from its top corner.
std::uint64_t tiltedPlacements(int width, int height, int a, int b)
{
    std::uint64_t count = 0;
    // Each (dx, dy) whose reach a*dx + b*dy fits in the shorter side adds every top-corner
    // position, across times down, for which that reach stays inside the window.
    for (int dx = 1; a * dx < width; ++dx) {
        for (int dy = 1; a * dx + b * dy <= std::min(width, height); ++dy)
            count += std::uint64_t(width - a * dx - b * dy + 1) * std::uint64_t(height - a * dx - b * dy + 1);
    }
    return count;
}

std::string withThousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Commas go in every three digits counted from the right, so 1234567 becomes 1,234,567; a
    // value below 1000 gets none because the loop starts at or below zero.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> jpegSize(std::ifstream& file)
{
    // Markers up to the first start-of-frame, whose header holds the height and width.
    file.seekg(2);
    // The walk stops after 10000 markers or at the first failed read.
    for (int markers = 0; markers < 10000 && file; ++markers) {
        unsigned char head[4];
        if (!file.read(reinterpret_cast<char*>(head), 2) || head[0] != 0xFF)
            return std::nullopt;
        // Extra 0xFF bytes before a marker code are fill and are read over.
        while (head[1] == 0xFF && file.read(reinterpret_cast<char*>(head + 1), 1)) {
        }
        const unsigned char marker = head[1];
        // These markers stand alone without a length field, so the next marker follows at once.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (!file.read(reinterpret_cast<char*>(head + 2), 2))
            return std::nullopt;
        const std::uint32_t length = bigEndian(head + 2, 2);
        if (length < 2)
            return std::nullopt;
        // Start-of-frame codes fill this range except the three excluded, which are not frames in
        // the JPEG standard.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char header[5];
            if (!file.read(reinterpret_cast<char*>(header), 5))
                return std::nullopt;
            // The frame header holds a precision byte, then the height and the width in two bytes
            // each; the pair is returned as width, height.
            return std::make_pair(bigEndian(header + 3, 2), bigEndian(header + 1, 2));
        }
        // The length counts its own two bytes, already read, so only the rest of the segment is
        // skipped.
        file.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}

} // namespace

std::uint64_t haarFeatureCount(int width, int height, HaarMode mode)
{
    std::vector<std::array<int, 2>> upright = {{2, 1}, {1, 2}, {3, 1}, {1, 3}, {2, 2}};
    // CORE and ALL add three larger upright templates to the five BASIC ones; only ALL adds turned
    // ones.
    if (mode != HaarMode::Basic)
        upright.insert(upright.end(), {{4, 1}, {1, 4}, {3, 3}});
    std::uint64_t count = 0;
    for (const auto& [a, b] : upright)
        count += uprightPlacements(width, height, a, b);
    if (mode == HaarMode::All) {
        for (const auto& [a, b] : {std::array{2, 1}, {1, 2}, {3, 1}, {1, 3}, {4, 1}, {1, 4}, {3, 3}})
            count += tiltedPlacements(width, height, a, b);
    }
    return count;
}

std::uint64_t featureTableBytes(int width, int height, HaarMode mode)
{
    return haarFeatureCount(width, height, mode) * (sizeof(HaarFeature) + sizeof(FeatureOffsets));
}

std::uint64_t keptBinBytes(const TrainingOptions& options)
{
    // Megabytes become bytes before the division, so 1024 gives 1,073,741,824 / 3 * 2 =
    // 715,827,882 bytes, with the integer division done first.
    return (std::uint64_t(options.precalcValBufSizeMb) << 20) / 3 * 2;
}

void checkFeatureTableBudget(const TrainingOptions& options)
{
    const std::uint64_t bytes = featureTableBytes(options.width, options.height, options.mode);
    const std::uint64_t budget = std::uint64_t(options.maxFeatureTableMb) << 20;
    if (bytes <= budget)
        return;
    throw TrainingError("A " + std::to_string(options.width) + " x " + std::to_string(options.height) + " window has "
                        + withThousands(haarFeatureCount(options.width, options.height, options.mode)) + " "
                        + haarModeName(options.mode) + " features, whose table would take "
                        + withThousands((bytes + (1 << 20) - 1) >> 20) + " MB, more than the budget of "
                        + withThousands(std::uint64_t(options.maxFeatureTableMb))
                        + " MB. Use a smaller window (-w, -h) or raise -maxFeatureTableMb.");
}

std::uint64_t maxImagePixels()
{
    const char* setting = std::getenv("RASTREL_MAX_IMAGE_PIXELS");
    if (!setting || !*setting)
        return kDefaultMaxImagePixels;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(setting, &end, 10);
    // The value is used only when strtoull consumed the whole text, the result is above zero and
    // the text does not begin with a minus sign, which strtoull would accept and negate; anything
    // else gives the default.
    return *end == '\0' && value > 0 && setting[0] != '-' ? value : kDefaultMaxImagePixels;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> imageHeaderSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char head[26] = {};
    if (!file.read(reinterpret_cast<char*>(head), 2))
        return std::nullopt;
    // JPEG is recognized from two bytes and walked marker by marker; the other formats need the
    // first 26 bytes.
    if (head[0] == 0xFF && head[1] == 0xD8)
        return jpegSize(file);
    if (!file.read(reinterpret_cast<char*>(head + 2), 24))
        return std::nullopt;
    if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
        return std::make_pair(bigEndian(head + 16, 4), bigEndian(head + 20, 4));
    if (head[0] == 'B' && head[1] == 'M') {
        auto little = [&](int at) {
            return std::uint32_t(head[at]) | std::uint32_t(head[at + 1]) << 8 | std::uint32_t(head[at + 2]) << 16
                 | std::uint32_t(head[at + 3]) << 24;
        };
        const auto rows = static_cast<std::int32_t>(little(22));
        // BMP stores the width and height little-endian at bytes 18 and 22. A negative height
        // marks rows stored top-down, so its magnitude is taken, negated in 64 bits so that even
        // the lowest int32 converts.
        return std::make_pair(little(18), static_cast<std::uint32_t>(rows < 0 ? -std::int64_t(rows) : rows));
    }
    return std::nullopt;
}

} // namespace rastrel::traincascade
