#pragma once

#include "base/imagerect.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace rastrel {

class DecodedImage;

// Trained cascade files, parsed once and kept: a file is parsed again only when its size or
// modification time changed. A file that failed to parse keeps failing with the same message
// until it changes. Safe to use from several threads at once: a parsed classifier serves one
// detection at a time, and a detection that finds every classifier of its file busy parses one
// more.
class ClassifierCache
{
public:
    ClassifierCache();
    ~ClassifierCache();
    ClassifierCache(const ClassifierCache &) = delete;
    ClassifierCache &operator=(const ClassifierCache &) = delete;

    // The detections of the cascade file on the image in reading order (top, then left): scale
    // step 1.1, 3 neighbouring hits, Canny pruning, smallest window 8 x 8, no largest. Throws
    // Error when the file is not a cascade the detector can use.
    std::vector<ImageRect> detect(const QString &cascadeFile, const DecodedImage &image);

    // Parses the file unless it is parsed already; throws Error when the detector cannot use it.
    void check(const QString &cascadeFile);
    // The detections at each minimum neighbours from 0 to largestMinNeighbours, each in reading
    // order, otherwise with the settings of detect. One search serves every setting.
    std::vector<std::vector<ImageRect>> detectBySetting(
        const QString &cascadeFile, const DecodedImage &image, int largestMinNeighbours);

    // How many times a cascade file has been parsed.
    int parseCount() const { return m_parseCount; }

private:
    struct Entry;
    struct Lease;
    Lease lease(const QString &cascadeFile);
    void giveBack(Lease &lease);

    QMutex m_mutex;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    std::atomic<int> m_parseCount = 0;
};

} // namespace rastrel
