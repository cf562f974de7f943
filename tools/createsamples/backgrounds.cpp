/*
 * Builds a BackgroundSet from a list file. The list is read into paths, and each repeated path is
 * collapsed to one decoded image. The distinct files are decoded to grey in parallel and shrunk to
 * at most kMaxPixels. Every list line whose image decoded then becomes an entry pointing at that
 * image. Each unreadable file is reported once on the warnings stream, and the load fails only
 * when the list cannot be read or no usable line is left.
 */
#include "backgrounds.h"

#include "parallel.h"

#include "base/backgroundlist.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace rastrel {

namespace {

std::vector<std::string> readPaths(const std::string &listPath)
{
    const std::optional<std::vector<std::string>> paths = backgroundImagePaths(listPath);
    // An empty optional means the list could not be read; the message adds whether the file exists
    // at all, to tell a missing list from an unreadable one.
    if (!paths)
        throw std::runtime_error("cannot read the background list " + listPath
            + (std::filesystem::exists(listPath) ? "" : ": it does not exist"));
    return *paths;
}

cv::Mat decodeGrey(const std::string &path)
{
    cv::Mat image = cv::imread(path, cv::IMREAD_GRAYSCALE);
    // The count is computed in double so that a huge image cannot overflow int. An image that
    // failed to decode has 0 x 0 pixels and is returned empty and unscaled.
    const double pixels = double(image.cols) * image.rows;
    if (pixels > BackgroundSet::kMaxPixels) {
        // Scaling both sides by the square root of the ratio scales the area by the ratio itself:
        // a 2048 x 2048 image (4,194,304 pixels) gets scale sqrt(1048576 / 4194304) = 0.5 and
        // becomes 1024 x 1024.
        const double scale = std::sqrt(BackgroundSet::kMaxPixels / pixels);
        cv::Mat shrunk;
        cv::resize(image, shrunk, cv::Size(), scale, scale, cv::INTER_AREA);
        return shrunk;
    }
    return image;
}

} // namespace

BackgroundSet BackgroundSet::load(const std::string &listPath, unsigned threads, std::ostream &warnings)
{
    const std::vector<std::string> paths = readPaths(listPath);
    if (paths.empty())
        throw std::runtime_error("the background list " + listPath + " names no image");

    std::map<std::string, std::uint32_t> indexOfPath;
    std::vector<std::string> distinctPaths;
    std::vector<std::uint32_t> lineImages;
    for (const std::string &path : paths) {
        // emplace keeps the first index of a repeated path, so a path named on three lines is
        // decoded once but appears three times in lineImages.
        const auto [place, added] = indexOfPath.emplace(path, static_cast<std::uint32_t>(distinctPaths.size()));
        if (added)
            distinctPaths.push_back(path);
        lineImages.push_back(place->second);
    }

    BackgroundSet set;
    set.m_images.resize(distinctPaths.size());
    forEachInParallel(distinctPaths.size(), threads, [&](size_t i) { set.m_images[i] = decodeGrey(distinctPaths[i]); });

    for (size_t i = 0; i < distinctPaths.size(); ++i) {
        if (set.m_images[i].empty())
            warnings << "Warning: skipping background image " << distinctPaths[i]
                     << (std::filesystem::exists(distinctPaths[i]) ? ": not a readable image" : ": it does not exist")
                     << '\n';
    }
    // Entries keep list order; a line whose image failed is dropped, so entry indices count only
    // usable lines.
    for (const std::uint32_t image : lineImages) {
        if (!set.m_images[image].empty())
            set.m_entries.push_back(image);
    }
    if (set.m_entries.empty())
        throw std::runtime_error("the background list " + listPath + " names no readable image");
    return set;
}

} // namespace rastrel
