#include "detect/classifiercache.h"

#include "base/error.h"
#include "detect/cascadedetector.h"
#include "detect/evaluation.h"
#include "detect/picturemat.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace rastrel {

struct ClassifierCache::Entry
{
    qint64 size = -1;
    QDateTime modified;
    // Parsed classifiers not in use at the moment.
    std::vector<std::unique_ptr<cv::CascadeClassifier>> idle;
    // Why the file cannot be used; empty when it loaded or was not parsed yet.
    QString failure;
};

// A classifier taken from an entry for one detection.
struct ClassifierCache::Lease
{
    std::shared_ptr<Entry> entry;
    std::unique_ptr<cv::CascadeClassifier> classifier;
};

ClassifierCache::ClassifierCache() = default;
ClassifierCache::~ClassifierCache() = default;

ClassifierCache::Lease ClassifierCache::lease(const QString &cascadeFile)
{
    const QFileInfo file(cascadeFile);
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    Lease taken;
    {
        const QMutexLocker locker(&m_mutex);
        std::shared_ptr<Entry> &entry = m_entries[cascadeFile];
        if (!entry || entry->size != size || entry->modified != modified) {
            entry = std::make_shared<Entry>();
            entry->size = size;
            entry->modified = modified;
        }
        taken.entry = entry;
        if (!entry->failure.isEmpty())
            throw Error(entry->failure);
        if (!entry->idle.empty()) {
            taken.classifier = std::move(entry->idle.back());
            entry->idle.pop_back();
            return taken;
        }
    }
    // Parsing takes a while; other detections go on meanwhile.
    ++m_parseCount;
    auto classifier = std::make_unique<cv::CascadeClassifier>();
    const QString failure = loadCascadeClassifier(*classifier, cascadeFile);
    if (!failure.isEmpty()) {
        const QMutexLocker locker(&m_mutex);
        taken.entry->failure = failure;
        throw Error(failure);
    }
    taken.classifier = std::move(classifier);
    return taken;
}

void ClassifierCache::giveBack(Lease &lease)
{
    const QMutexLocker locker(&m_mutex);
    // A classifier of a file that changed meanwhile belongs to an entry nobody finds any more.
    lease.entry->idle.push_back(std::move(lease.classifier));
}

std::vector<ImageRect> ClassifierCache::detect(const QString &cascadeFile, const DecodedImage &image)
{
    Lease taken = lease(cascadeFile);
    const auto returned = qScopeGuard([&] { giveBack(taken); });
    if (image.isNull())
        return {};
    return detectObjects(*taken.classifier, image.pixels()->detectable, kDetectionMinNeighbours, cascadeFile);
}

void ClassifierCache::check(const QString &cascadeFile)
{
    Lease taken = lease(cascadeFile);
    giveBack(taken);
}

std::vector<std::vector<ImageRect>> ClassifierCache::detectBySetting(
    const QString &cascadeFile, const DecodedImage &image, int largestMinNeighbours)
{
    Lease taken = lease(cascadeFile);
    const auto returned = qScopeGuard([&] { giveBack(taken); });
    std::vector<std::vector<ImageRect>> bySetting(size_t(std::max(0, largestMinNeighbours) + 1));
    if (image.isNull())
        return bySetting;
    const cv::Mat &pixels = image.pixels()->detectable;
    if (taken.classifier->isOldFormatCascade()) {
        // The old form prunes and groups inside the search, so each setting needs its own.
        for (size_t setting = 0; setting < bySetting.size(); ++setting)
            bySetting[setting] = detectObjects(*taken.classifier, pixels, int(setting), cascadeFile);
        return bySetting;
    }
    // One search without grouping serves every setting: the detector groups its raw windows last,
    // with the rule groupDetections applies.
    bySetting[0] = detectObjects(*taken.classifier, pixels, 0, cascadeFile);
    for (size_t setting = 1; setting < bySetting.size(); ++setting)
        bySetting[setting] = groupDetections(bySetting[0], int(setting));
    return bySetting;
}

} // namespace rastrel
