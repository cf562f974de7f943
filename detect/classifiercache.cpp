#include "detect/classifiercache.h"

#include "base/error.h"
#include "detect/picturemat.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <tuple>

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
    QString failure;
    try {
        if (!classifier->load(QFile::encodeName(cascadeFile).toStdString()) || classifier->empty())
            failure = QStringLiteral("%1 is not a cascade the detector can load").arg(cascadeFile);
    } catch (const cv::Exception &error) {
        failure = QStringLiteral("%1 cannot be loaded: %2").arg(cascadeFile, QString::fromStdString(error.msg));
    }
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
    std::vector<cv::Rect> found;
    try {
        taken.classifier->detectMultiScale(
            image.pixels()->detectable, found, 1.1, 3, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(8, 8), cv::Size());
    } catch (const cv::Exception &error) {
        throw Error(QStringLiteral("%1 cannot detect: %2").arg(cascadeFile, QString::fromStdString(error.msg)));
    }
    // The detector's threads hand their detections over in a varying order. Reading order keeps
    // the indices, and so the crop file names, the same each time an image is shown.
    std::sort(found.begin(), found.end(), [](const cv::Rect &a, const cv::Rect &b) {
        return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
    });
    std::vector<ImageRect> boxes;
    boxes.reserve(found.size());
    for (const cv::Rect &r : found)
        boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    return boxes;
}

} // namespace rastrel
