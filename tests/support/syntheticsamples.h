#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Training data made from opencv-doc's pictures: the OpenCV logo composited onto crops of the
// photos with small random changes, written as a sample file, and held-out scenes with the logo
// at known places.
namespace rastrel::testdata {

// opencv-doc's JPEG photos, split by a fixed rule into pictures for training (backgrounds of the
// samples and negatives) and twelve held out for checking detection.
struct PhotoSplit {
    std::vector<std::string> training;
    std::vector<std::string> heldOut;
};
PhotoSplit opencvDocPhotos();

class LogoCompositor {
public:
    explicit LogoCompositor(unsigned seed);

    // A width x height grey sample: the logo filling most of the window over a random crop of a
    // random training photo, with up to a pixel of shift, a few degrees of turn and some contrast change.
    cv::Mat sample(const std::vector<cv::Mat>& backgrounds, cv::Size size);

    // Draws the logo into `scene` at `where` (grey, 8-bit).
    void paste(cv::Mat& scene, cv::Rect where);

private:
    cv::Mat m_logoGrey;  // float, 0..255
    cv::Mat m_logoAlpha; // float, 0..1
    cv::RNG m_random;
};

// Loads the photos as grey pictures.
std::vector<cv::Mat> loadGrey(const std::vector<std::string>& paths);

// The sample file: 12-byte header (int32 count, int32 pixels per sample, two int16 zeros), then
// per sample a zero byte and the pixels as little-endian int16.
void writeSampleFile(const std::string& path, const std::vector<cv::Mat>& samples);

// A background list: one absolute path per line.
void writeList(const std::string& path, const std::vector<std::string>& lines);

struct HeldOutScene {
    cv::Mat picture;
    cv::Rect object;
};
// One scene per held-out photo (scaled to 400 pixels wide) with the logo pasted once into a
// square of `minSide` to `maxSide` pixels.
std::vector<HeldOutScene> makeHeldOutScenes(const std::vector<std::string>& photos, int minSide, int maxSide,
                                            unsigned seed);

struct DetectionScore {
    int found = 0;
    int falseDetections = 0;
};
// Counts scenes whose object is matched by a detection (intersection over union at least 0.4)
// and detections matching no object.
DetectionScore scoreDetections(const std::vector<HeldOutScene>& scenes, const std::string& cascadePath);

} // namespace rastrel::testdata
