#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace rastrel::traincascade {

// The positive sample file: a 12-byte little-endian header (int32 count, int32 pixels per sample,
// two int16 zeros), then per sample one zero byte and the pixels as int16 grey values row by row.
class SampleFile {
public:
    // Checks the header against the window size and the file's length; throws TrainingError.
    SampleFile(const std::string& path, int width, int height);

    int count() const { return m_count; }

    // Reads sample `index` as width * height bytes, grey values clamped to 0..255.
    void read(int index, std::uint8_t* pixels);

private:
    std::string m_path;
    std::ifstream m_stream;
    int m_count = 0;
    int m_pixels = 0;
};

} // namespace rastrel::traincascade
