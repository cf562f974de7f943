#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace rastrel {

// The background images named by a list file: one path per line, relative to the list's folder.
// Each distinct file is decoded once, in grey; a file named on several lines is picked that much
// more often.
class BackgroundSet
{
public:
    // Larger images are shrunk to this many pixels: a sample shows at most one window of one
    // image, shrunk to a few dozen pixels, so full-size photos would only cost memory.
    static constexpr double kMaxPixels = 1 << 20;

    // Reports each unreadable entry once on `warnings` and skips it. Throws when the list cannot
    // be read or names no readable image.
    static BackgroundSet load(const std::string &listPath, unsigned threads, std::ostream &warnings);

    size_t size() const { return m_entries.size(); }
    const cv::Mat &at(size_t entry) const { return m_images[m_entries[entry]]; }

private:
    std::vector<cv::Mat> m_images;
    std::vector<std::uint32_t> m_entries; // per usable line: its index in m_images
};

} // namespace rastrel
