#include "cascadefile.h"

#include "trainingerror.h"

#include <opencv2/core/persistence.hpp>

#include <filesystem>

namespace rastrel::traincascade {

namespace {

constexpr int kLbpCodeCount = 256;
constexpr int kLbpMaskWords = kLbpCodeCount / 32;

// FileStorage picks its format from the name; the temporary name keeps the ".xml" ending.
class ReplacingStorage {
public:
    explicit ReplacingStorage(const std::string& path)
        : m_path(path), m_temporary(path + ".part.xml"), m_storage(m_temporary, cv::FileStorage::WRITE)
    {
        if (!m_storage.isOpened())
            throw TrainingError("Cannot write \"" + m_temporary + "\".");
    }
    cv::FileStorage& storage() { return m_storage; }
    void commit()
    {
        m_storage.release();
        std::error_code error;
        std::filesystem::rename(m_temporary, m_path, error);
        if (error)
            throw TrainingError("Cannot replace \"" + m_path + "\": " + error.message() + ".");
    }

private:
    std::string m_path;
    std::string m_temporary;
    cv::FileStorage m_storage;
};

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
        fs << "maxCatCount" << 0;
        fs << "featSize" << 1;
        fs << "mode" << haarModeName(options.mode);
    }
    fs << "}";
}

// The feature set a run or a parameters file names: LBP, or the Haar mode.
std::string featureSetName(FeatureType type, HaarMode mode)
{
    return type == FeatureType::Lbp ? featureTypeName(type) : haarModeName(mode);
}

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

[[noreturn]] void damaged(const std::string& path, const std::string& what)
{
    throw TrainingError("The cascade file \"" + path + "\" is damaged (" + what
                        + "). Delete it to train that stage again.");
}

HaarFeature readFeature(const std::string& path, const cv::FileNode& node)
{
    HaarFeature feature;
    const cv::FileNode rects = node["rects"];
    if (!rects.isSeq() || rects.size() < 2 || rects.size() > 3)
        damaged(path, "a feature needs two or three rectangles");
    for (const cv::FileNode& rectNode : rects) {
        if (!rectNode.isSeq() || rectNode.size() != 5)
            damaged(path, "a rectangle needs five numbers");
        HaarRect& rect = feature.rects[feature.rectCount++];
        rect.x = static_cast<int>(rectNode[0]);
        rect.y = static_cast<int>(rectNode[1]);
        rect.width = static_cast<int>(rectNode[2]);
        rect.height = static_cast<int>(rectNode[3]);
        rect.weight = static_cast<float>(rectNode[4]);
    }
    feature.tilted = static_cast<int>(node["tilted"]) != 0;
    return feature;
}

LbpFeature readLbpFeature(const std::string& path, const cv::FileNode& node, int width, int height)
{
    const cv::FileNode rect = node["rect"];
    if (!rect.isSeq() || rect.size() != 4)
        damaged(path, "an LBP feature needs a rectangle of four numbers");
    const LbpFeature feature{static_cast<int>(rect[0]), static_cast<int>(rect[1]), static_cast<int>(rect[2]),
                             static_cast<int>(rect[3])};
    if (!fitsWindow(feature, width, height))
        damaged(path, "an LBP feature lies outside the window");
    return feature;
}

WeakTree readTree(const std::string& path, const cv::FileNode& node, int featureCount, FeatureType type)
{
    WeakTree tree;
    const cv::FileNode internal = node["internalNodes"];
    const cv::FileNode leaves = node["leafValues"];
    // Haar nodes: left, right, feature, threshold; LBP nodes: left, right, feature, the code masks.
    const size_t numbersPerNode = type == FeatureType::Lbp ? 3 + kLbpMaskWords : 4;
    if (!internal.isSeq() || internal.size() == 0 || internal.size() % numbersPerNode != 0 || !leaves.isSeq()) {
        damaged(path, "a weak tree needs " + std::to_string(numbersPerNode)
                          + " numbers per node and its leaf values");
    }
    const int nodeCount = static_cast<int>(internal.size() / numbersPerNode);
    if (static_cast<int>(leaves.size()) != nodeCount + 1)
        damaged(path, "a weak tree needs one leaf more than it has nodes");
    for (int i = 0; i < nodeCount; ++i) {
        const int first = static_cast<int>(numbersPerNode) * i;
        TreeNode treeNode;
        treeNode.left = static_cast<int>(internal[first]);
        treeNode.right = static_cast<int>(internal[first + 1]);
        treeNode.feature = static_cast<int>(internal[first + 2]);
        if (type == FeatureType::Lbp) {
            for (int word = 0; word < kLbpMaskWords; ++word)
                treeNode.leftCodes[word] = static_cast<std::uint32_t>(static_cast<int>(internal[first + 3 + word]));
        } else {
            treeNode.threshold = static_cast<float>(static_cast<double>(internal[first + 3]));
        }
        for (int child : {treeNode.left, treeNode.right}) {
            if (child > 0 ? child <= i || child >= nodeCount : -child > nodeCount)
                damaged(path, "a tree node points outside its tree");
        }
        if (treeNode.feature < 0 || treeNode.feature >= featureCount)
            damaged(path, "a tree node names a missing feature");
        tree.nodes.push_back(treeNode);
    }
    for (const cv::FileNode& leaf : leaves)
        tree.leaves.push_back(static_cast<float>(static_cast<double>(leaf)));
    return tree;
}

} // namespace

void writeCascadeFile(const std::string& path, const Cascade& cascade, const TrainingOptions& options)
{
    ReplacingStorage file(path);
    cv::FileStorage& fs = file.storage();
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
                writeRects(fs, cascade.features[node.feature]);
                fs << "}";
                fs << "threshold" << node.threshold;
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
        fs << "parent" << static_cast<int>(s) - 1;
        fs << "next" << -1;
        fs << "}";
    }
    fs << "]";
    fs.endWriteStruct();
    file.commit();
}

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

Cascade readCascadeFile(const std::string& path)
{
    cv::FileStorage fs;
    try {
        fs.open(path, cv::FileStorage::READ);
    } catch (const cv::Exception&) {
        damaged(path, "not a readable XML file");
    }
    if (!fs.isOpened())
        damaged(path, "cannot be opened");
    const cv::FileNode root = fs["cascade"];
    if (!root.isMap())
        damaged(path, "no cascade in it");
    Cascade cascade;
    cascade.width = static_cast<int>(root["width"]);
    cascade.height = static_cast<int>(root["height"]);
    const std::string featureType = static_cast<std::string>(root["featureType"]);
    if (featureType == featureTypeName(FeatureType::Lbp))
        cascade.featureType = FeatureType::Lbp;
    else if (featureType != featureTypeName(FeatureType::Haar))
        damaged(path, "unknown feature type \"" + featureType + "\"");
    const cv::FileNode features = root["features"];
    if (!features.isSeq())
        damaged(path, "no features");
    for (const cv::FileNode& feature : features) {
        if (cascade.featureType == FeatureType::Lbp)
            cascade.lbpFeatures.push_back(readLbpFeature(path, feature, cascade.width, cascade.height));
        else
            cascade.features.push_back(readFeature(path, feature));
    }
    const int featureCount = static_cast<int>(
        cascade.featureType == FeatureType::Lbp ? cascade.lbpFeatures.size() : cascade.features.size());
    const cv::FileNode stages = root["stages"];
    if (!stages.isSeq() || stages.size() == 0)
        damaged(path, "no stages");
    for (const cv::FileNode& stageNode : stages) {
        Stage stage;
        stage.threshold = static_cast<float>(static_cast<double>(stageNode["stageThreshold"]));
        const cv::FileNode trees = stageNode["weakClassifiers"];
        if (!trees.isSeq() || trees.size() == 0)
            damaged(path, "a stage without weak classifiers");
        for (const cv::FileNode& tree : trees)
            stage.trees.push_back(readTree(path, tree, featureCount, cascade.featureType));
        cascade.stages.push_back(std::move(stage));
    }
    return cascade;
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
    cv::FileStorage fs;
    try {
        fs.open(path, cv::FileStorage::READ);
    } catch (const cv::Exception&) {
        damaged(path, "not a readable XML file");
    }
    const cv::FileNode params = fs["params"];
    if (!params.isMap())
        damaged(path, "no parameters in it");
    const int width = static_cast<int>(params["width"]);
    const int height = static_cast<int>(params["height"]);
    // Files written before LBP existed name no feature type: theirs are Haar features.
    const std::string storedType = static_cast<std::string>(params["featureType"]);
    const std::string stored = storedType == featureTypeName(FeatureType::Lbp)
                                 ? storedType
                                 : static_cast<std::string>(params["featureParams"]["mode"]);
    const std::string asked = featureSetName(options.featureType, options.mode);
    if (width != options.width || height != options.height || stored != asked) {
        throw TrainingError("The stages in \"" + std::filesystem::path(path).parent_path().string()
                            + "\" were trained for " + std::to_string(width) + " x " + std::to_string(height)
                            + " windows with " + stored + " features, but this run asks for "
                            + std::to_string(options.width) + " x " + std::to_string(options.height) + " with "
                            + asked + " features. Use an empty -data folder or the earlier parameters.");
    }
}

} // namespace rastrel::traincascade
