// Trains two cascades the way the trainer is judged: the OpenCV logo and the grey cookie box from
// opencv-doc's pictures, 1,500 samples from opencv_createsamples (seeded), 1,000 positives and
// 2,000 negatives per stage, 10 stages at 24 x 24 with BASIC features on 2 threads. Prints per
// data set the stages trained, the trainer's CPU time and peak memory against the figures of the
// trainer this one replaces, and, for the cascade cut to each depth, the held-out objects found
// and the false detections: each object pasted three times into each of the wallpaper photos
// (ukui-wallpapers, pictures the trainer never sees), found by OpenCV's detector (scale 1.1,
// 3 neighbours, 24 x 24 smallest) at an intersection over union of at least 0.4; the clean
// photos' detections count as false too.
#include "base/imagerect.h"
#include "cascadefile.h"
#include "support/programrun.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace testdata = rastrel::testdata;
namespace tc = rastrel::traincascade;
namespace fs = std::filesystem;

namespace {

const fs::path kPhotos = "/usr/share/doc/opencv-doc/examples/data";
const fs::path kWallpapers = "/usr/share/backgrounds";

struct DataSet {
    const char* name;
    double baselineCpuSeconds;
    double baselineMemoryMb;
    cv::Mat object; // BGRA, transparent outside the object
};

// The logo, its transparent parts to be black in the samples (the generator's -bgcolor 0).
cv::Mat logoObject()
{
    return cv::imread((kPhotos / "opencv-logo.png").string(), cv::IMREAD_UNCHANGED);
}

// The box photo: the bright box inside its dark surround, which is made transparent.
cv::Mat boxObject()
{
    const cv::Mat grey = cv::imread((kPhotos / "box.png").string(), cv::IMREAD_GRAYSCALE);
    cv::Mat bright;
    cv::threshold(grey, bright, 40, 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    std::vector<cv::Point> hull;
    cv::convexHull(*largest, hull);
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8U);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{hull}, 255);
    cv::Mat object;
    cv::merge(std::vector<cv::Mat>{grey, grey, grey, mask}, object);
    return object;
}

// The object with its transparent parts black, as the sample generator takes it.
cv::Mat blackened(const cv::Mat& object)
{
    cv::Mat colour;
    cv::cvtColor(object, colour, cv::COLOR_BGRA2BGR);
    std::vector<cv::Mat> channels;
    cv::split(object, channels);
    colour.setTo(cv::Scalar::all(0), channels[3] < 128);
    return colour;
}

void paste(cv::Mat& scene, const cv::Mat& object, const cv::Rect& where)
{
    cv::Mat small;
    cv::resize(object, small, where.size(), 0, 0, cv::INTER_AREA);
    for (int y = 0; y < where.height; ++y) {
        for (int x = 0; x < where.width; ++x) {
            const cv::Vec4b o = small.at<cv::Vec4b>(y, x);
            cv::Vec3b& s = scene.at<cv::Vec3b>(where.y + y, where.x + x);
            const double alpha = o[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                s[c] = cv::saturate_cast<uchar>(alpha * o[c] + (1 - alpha) * s[c]);
        }
    }
}

struct Scene {
    cv::Mat picture;
    std::vector<rastrel::ImageRect> objects; // none: a clean photo
};

std::vector<Scene> heldOutScenes(const cv::Mat& object, unsigned seed)
{
    std::vector<fs::path> photos;
    for (const auto& entry : fs::directory_iterator(kWallpapers)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".jpg" || extension == ".png"))
            photos.push_back(entry.path());
    }
    std::sort(photos.begin(), photos.end());
    cv::RNG random(seed);
    std::vector<Scene> scenes;
    for (const fs::path& path : photos) {
        const cv::Mat photo = cv::imread(path.string(), cv::IMREAD_COLOR);
        if (photo.empty())
            continue;
        const double factor = 800.0 / std::max(photo.cols, photo.rows);
        cv::Mat scaled;
        cv::resize(photo, scaled, cv::Size(), factor, factor, cv::INTER_AREA);
        scenes.push_back({scaled, {}});
        for (int k = 0; k < 3; ++k) {
            const int side = random.uniform(40, 161);
            const cv::Rect where(random.uniform(0, scaled.cols - side + 1), random.uniform(0, scaled.rows - side + 1),
                                 side, side);
            Scene scene{scaled.clone(), {rastrel::ImageRect::fromSize(where.x, where.y, side, side)}};
            paste(scene.picture, object, where);
            std::vector<uchar> jpeg;
            cv::imencode(".jpg", scene.picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 92});
            scene.picture = cv::imdecode(jpeg, cv::IMREAD_COLOR);
            scenes.push_back(std::move(scene));
        }
    }
    return scenes;
}

struct Score {
    int found = 0;
    int objects = 0;
    int falseDetections = 0;
};

Score score(const std::string& cascadePath, const std::vector<Scene>& scenes)
{
    cv::CascadeClassifier classifier(cascadePath);
    Score result;
    for (const Scene& scene : scenes) {
        std::vector<cv::Rect> found;
        classifier.detectMultiScale(scene.picture, found, 1.1, 3, 0, cv::Size(24, 24));
        std::vector<rastrel::ImageRect> detections;
        for (const cv::Rect& r : found)
            detections.push_back(rastrel::ImageRect::fromSize(r.x, r.y, r.width, r.height));
        const auto matches = rastrel::matchOneToOne(detections, scene.objects, 0.4);
        result.objects += static_cast<int>(scene.objects.size());
        result.found += static_cast<int>(matches.size());
        result.falseDetections += static_cast<int>(detections.size() - matches.size());
    }
    return result;
}

bool benchSet(const DataSet& set, const fs::path& folder, const std::vector<std::string>& backgrounds)
{
    const fs::path work = folder / set.name;
    fs::create_directories(work);
    {
        std::ofstream list(work / "bg.txt");
        for (const std::string& path : backgrounds)
            list << path << '\n';
    }
    cv::imwrite((work / "object.png").string(), blackened(set.object));
    const testdata::ProgramResult samples = testdata::runProgram(
        CREATESAMPLES_PROGRAM,
        {"-img", (work / "object.png").string(), "-bg", (work / "bg.txt").string(), "-vec", (work / "pos.vec").string(),
         "-num", "1500", "-w", "24", "-h", "24", "-maxxangle", "0.3", "-maxyangle", "0.3", "-maxzangle", "0.2",
         "-maxidev", "40", "-bgcolor", "0", "-bgthresh", "8", "-rngseed", "1"});
    if (samples.exitCode != 0) {
        std::printf("%s: making samples failed:\n%s\n", set.name, samples.output.c_str());
        return false;
    }
    const testdata::ProgramResult run = testdata::runProgram(
        TRAINCASCADE_PROGRAM,
        {"-data", (work / "cls").string(), "-vec", (work / "pos.vec").string(), "-bg", (work / "bg.txt").string(),
         "-numPos", "1000", "-numNeg", "2000", "-numStages", "10", "-w", "24", "-h", "24", "-featureType", "HAAR",
         "-mode", "BASIC", "-numThreads", "2", "-precalcValBufSize", "512", "-precalcIdxBufSize", "512"});
    if (run.exitCode != 0) {
        std::printf("%s: training failed:\n%s\n", set.name, run.output.c_str());
        return false;
    }
    const tc::Cascade cascade = tc::readCascadeFile((work / "cls" / "cascade.xml").string());
    const double memoryMb = run.peakMemoryKb / 1024.0;
    std::printf("%s: %zu stages trained, %.1f CPU s (baseline %.0f s, %.1fx less), peak %.0f MB (baseline %.0f MB, "
                "%.2f of it)\n",
                set.name, cascade.stages.size(), run.cpuSeconds, set.baselineCpuSeconds,
                set.baselineCpuSeconds / run.cpuSeconds, memoryMb, set.baselineMemoryMb,
                memoryMb / set.baselineMemoryMb);
    const std::vector<Scene> scenes = heldOutScenes(set.object, 20);
    tc::TrainingOptions options;
    // A first stage alone accepts windows by the hundred thousand, which the detector's grouping
    // takes many minutes to merge; the deepest four cuts are the ones worth comparing.
    const size_t stages = cascade.stages.size();
    for (size_t depth = std::max<size_t>({1, std::min<size_t>(2, stages), stages > 3 ? stages - 3 : 0});
         depth <= stages; ++depth) {
        tc::Cascade cut = cascade;
        cut.stages.resize(depth);
        const std::string path = (work / ("cut" + std::to_string(depth) + ".xml")).string();
        tc::writeCascadeFile(path, cut, options);
        const Score result = score(path, scenes);
        std::printf("  %2zu stages: %d of %d held-out objects found, %d false detections\n", depth, result.found,
                    result.objects, result.falseDetections);
    }
    return true;
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "bench-traincascade-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;

    // Negatives: opencv-doc's photos but the objects' own pictures.
    std::vector<std::string> backgrounds;
    for (const auto& entry : fs::directory_iterator(kPhotos)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if ((extension != ".jpg" && extension != ".png") || name.find("logo") != std::string::npos
            || name.find("box") != std::string::npos)
            continue;
        const cv::Mat picture = cv::imread(entry.path().string(), cv::IMREAD_GRAYSCALE);
        if (!picture.empty() && std::min(picture.cols, picture.rows) >= 64)
            backgrounds.push_back(entry.path().string());
    }
    std::sort(backgrounds.begin(), backgrounds.end());

    const DataSet sets[] = {{"logo", 275, 1577, logoObject()}, {"box", 69, 1063, boxObject()}};
    bool ok = true;
    for (const DataSet& set : sets)
        ok = benchSet(set, folder, backgrounds) && ok;
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
