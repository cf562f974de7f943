#include "detect/classifiercache.h"

#include "base/error.h"
#include "detect/cascadedetector.h"
#include "detect/evaluation.h"
#include "detect/picturemat.h"

#include <QFileInfo>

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
    entry->failure = loadCascadeClassifier(entry->classifier, cascadeFile);
    return *entry;
}

std::vector<ImageRect> ClassifierCache::detect(const QString &cascadeFile, const DecodedImage &image)
{
    Entry &entry = loaded(cascadeFile);
    if (!entry.failure.isEmpty())
        throw Error(entry.failure);
    if (image.isNull())
        return {};
    return detectObjects(entry.classifier, image.pixels()->detectable, kDetectionMinNeighbours, cascadeFile);
}

} // namespace rastrel
