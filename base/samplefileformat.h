#pragma once

// The sample file (.vec) that the sample tool writes, the merge joins and the trainer reads. Plain
// C++ without Qt, so the command-line tools share it.

#include <algorithm>
#include <cstdint>
#include <string>

namespace rastrel::samplefile {

// Little-endian throughout: a 12-byte header (int32 number of samples, int32 values per sample =
// width x height, two int16 zeros), then per sample one zero byte and the grey values as int16,
// row by row.
inline constexpr std::int64_t kHeaderSize = 12;

struct Header
{
    std::int32_t count = 0;
    std::int32_t vectorSize = 0;
};

inline void appendInt32(std::string &out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

inline std::int32_t int32At(const char *bytes)
{
    const auto *u = reinterpret_cast<const unsigned char *>(bytes);
    return static_cast<std::int32_t>(
        std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24);
}

inline std::string encodeHeader(const Header &header)
{
    std::string bytes;
    appendInt32(bytes, header.count);
    appendInt32(bytes, header.vectorSize);
    bytes.append(4, '\0');
    return bytes;
}

// bytes: kHeaderSize of them.
inline Header decodeHeader(const char *bytes)
{
    return {int32At(bytes), int32At(bytes + 4)};
}

// The bytes one sample takes; vectorSize must be positive.
inline std::int64_t recordSize(std::int32_t vectorSize)
{
    return 1 + 2 * std::int64_t(vectorSize);
}

// How many whole samples the bytes after the header hold.
inline std::int64_t samplesThatFit(std::int64_t fileSize, std::int32_t vectorSize)
{
    return fileSize < kHeaderSize ? 0 : (fileSize - kHeaderSize) / recordSize(vectorSize);
}

// Appends one sample of vectorSize grey values.
inline void appendSample(std::string &out, const std::uint8_t *pixels, std::int32_t vectorSize)
{
    out.push_back('\0');
    for (std::int32_t i = 0; i < vectorSize; ++i) {
        out.push_back(static_cast<char>(pixels[i]));
        out.push_back('\0');
    }
}

// Reads one sample record (recordSize bytes) into vectorSize grey values, clamped to 0..255.
inline void decodeSample(const char *record, std::int32_t vectorSize, std::uint8_t *pixels)
{
    const auto *raw = reinterpret_cast<const unsigned char *>(record);
    for (std::int32_t i = 0; i < vectorSize; ++i) {
        const auto value = static_cast<std::int16_t>(raw[1 + 2 * i] | raw[2 + 2 * i] << 8);
        pixels[i] = static_cast<std::uint8_t>(std::clamp<int>(value, 0, 255));
    }
}

} // namespace rastrel::samplefile
