#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace rastrel::traincascade {

// Reads the positive sample file (base/samplefileformat.h).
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
