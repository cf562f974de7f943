/*
 * Writes cascades and training parameters as OpenCV FileStorage XML and reads them back with every
 * number checked. Each writer builds the whole text in memory through ReplacingStorage; only
 * commit hands it to replaceFileWith, which writes a temporary file and renames it over the
 * target. Reading starts in readCascadeBytes, which limits the file's type and size. openStorage
 * then lets plainXmlProblem vet the text before FileStorage parses it. Last, parseCascade or
 * parseParameters take numbers only through wholeNumber and realNumber, and every problem becomes
 * a TrainingError through damaged. writeParameterMaps serves both cascade and parameter files, so
 * the keys parseParameters looks up are present in both.
 */
#include "cascadefile.h"

#include "trainingerror.h"

#include <opencv2/core/persistence.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace rastrel::traincascade {

namespace {

// LBP codes are eight-bit, so 256 codes fill eight 32-bit mask words; readTree and
// writeCascadeFile both count on those eight words per node.
constexpr int kLbpCodeCount = 256;
constexpr int kLbpMaskWords = kLbpCodeCount / 32;

// Files this large are no cascade the trainer wrote; the limit keeps a damaged or foreign file from
// costing the parser unbounded memory.
constexpr std::uintmax_t kMaxCascadeFileBytes = 64u << 20;

// Text for the current errno, so it must be taken before any later system call overwrites errno.
std::string systemReason()
{
    return std::strerror(errno);
}

// Writes bytes to a temporary file beside path, checking every write, the flush to the disk and
// the close, and only then renames it over path: on any failure the earlier file stays as it was.
void replaceFileWith(const std::string& path, const std::string& bytes)
{
    // The temporary sits in the same directory as path, so the final rename stays on one file
    // system and replaces path in one step.
    const std::string temporary = path + ".part.xml"; // cleared with the other .xml files
    // Takes the reason first, since close and unlink may change errno, then drops the descriptor
    // and the partial temporary; a descriptor of -1 means there is nothing left to close.
    const auto fail = [&](int descriptor) {
        const std::string reason = systemReason();
        if (descriptor >= 0)
            ::close(descriptor);
        ::unlink(temporary.c_str());
        throw TrainingError("Cannot write \"" + path + "\": " + reason + ". The file there before is kept.");
    };
    // O_TRUNC discards any temporary left by an earlier failed attempt; the 0666 mode is narrowed
    // by the process umask.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(-1);
    const char* data = bytes.data();
    size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what each call stored and
    // retries a call interrupted by a signal.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that stores zero bytes sets no errno, so ENOSPC gives the message a reason.
            if (written == 0)
                errno = ENOSPC;
            fail(fd);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The data is flushed to the disk before the rename, so the name never points at a file whose
    // contents are not yet stored.
    if (::fsync(fd) != 0)
        fail(fd);
    // After a failed close the descriptor is gone either way, so -1 keeps fail from closing it a
    // second time.
    if (::close(fd) != 0)
        fail(-1);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        fail(-1);
}

// A cascade file built in memory and written whole by commit. FileStorage picks its format from
// the name's ending.
class ReplacingStorage {
public:
    // The ".xml" name only selects the XML format; with MEMORY nothing reaches the disk until
    // commit.
    explicit ReplacingStorage(std::string path)
        : m_path(std::move(path)), m_storage(".xml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY)
    {
    }
    cv::FileStorage& storage() { return m_storage; }
    // releaseAndGetString closes the storage and returns the whole text, so commit is the last use
    // of this object.
    void commit() { replaceFileWith(m_path, m_storage.releaseAndGetString()); }

private:
    std::string m_path;
    cv::FileStorage m_storage;
};

// Writes the keys that cascade files and params.xml share. parseParameters reads width, height,
// featureType and featureParams.mode back, and maxWeakCount depends on the caller: the largest
// stage for a cascade, the option for params.xml.
void writeParameterMaps(cv::FileStorage& fs, const TrainingOptions& options, FeatureType featureType, int width,
                        int height, int maxWeakCount)
{
    fs << "stageType" << "BOOST";
    fs << "featureType" << featureTypeName(featureType);
    fs << "height" << height;
    fs << "width" << width;
    fs << "stageParams" << "{";
    fs << "boostType" << boostTypeName(options.boostType);
    fs << "minHitRate" << options.minHitRate;
    fs << "maxFalseAlarm" << options.maxFalseAlarmRate;
    fs << "weightTrimRate" << options.weightTrimRate;
    fs << "maxDepth" << options.maxDepth;
    fs << "maxWeakCount" << maxWeakCount;
    fs << "}";
    fs << "featureParams" << "{";
    if (featureType == FeatureType::Lbp) {
        fs << "maxCatCount" << kLbpCodeCount; // nodes list the codes that go left, 32 to a number
        fs << "featSize" << 1;
    } else {
        // Only Haar files carry a mode; parseParameters compares it with the run's mode.
        fs << "maxCatCount" << 0;
        fs << "featSize" << 1;
        fs << "mode" << haarModeName(options.mode);
    }
    fs << "}";
}

// The feature set a run or a parameters file names: LBP, or the Haar mode.
std::string featureSetName(FeatureType type, HaarMode mode)
{
    // Example: an LBP run gives the LBP type name whatever its mode, while a Haar run gives its
    // mode's name, so two Haar runs with different modes do not match.
    return type == FeatureType::Lbp ? featureTypeName(type) : haarModeName(mode);
}

// Each rectangle is a flow sequence of x, y, width, height and weight, the five numbers
// readFeature expects; tilted is stored as 0 or 1.
void writeRects(cv::FileStorage& fs, const HaarFeature& feature)
{
    fs << "rects" << "[";
    for (int r = 0; r < feature.rectCount; ++r) {
        const HaarRect& rect = feature.rects[r];
        fs << "[:" << rect.x << rect.y << rect.width << rect.height << rect.weight << "]";
    }
    fs << "]";
    fs << "tilted" << (feature.tilted ? 1 : 0);
}

// Every read failure ends here, so all messages carry the same advice: delete the file and the
// trainer rebuilds it.
[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    throw TrainingError("The training file \"" + path + "\" is damaged (" + what
                        + "). Delete it, and the trainer makes it again.");
}

// OpenCV converts any node to a number without complaint (a text to 0, a huge real by a rounding
// that overflows); these take only numbers of the right kind and range.
int wholeNumber(const std::string& path, const cv::FileNode& node, const char* what)
{
    // Only isInt passes, so a real like 2.5 or a text is refused instead of being truncated or
    // read as 0.
    if (!node.isInt())
        damaged(path, std::string(what) + " is not a whole number");
    return static_cast<int>(node);
}

float realNumber(const std::string& path, const cv::FileNode& node, const char* what)
{
    // Integers are accepted as well as reals, so a threshold or weight stored without a fraction
    // still reads.
    if (!node.isInt() && !node.isReal())
        damaged(path, std::string(what) + " is not a number");
    const double value = static_cast<double>(node);
    // NaN, infinities and magnitudes beyond float's range are refused, so the cast below always
    // has a representable result.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        damaged(path, std::string(what) + " is out of range");
    return static_cast<float>(value);
}

HaarFeature readFeature(const std::string& path, const cv::FileNode& node, int width, int height)
{
    HaarFeature feature;
    if (!node.isMap())
        damaged(path, "a feature is no map");
    const cv::FileNode rects = node["rects"];
    // Allowing only two or three entries also bounds feature.rectCount, which the loop below
    // increments once per rectangle.
    if (!rects.isSeq() || rects.size() < 2 || rects.size() > 3)
        damaged(path, "a feature needs two or three rectangles");
    for (const cv::FileNode& rectNode : rects) {
        if (!rectNode.isSeq() || rectNode.size() != 5)
            damaged(path, "a rectangle needs five numbers");
        HaarRect& rect = feature.rects[feature.rectCount++];
        rect.x = wholeNumber(path, rectNode[0], "a rectangle's x");
        rect.y = wholeNumber(path, rectNode[1], "a rectangle's y");
        rect.width = wholeNumber(path, rectNode[2], "a rectangle's width");
        rect.height = wholeNumber(path, rectNode[3], "a rectangle's height");
        rect.weight = realNumber(path, rectNode[4], "a rectangle's weight");
    }
    const cv::FileNode tilted = node["tilted"];
    // A missing tilted key means an upright feature.
    feature.tilted = !tilted.empty() && wholeNumber(path, tilted, "a feature's tilt") != 0;
    // The pixel offsets of every rectangle are computed from these numbers later; one outside the
    // window would read outside the integral image.
    if (!fitsWindow(feature, width, height))
        damaged(path, "a feature reaches outside the " + std::to_string(width) + " x " + std::to_string(height)
                          + " window");
    return feature;
}

LbpFeature readLbpFeature(const std::string& path, const cv::FileNode& node, int width, int height)
{
    if (!node.isMap())
        damaged(path, "a feature is no map");
    const cv::FileNode rect = node["rect"];
    if (!rect.isSeq() || rect.size() != 4)
        damaged(path, "an LBP feature needs a rectangle of four numbers");
    // The order matches what writeCascadeFile writes: x, y, block width, block height.
    const LbpFeature feature{wholeNumber(path, rect[0], "a rectangle's x"), wholeNumber(path, rect[1], "a rectangle's y"),
        wholeNumber(path, rect[2], "a block's width"), wholeNumber(path, rect[3], "a block's height")};
    if (!fitsWindow(feature, width, height))
        damaged(path, "an LBP feature lies outside the window");
    return feature;
}

WeakTree readTree(const std::string& path, const cv::FileNode& node, int featureCount, FeatureType type)
{
    WeakTree tree;
    if (!node.isMap())
        damaged(path, "a weak tree is no map");
    const cv::FileNode internal = node["internalNodes"];
    const cv::FileNode leaves = node["leafValues"];
    // Haar nodes: left, right, feature, threshold; LBP nodes: left, right, feature, the code masks.
    const size_t numbersPerNode = type == FeatureType::Lbp ? 3 + kLbpMaskWords : 4;
    if (!internal.isSeq() || internal.size() == 0 || internal.size() % numbersPerNode != 0 || !leaves.isSeq()) {
        damaged(path, "a weak tree needs " + std::to_string(numbersPerNode)
                          + " numbers per node and its leaf values");
    }
    const int nodeCount = static_cast<int>(internal.size() / numbersPerNode);
    // Example: 8 numbers in a Haar tree make two nodes, which need exactly three leaves. The long
    // long keeps the + 1 from overflowing.
    if (static_cast<long long>(leaves.size()) != nodeCount + 1LL)
        damaged(path, "a weak tree needs one leaf more than it has nodes");
    for (int i = 0; i < nodeCount; ++i) {
        const int first = static_cast<int>(numbersPerNode) * i;
        TreeNode treeNode;
        treeNode.left = wholeNumber(path, internal[first], "a tree node's left child");
        treeNode.right = wholeNumber(path, internal[first + 1], "a tree node's right child");
        treeNode.feature = wholeNumber(path, internal[first + 2], "a tree node's feature");
        if (type == FeatureType::Lbp) {
            for (int word = 0; word < kLbpMaskWords; ++word)
                treeNode.leftCodes[word]
                    = static_cast<std::uint32_t>(wholeNumber(path, internal[first + 3 + word], "a tree node's code mask"));
        } else {
            treeNode.threshold = realNumber(path, internal[first + 3], "a tree node's threshold");
        }
        // The children are widened to long long so that negating the most negative int cannot
        // overflow. A node child must point forward, past i, and stay inside the tree, which rules
        // out cycles. A leaf child c must have -c at most nodeCount, one of the nodeCount + 1
        // leaves. Example with two nodes: node 0 may name child 1, node 1 may not; a child of -2
        // is a leaf, a child of -3 is refused.
        for (const long long child : {treeNode.left, treeNode.right}) {
            if (child > 0 ? child <= i || child >= nodeCount : -child > nodeCount)
                damaged(path, "a tree node points outside its tree");
        }
        if (treeNode.feature < 0 || treeNode.feature >= featureCount)
            damaged(path, "a tree node names a missing feature");
        tree.nodes.push_back(treeNode);
    }
    // Leaf values are read only after every node has passed its checks; each leaf must be a finite
    // number within float's range.
    for (const cv::FileNode& leaf : leaves)
        tree.leaves.push_back(realNumber(path, leaf, "a leaf value"));
    return tree;
}

// The file's bytes, refused when it is no regular file or larger than any cascade.
std::string readCascadeBytes(const std::string& path)
{
    // The error_code overloads report instead of throwing; is_regular_file refuses a missing path,
    // a folder or a device.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        damaged(path, "not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        damaged(path, "cannot be read: " + error.message());
    // The size is checked before the buffer is allocated, so a large file is refused without
    // costing memory.
    if (size > kMaxCascadeFileBytes)
        damaged(path, std::to_string(size) + " bytes, more than the " + std::to_string(kMaxCascadeFileBytes >> 20)
                          + " MB a cascade file may have");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    // Exactly size bytes must arrive; a file that shrank after file_size fails here.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        damaged(path, "cannot be read");
    return bytes;
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Why the text is not in the plain XML the trainer writes (the declaration, then nested elements
// without attributes holding numbers and words), or empty text when it is. FileStorage's parser
// reads past the end of some damaged texts (a cut declaration, a zero byte), so only this subset
// is handed to it.
std::string plainXmlProblem(std::string_view text)
{
    // The declaration must match byte for byte at the very start; the trainer writes it this way.
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";
    constexpr std::string_view kTextCharacters = " \t\r\n.+-_\"";
    constexpr size_t kMaxDepth = 32; // the trainer's files nest 7 deep
    if (!text.starts_with(kDeclaration))
        return "no XML declaration at its start";
    std::vector<std::string_view> open;
    bool rootSeen = false;
    // Walks the text once. Characters outside tags must be name characters or kTextCharacters,
    // tags are matched on a stack of open names, and only whitespace may stand outside the root.
    // Example: "<a><b>1</b></a>" passes, "<a><b></a>" fails at the out-of-order close, and
    // "<a/><b/>" has a second root.
    for (size_t at = kDeclaration.size(); at < text.size();) {
        const char c = text[at];
        if (c != '<') {
            if (!isNameCharacter(c) && kTextCharacters.find(c) == std::string_view::npos)
                return "a character that is no part of a number or word";
            if (open.empty() && !std::isspace(static_cast<unsigned char>(c)))
                return "text outside the elements";
            ++at;
            continue;
        }
        // A tag runs to the next '>', so any '<', attribute or space inside it fails the name
        // check below.
        const size_t end = text.find('>', at);
        if (end == std::string_view::npos)
            return "a tag without its end";
        std::string_view tag = text.substr(at + 1, end - at - 1);
        at = end + 1;
        const bool closing = tag.starts_with('/');
        if (closing)
            tag.remove_prefix(1);
        // A self-closing tag like <x/> opens and closes at once, so it is never pushed onto the
        // stack.
        const bool empty = !closing && tag.ends_with('/');
        if (empty)
            tag.remove_suffix(1);
        if (tag.empty() || !std::all_of(tag.begin(), tag.end(), isNameCharacter))
            return "a tag that is no plain name";
        if (closing) {
            if (open.empty() || open.back() != tag)
                return "a tag closed out of order";
            open.pop_back();
            continue;
        }
        if (open.empty() && rootSeen)
            return "a second root element";
        rootSeen = true;
        if (!empty)
            open.push_back(tag);
        if (open.size() > kMaxDepth)
            return "elements nested too deep";
    }
    // Text holding nothing after the declaration has no root and is refused here too.
    if (!rootSeen || !open.empty())
        return "an element that is never closed";
    return {};
}

void openStorage(cv::FileStorage& fs, const std::string& text, const std::string& path)
{
    // Empty text is caught first, so its message says so instead of reporting a missing
    // declaration.
    if (text.empty())
        damaged(path, "the file is empty");
    if (const std::string problem = plainXmlProblem(text); !problem.empty())
        damaged(path, "not a readable XML file: " + problem);
    // With MEMORY, open parses the string itself rather than treating it as a file name.
    try {
        fs.open(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    } catch (const cv::Exception&) {
        damaged(path, "not a readable XML file");
    }
    if (!fs.isOpened())
        damaged(path, "not a readable XML file");
}

} // namespace

void writeCascadeFile(const std::string& path, const Cascade& cascade, const TrainingOptions& options)
{
    ReplacingStorage file(path);
    cv::FileStorage& fs = file.storage();
    // stageParams gets the largest tree count of any stage, while each stage also records its own
    // count.
    size_t maxWeakCount = 0;
    for (const Stage& stage : cascade.stages)
        maxWeakCount = std::max(maxWeakCount, stage.trees.size());

    fs << "cascade" << "{";
    writeParameterMaps(fs, options, cascade.featureType, cascade.width, cascade.height, static_cast<int>(maxWeakCount));
    fs << "stageNum" << static_cast<int>(cascade.stages.size());
    fs << "stages" << "[";
    for (const Stage& stage : cascade.stages) {
        fs << "{";
        fs << "maxWeakCount" << static_cast<int>(stage.trees.size());
        fs << "stageThreshold" << stage.threshold;
        fs << "weakClassifiers" << "[";
        for (const WeakTree& tree : stage.trees) {
            fs << "{";
            // A node's numbers go out in the order readTree reads them: left, right, feature, then
            // the threshold or the eight masks.
            fs << "internalNodes" << "[:";
            for (const TreeNode& node : tree.nodes) {
                fs << node.left << node.right << node.feature;
                if (cascade.featureType == FeatureType::Lbp) {
                    for (std::uint32_t word : node.leftCodes)
                        fs << static_cast<int>(word);
                } else {
                    fs << node.threshold;
                }
            }
            fs << "]";
            fs << "leafValues" << "[:";
            for (float leaf : tree.leaves)
                fs << leaf;
            fs << "]";
            fs << "}";
        }
        fs << "]";
        fs << "}";
    }
    fs << "]";
    // Both feature lists go under the one features key; parseCascade reads them into the list that
    // featureType names, and tree nodes index into that list.
    fs << "features" << "[";
    for (const HaarFeature& feature : cascade.features) {
        fs << "{";
        writeRects(fs, feature);
        fs << "}";
    }
    for (const LbpFeature& feature : cascade.lbpFeatures) {
        fs << "{";
        fs << "rect" << "[:" << feature.x << feature.y << feature.blockWidth << feature.blockHeight << "]";
        fs << "}";
    }
    fs << "]";
    fs << "}";
    file.commit();
}

void writeOldFormatCascadeFile(const std::string& path, const Cascade& cascade)
{
    ReplacingStorage file(path);
    cv::FileStorage& fs = file.storage();
    // The opencv-haar-classifier type name marks the older layout.
    fs.startWriteStruct("cascade", cv::FileNode::MAP, "opencv-haar-classifier");
    fs << "size" << "[:" << cascade.width << cascade.height << "]";
    fs << "stages" << "[";
    for (size_t s = 0; s < cascade.stages.size(); ++s) {
        const Stage& stage = cascade.stages[s];
        fs << "{";
        fs << "trees" << "[";
        for (const WeakTree& tree : stage.trees) {
            fs << "[";
            for (const TreeNode& node : tree.nodes) {
                fs << "{";
                fs << "feature" << "{";
                // Each node carries its feature's rectangles inline; only cascade.features is
                // consulted here.
                writeRects(fs, cascade.features[node.feature]);
                fs << "}";
                fs << "threshold" << node.threshold;
                // A positive child is a node index; otherwise -child picks the leaf value.
                // Example: left -1 writes tree.leaves[1].
                if (node.left > 0)
                    fs << "left_node" << node.left;
                else
                    fs << "left_val" << tree.leaves[-node.left];
                if (node.right > 0)
                    fs << "right_node" << node.right;
                else
                    fs << "right_val" << tree.leaves[-node.right];
                fs << "}";
            }
            fs << "]";
        }
        fs << "]";
        fs << "stage_threshold" << stage.threshold;
        // The stages form a chain: stage 0 gets parent -1, each later stage its predecessor, and
        // next is -1 throughout.
        fs << "parent" << static_cast<int>(s) - 1;
        fs << "next" << -1;
        fs << "}";
    }
    fs << "]";
    fs.endWriteStruct();
    file.commit();
}

// stages.at throws std::out_of_range for an index outside the cascade. appendStage re-indexes the
// stage's features into single, so the file reads back as a one-stage cascade that resumeStages
// can load.
void writeStageFile(const std::string& path, const Cascade& cascade, int stage, const TrainingOptions& options)
{
    Cascade single;
    single.featureType = cascade.featureType;
    single.width = cascade.width;
    single.height = cascade.height;
    if (cascade.featureType == FeatureType::Lbp)
        single.appendStage(cascade.stages.at(stage), cascade.lbpFeatures);
    else
        single.appendStage(cascade.stages.at(stage), cascade.features);
    writeCascadeFile(path, single, options);
}

namespace {

Cascade parseCascade(const std::string& text, const std::string& path)
{
    cv::FileStorage fs;
    openStorage(fs, text, path);
    const cv::FileNode root = fs["cascade"];
    if (!root.isMap())
        damaged(path, "no cascade in it");
    Cascade cascade;
    // The window is read first because every feature is checked against it.
    cascade.width = wholeNumber(path, root["width"], "the window width");
    cascade.height = wholeNumber(path, root["height"], "the window height");
    if (cascade.width < 1 || cascade.height < 1)
        damaged(path, "the window size is not positive");
    const cv::FileNode typeNode = root["featureType"];
    if (!typeNode.empty() && !typeNode.isString())
        damaged(path, "the feature type is no word");
    // A missing featureType means Haar, as in older files; any name other than the two known ones
    // is refused.
    const std::string featureType = typeNode.empty() ? std::string() : static_cast<std::string>(typeNode);
    if (featureType == featureTypeName(FeatureType::Lbp))
        cascade.featureType = FeatureType::Lbp;
    else if (!featureType.empty() && featureType != featureTypeName(FeatureType::Haar))
        damaged(path, "unknown feature type \"" + featureType + "\"");
    // Features are read before the stages, so featureCount is known when readTree checks each
    // node's feature index.
    const cv::FileNode features = root["features"];
    if (!features.isSeq())
        damaged(path, "no features");
    for (const cv::FileNode& feature : features) {
        if (cascade.featureType == FeatureType::Lbp)
            cascade.lbpFeatures.push_back(readLbpFeature(path, feature, cascade.width, cascade.height));
        else
            cascade.features.push_back(readFeature(path, feature, cascade.width, cascade.height));
    }
    const int featureCount = static_cast<int>(
        cascade.featureType == FeatureType::Lbp ? cascade.lbpFeatures.size() : cascade.features.size());
    const cv::FileNode stages = root["stages"];
    // A cascade needs at least one stage, and each stage needs at least one tree.
    if (!stages.isSeq() || stages.size() == 0)
        damaged(path, "no stages");
    for (const cv::FileNode& stageNode : stages) {
        Stage stage;
        if (!stageNode.isMap())
            damaged(path, "a stage is no map");
        stage.threshold = realNumber(path, stageNode["stageThreshold"], "a stage threshold");
        const cv::FileNode trees = stageNode["weakClassifiers"];
        if (!trees.isSeq() || trees.size() == 0)
            damaged(path, "a stage without weak classifiers");
        for (const cv::FileNode& tree : trees)
            stage.trees.push_back(readTree(path, tree, featureCount, cascade.featureType));
        cascade.stages.push_back(std::move(stage));
    }
    return cascade;
}

void parseParameters(const std::string& text, const std::string& path, const TrainingOptions& options)
{
    cv::FileStorage fs;
    openStorage(fs, text, path);
    const cv::FileNode params = fs["params"];
    if (!params.isMap())
        damaged(path, "no parameters in it");
    const int width = wholeNumber(path, params["width"], "the window width");
    const int height = wholeNumber(path, params["height"], "the window height");
    // Files written before LBP existed name no feature type: theirs are Haar features.
    const cv::FileNode typeNode = params["featureType"];
    // storedLbp stays false when featureType is missing or not a string, so such files are
    // compared by their Haar mode.
    const bool storedLbp = typeNode.isString() && static_cast<std::string>(typeNode) == featureTypeName(FeatureType::Lbp);
    std::string stored = featureTypeName(FeatureType::Lbp);
    if (!storedLbp) {
        const cv::FileNode featureParams = params["featureParams"];
        if (!featureParams.isMap() || !featureParams["mode"].isString())
            damaged(path, "no feature mode");
        stored = static_cast<std::string>(featureParams["mode"]);
    }
    // The two sets are compared as names built by featureSetName. Example: a folder trained at 24
    // x 24 with one Haar mode refuses a run at 20 x 20, a run with another mode, or an LBP run.
    const std::string asked = featureSetName(options.featureType, options.mode);
    if (width != options.width || height != options.height || stored != asked) {
        // Unlike damaged, this names the folder, since the file is readable but belongs to other
        // settings.
        throw TrainingError("The stages in \"" + std::filesystem::path(path).parent_path().string()
                            + "\" were trained for " + std::to_string(width) + " x " + std::to_string(height)
                            + " windows with " + stored + " features, but this run asks for "
                            + std::to_string(options.width) + " x " + std::to_string(options.height) + " with "
                            + asked + " features. Use an empty -data folder or the earlier parameters.");
    }
}

} // namespace

// The checks above leave OpenCV nothing to refuse that they know of; any refusal it still raises
// is a damaged file all the same.
Cascade readCascadeText(const std::string& text, const std::string& path)
{
    try {
        return parseCascade(text, path);
    } catch (const cv::Exception& error) {
        // err holds the bare description of the OpenCV error, which becomes the damaged-file
        // reason.
        damaged(path, error.err);
    }
}

void checkParametersText(const std::string& text, const std::string& path, const TrainingOptions& options)
{
    try {
        parseParameters(text, path, options);
    } catch (const cv::Exception& error) {
        damaged(path, error.err);
    }
}

Cascade readCascadeFile(const std::string& path)
{
    // readCascadeBytes applies the file-type and size limits before any parsing.
    return readCascadeText(readCascadeBytes(path), path);
}

void writeParametersFile(const std::string& path, const TrainingOptions& options)
{
    ReplacingStorage file(path);
    cv::FileStorage& fs = file.storage();
    fs << "params" << "{";
    writeParameterMaps(fs, options, options.featureType, options.width, options.height, options.maxWeakCount);
    fs << "}";
    file.commit();
}

void checkParametersFile(const std::string& path, const TrainingOptions& options)
{
    checkParametersText(readCascadeBytes(path), path, options);
}

} // namespace rastrel::traincascade
