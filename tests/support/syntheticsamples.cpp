/*
 * Builds synthetic logo-detection data from the opencv-doc photos. The photos are split into
 * training and held-out sets and loaded as grey pictures, and a LogoCompositor blends a randomly
 * turned and shaded logo onto them. sample makes training windows for writeSampleFile, and
 * makeHeldOutScenes pastes the logo once into each held-out photo at a known square.
 * scoreDetections runs a trained cascade over those scenes and compares its hits with the squares.
 */
#include "syntheticsamples.h"

#include "base/samplefileformat.h"
#include "base/imagerect.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace rastrel::testdata {

namespace {

const char* const kDataFolder = "/usr/share/doc/opencv-doc/examples/data";

} // namespace

PhotoSplit opencvDocPhotos()
{
    std::vector<std::string> photos;
    for (const auto& entry : std::filesystem::directory_iterator(kDataFolder)) {
        if (entry.path().extension() == ".jpg")
            photos.push_back(entry.path().string());
    }
    std::sort(photos.begin(), photos.end());
    PhotoSplit split;
    for (size_t i = 0; i < photos.size(); ++i)
        ((i % 5 == 2 && split.heldOut.size() < 12) ? split.heldOut : split.training).push_back(photos[i]);
    return split;
}

std::vector<cv::Mat> loadGrey(const std::vector<std::string>& paths)
{
    std::vector<cv::Mat> pictures;
    for (const std::string& path : paths) {
        cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
        if (grey.empty())
            throw std::runtime_error("cannot read " + path);
        pictures.push_back(grey);
    }
    return pictures;
}

// Keeps the logo's colour as grey floats in 0..255 and its alpha channel scaled to 0..1; a logo
// without four channels throws.
LogoCompositor::LogoCompositor(unsigned seed) : m_random(seed)
{
    const cv::Mat logo = cv::imread(std::string(kDataFolder) + "/opencv-logo.png", cv::IMREAD_UNCHANGED);
    if (logo.empty() || logo.channels() != 4)
        throw std::runtime_error("opencv-logo.png with transparency is missing");
    std::vector<cv::Mat> channels;
    cv::split(logo, channels);
    cv::Mat colour;
    cv::merge(std::vector<cv::Mat>(channels.begin(), channels.begin() + 3), colour);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(m_logoGrey, CV_32F);
    channels[3].convertTo(m_logoAlpha, CV_32F, 1.0 / 255);
}

void LogoCompositor::paste(cv::Mat& scene, cv::Rect where)
{
    const double angle = m_random.uniform(-4.0, 4.0);
    const double contrast = m_random.uniform(0.8, 1.2);
    const double brightness = m_random.uniform(-20.0, 20.0);
    // Fit the logo into the rectangle, turned slightly about its centre.
    const double scale = std::min(double(where.width) / m_logoGrey.cols, double(where.height) / m_logoGrey.rows);
    cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(m_logoGrey.cols / 2.0f, m_logoGrey.rows / 2.0f), angle, scale);
    // The rotation turns about the logo's centre and leaves it in place, and these shifts move
    // that centre to the middle of where, in the region's own coordinates. For a 100 by 100 logo
    // in a 50 by 50 rectangle the scale is 0.5, and the centre moves from (50, 50) to (25, 25).
    transform.at<double>(0, 2) += where.width / 2.0 - m_logoGrey.cols / 2.0;
    transform.at<double>(1, 2) += where.height / 2.0 - m_logoGrey.rows / 2.0;
    cv::Mat grey, alpha;
    cv::warpAffine(m_logoGrey, grey, transform, where.size(), cv::INTER_AREA, cv::BORDER_CONSTANT, 0);
    cv::warpAffine(m_logoAlpha, alpha, transform, where.size(), cv::INTER_AREA, cv::BORDER_CONSTANT, 0);
    cv::Mat region = scene(where);
    for (int y = 0; y < where.height; ++y) {
        for (int x = 0; x < where.width; ++x) {
            const float a = alpha.at<float>(y, x);
            const float value = static_cast<float>(grey.at<float>(y, x) * contrast + brightness);
            // Alpha blend of the shaded logo over the scene pixel, clamped to 0..255 when stored.
            const float mixed = a * value + (1 - a) * region.at<std::uint8_t>(y, x);
            region.at<std::uint8_t>(y, x) = cv::saturate_cast<std::uint8_t>(mixed);
        }
    }
}

cv::Mat LogoCompositor::sample(const std::vector<cv::Mat>& backgrounds, cv::Size size)
{
    // Compose at four times the size, then shrink: the logo's edges come out smooth.
    const cv::Size large(size.width * 4, size.height * 4);
    // cv::RNG::uniform excludes its upper bound, so the index stays below the count. The side
    // chosen next needs a photo whose shorter side exceeds the large width.
    const cv::Mat& photo = backgrounds[m_random.uniform(0, static_cast<int>(backgrounds.size()))];
    const int side = m_random.uniform(large.width, std::min(photo.cols, photo.rows));
    const cv::Rect crop(m_random.uniform(0, photo.cols - side + 1), m_random.uniform(0, photo.rows - side + 1), side,
                        side * large.height / large.width);
    cv::Mat canvas;
    cv::resize(photo(crop & cv::Rect(0, 0, photo.cols, photo.rows)), canvas, large, 0, 0, cv::INTER_AREA);
    // Shifts of -4..4 large pixels become at most a pixel once the canvas shrinks fourfold. With
    // margin 2, a shift of -4 puts where at -2, and the clip trims it to start at 0.
    const int shiftX = m_random.uniform(-4, 5), shiftY = m_random.uniform(-4, 5);
    const int margin = 2;
    cv::Rect where(margin + shiftX, margin + shiftY, large.width - 2 * margin, large.height - 2 * margin);
    where &= cv::Rect(0, 0, large.width, large.height);
    paste(canvas, where);
    cv::Mat result;
    cv::resize(canvas, result, size, 0, 0, cv::INTER_AREA);
    return result;
}

void writeSampleFile(const std::string& path, const std::vector<cv::Mat>& samples)
{
    // The pixel count comes from the first sample, so every sample must have that many pixels.
    const int pixels = samples.empty() ? 0 : static_cast<int>(samples.front().total());
    std::string bytes = samplefile::encodeHeader({static_cast<std::int32_t>(samples.size()), pixels});
    for (const cv::Mat& sample : samples) {
        // A non-continuous view is cloned so its rows lie in one block, which appendSample reads
        // from the first row's pointer.
        const cv::Mat continuous = sample.isContinuous() ? sample : sample.clone();
        samplefile::appendSample(bytes, continuous.ptr<std::uint8_t>(0), pixels);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeList(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path);
    for (const std::string& line : lines)
        out << line << "\n";
}

std::vector<HeldOutScene> makeHeldOutScenes(const std::vector<std::string>& photos, int minSide, int maxSide,
                                            unsigned seed)
{
    LogoCompositor compositor(seed);
    // Placement is seeded apart from the compositor.
    cv::RNG random(seed + 1);
    std::vector<HeldOutScene> scenes;
    for (const cv::Mat& photo : loadGrey(photos)) {
        HeldOutScene scene;
        const double scale = 400.0 / photo.cols;
        cv::resize(photo, scene.picture, cv::Size(), scale, scale, cv::INTER_AREA);
        // The exclusive upper bound plus one lets maxSide itself occur, and the position bounds
        // keep the square inside the picture.
        const int side = random.uniform(minSide, maxSide + 1);
        scene.object = cv::Rect(random.uniform(0, scene.picture.cols - side), random.uniform(0, scene.picture.rows - side),
                                side, side);
        compositor.paste(scene.picture, scene.object);
        scenes.push_back(scene);
    }
    return scenes;
}

DetectionScore scoreDetections(const std::vector<HeldOutScene>& scenes, const std::string& cascadePath)
{
    cv::CascadeClassifier classifier;
    if (!classifier.load(cascadePath))
        throw std::runtime_error("OpenCV cannot load " + cascadePath);
    DetectionScore score;
    for (const HeldOutScene& scene : scenes) {
        std::vector<cv::Rect> detections;
        // Scale step 1.1, with at least 3 neighbouring hits per detection.
        classifier.detectMultiScale(scene.picture, detections, 1.1, 3);
        bool found = false;
        for (const cv::Rect& detection : detections) {
            const double overlap = intersectionOverUnion(
                ImageRect::fromSize(detection.x, detection.y, detection.width, detection.height),
                ImageRect::fromSize(scene.object.x, scene.object.y, scene.object.width, scene.object.height));
            // Two 60 by 60 squares 20 pixels apart overlap by 2400 of a 4800 union, or 0.5, which
            // counts. A scene with several matches counts once, and each miss is a false
            // detection.
            if (overlap >= 0.4)
                found = true;
            else
                ++score.falseDetections;
        }
        score.found += found ? 1 : 0;
    }
    return score;
}

} // namespace rastrel::testdata
