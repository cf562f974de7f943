#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <string>

namespace rastrel {

// Writes a sample file (base/samplefileformat.h) of width x height samples.
class VecFileWriter
{
public:
    // Starts a temporary file beside the target; nothing appears under the target's name before commit().
    VecFileWriter(std::string path, int width, int height);
    ~VecFileWriter();
    VecFileWriter(const VecFileWriter &) = delete;
    VecFileWriter &operator=(const VecFileWriter &) = delete;

    // sample: CV_8UC1, width x height.
    void append(const cv::Mat &sample);
    // Writes the final count into the header and renames the temporary file to the target.
    void commit();

private:
    static constexpr size_t kFlushSize = 1 << 20;

    void flush();

    std::string m_path;
    std::string m_temporaryPath;
    int m_fd = -1;
    int m_width;
    int m_height;
    std::int32_t m_count = 0;
    std::string m_buffer;
};

} // namespace rastrel
