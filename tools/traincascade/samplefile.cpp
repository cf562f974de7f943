#include "samplefile.h"

#include "trainingerror.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace rastrel::traincascade {

namespace {

constexpr std::int64_t kHeaderBytes = 12;

std::int32_t littleEndianInt32(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                                     | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

std::string describeSampleSize(std::int32_t pixels)
{
    const std::int64_t side = std::llround(std::sqrt(double(pixels)));
    std::string text = std::to_string(pixels) + " pixels";
    if (side * side == pixels)
        text += " (" + std::to_string(side) + " x " + std::to_string(side) + " if square)";
    return text;
}

} // namespace

SampleFile::SampleFile(const std::string& path, int width, int height)
    : m_path(path), m_stream(path, std::ios::binary)
{
    if (!m_stream)
        throw TrainingError("Cannot open the sample file \"" + path + "\".");
    std::error_code error;
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    unsigned char header[kHeaderBytes] = {};
    if (error || fileBytes < kHeaderBytes || !m_stream.read(reinterpret_cast<char*>(header), kHeaderBytes))
        throw TrainingError("The sample file \"" + path + "\" is too short to hold a header.");

    const std::int32_t count = littleEndianInt32(header);
    const std::int32_t pixels = littleEndianInt32(header + 4);
    if (count < 0 || pixels <= 0)
        throw TrainingError("The sample file \"" + path + "\" has a damaged header (count " + std::to_string(count)
                            + ", sample size " + std::to_string(pixels) + ").");
    const std::int64_t windowPixels = std::int64_t(width) * height;
    if (pixels != windowPixels) {
        throw TrainingError("The sample file \"" + path + "\" holds samples of " + describeSampleSize(pixels)
                            + ", but -w " + std::to_string(width) + " -h " + std::to_string(height) + " asks for "
                            + std::to_string(width) + " x " + std::to_string(height) + " = "
                            + std::to_string(windowPixels)
                            + " pixels. Use the size the samples were made with, or make them again.");
    }
    const std::int64_t sampleBytes = 1 + 2 * std::int64_t(pixels);
    const std::int64_t available = (fileBytes - kHeaderBytes) / sampleBytes;
    if (count > available) {
        throw TrainingError("The sample file \"" + path + "\" announces " + std::to_string(count)
                            + " samples but its length holds only " + std::to_string(available)
                            + "; it is truncated.");
    }
    if (count == 0)
        throw TrainingError("The sample file \"" + path + "\" holds no samples.");
    m_count = count;
    m_pixels = pixels;
}

void SampleFile::read(int index, std::uint8_t* pixels)
{
    const std::int64_t sampleBytes = 1 + 2 * std::int64_t(m_pixels);
    std::vector<unsigned char> raw(static_cast<size_t>(sampleBytes));
    m_stream.clear();
    m_stream.seekg(kHeaderBytes + index * sampleBytes);
    if (index < 0 || index >= m_count || !m_stream.read(reinterpret_cast<char*>(raw.data()), sampleBytes))
        throw TrainingError("Cannot read sample " + std::to_string(index) + " of \"" + m_path + "\".");
    for (int i = 0; i < m_pixels; ++i) {
        const auto value = static_cast<std::int16_t>(raw[1 + 2 * i] | raw[2 + 2 * i] << 8);
        pixels[i] = static_cast<std::uint8_t>(std::clamp<int>(value, 0, 255));
    }
}

} // namespace rastrel::traincascade
