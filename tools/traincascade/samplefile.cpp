/*
 * Opens the positive sample file and, before any sample is read, checks that the header is whole
 * and plausible, that its sample size equals the requested window area and that the file is long
 * enough for the announced count. read then fetches one record by seeking to its fixed offset. The
 * layout, record size and decoding come from the samplefileformat helpers, so the reader keeps
 * only the count and the pixel count.
 */
#include "samplefile.h"

#include "trainingerror.h"

#include "base/samplefileformat.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace rastrel::traincascade {

namespace {

std::string describeSampleSize(std::int32_t pixels)
{
    // Rounding the root and squaring it back tells whether the count is a perfect square: 576
    // gives side 24 and 24 * 24 = 576, so the square hint is added; 600 also gives 24, but 576
    // differs from 600, so no hint is added.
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
    // The error_code overload reports failure through `error` instead of throwing; the next test
    // checks it together with the length and the header read.
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    char header[samplefile::kHeaderSize] = {};
    if (error || fileBytes < samplefile::kHeaderSize || !m_stream.read(header, samplefile::kHeaderSize))
        throw TrainingError("The sample file \"" + path + "\" is too short to hold a header.");

    const auto [count, pixels] = samplefile::decodeHeader(header);
    if (count < 0 || pixels <= 0)
        throw TrainingError("The sample file \"" + path + "\" has a damaged header (count " + std::to_string(count)
                            + ", sample size " + std::to_string(pixels) + ").");
    // Widened to 64 bits so that width * height cannot overflow before the comparison.
    const std::int64_t windowPixels = std::int64_t(width) * height;
    if (pixels != windowPixels) {
        throw TrainingError("The sample file \"" + path + "\" holds samples of " + describeSampleSize(pixels)
                            + ", but -w " + std::to_string(width) + " -h " + std::to_string(height) + " asks for "
                            + std::to_string(width) + " x " + std::to_string(height) + " = "
                            + std::to_string(windowPixels)
                            + " pixels. Use the size the samples were made with, or make them again.");
    }
    const std::int64_t available = samplefile::samplesThatFit(fileBytes, pixels);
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
    const std::int64_t sampleBytes = samplefile::recordSize(m_pixels);
    std::vector<char> raw(static_cast<size_t>(sampleBytes));
    // Clearing the flags lets the seek work after an earlier failed or end-of-file read.
    m_stream.clear();
    // Records follow the header back to back, so sample i starts at kHeaderSize + i * recordSize.
    m_stream.seekg(samplefile::kHeaderSize + index * sampleBytes);
    if (index < 0 || index >= m_count || !m_stream.read(raw.data(), sampleBytes))
        throw TrainingError("Cannot read sample " + std::to_string(index) + " of \"" + m_path + "\".");
    samplefile::decodeSample(raw.data(), m_pixels, pixels);
}

} // namespace rastrel::traincascade
