#pragma once

#include "base/imagerect.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace rastrel {

class ClassifierCache;
class DecodedImage;
class MemTable;

// The detections of one cascade on one image.
struct CascadeDetections
{
    QString cascadeName;
    // The cascade's colour (0x00BBGGRR, possibly a system colour): its Color property, green
    // when that is no colour.
    quint32 color = 0;
    std::vector<ImageRect> boxes;
};

// Which cascades of the list run.
struct CascadeChoice
{
    // Empty: every cascade whose Enabled property is "true" in any letter case. Otherwise the
    // cascades of these names, enabled or not.
    QStringList onlyNames;
};

// Walks the cascade list in order and runs every chosen cascade that has a trained
// classifier/cascade.xml on the image. Each cascade's properties are read from its own
// cascade.txt; a cascade without one is passed over. Every cascade looks at the image as
// decoded, never at another cascade's boxes. log gets "Loading cascade: " and "total found: "
// lines; found gets each cascade's detections as soon as it ran. An error (a damaged
// cascade.txt, a cascade file the detector cannot load) ends the walk and is thrown.
void detectWithCascades(const MemTable &cascadeList, const QString &dataFolder, const CascadeChoice &choice,
    ClassifierCache &classifiers, const DecodedImage &image, const std::function<void(const QString &)> &log,
    const std::function<void(const CascadeDetections &)> &found);

// Runs one cascade file on the image: ClassifierCache::detect, or a stand-in.
using CascadeDetector = std::function<std::vector<ImageRect>(const QString &cascadeFile, const DecodedImage &image)>;

// The same walk with the cascade files run by detect.
void detectWithCascades(const MemTable &cascadeList, const QString &dataFolder, const CascadeChoice &choice,
    const CascadeDetector &detect, const DecodedImage &image, const std::function<void(const QString &)> &log,
    const std::function<void(const CascadeDetections &)> &found);

// The colour a cascade's Color property gives its boxes: a colour text, or green when the
// trimmed text is no colour.
quint32 cascadeBoxColor(const QString &colorProperty);

} // namespace rastrel
