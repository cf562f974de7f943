#include "detect/classifiercache.h"

#include "base/error.h"
#include "detect/picturemat.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <tuple>

namespace rastrel {

struct ClassifierCache::Entry
{
    qint64 size = -1;
    QDateTime modified;
    cv::CascadeClassifier classifier;
    // Why the file cannot be used; empty when it loaded.
    QString failure;
};

ClassifierCache::ClassifierCache() = default;
ClassifierCache::~ClassifierCache() = default;

ClassifierCache::Entry &ClassifierCache::loaded(const QString &cascadeFile)
{
    const QFileInfo file(cascadeFile);
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    std::shared_ptr<Entry> &entry = m_entries[cascadeFile];
    if (entry && entry->size == size && entry->modified == modified)
        return *entry;
    entry = std::make_shared<Entry>();
    entry->size = size;
    entry->modified = modified;
    ++m_parseCount;
    try {
        if (!entry->classifier.load(QFile::encodeName(cascadeFile).toStdString()) || entry->classifier.empty())
            entry->failure = QStringLiteral("%1 is not a cascade the detector can load").arg(cascadeFile);
    } catch (const cv::Exception &error) {
        entry->failure = QStringLiteral("%1 cannot be loaded: %2").arg(cascadeFile, QString::fromStdString(error.msg));
    }
    return *entry;
}

std::vector<ImageRect> ClassifierCache::detect(const QString &cascadeFile, const DecodedImage &image)
{
    Entry &entry = loaded(cascadeFile);
    if (!entry.failure.isEmpty())
        throw Error(entry.failure);
    if (image.isNull())
        return {};
    std::vector<cv::Rect> found;
    try {
        entry.classifier.detectMultiScale(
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
