/*
 * Runs the chosen cascades of a cascade list on one decoded image, one row at a time. The cache
 * overload wraps ClassifierCache::detect in a detector function and hands everything to the
 * general overload, which does the walk. For each row it checks the name, finds the cascade's
 * folder, reads its properties into one reused table, runs the detector and reports through log
 * and found.
 */
#include "detect/cascadewalk.h"

#include "base/cascadefolder.h"
#include "catalogue/cascadenames.h"
#include "catalogue/colortext.h"
#include "catalogue/propertytable.h"
#include "catalogue/tablecolumns.h"
#include "detect/classifiercache.h"

#include <QFileInfo>

namespace rastrel {

namespace {

constexpr quint32 kGreen = 0x008000;

} // namespace

quint32 cascadeBoxColor(const QString &colorProperty)
{
    // An empty or unreadable colour text gives no value from colorFromText, so the box falls back
    // to green.
    return colorFromText(colorProperty.trimmed()).value_or(kGreen);
}

void detectWithCascades(const MemTable &cascadeList, const QString &dataFolder, const CascadeChoice &choice,
    ClassifierCache &classifiers, const DecodedImage &image, const std::function<void(const QString &)> &log,
    const std::function<void(const CascadeDetections &)> &found)
{
    detectWithCascades(
        cascadeList, dataFolder, choice,
        [&classifiers](const QString &cascadeFile, const DecodedImage &decoded) {
            // The cache is captured by reference and used only while the walk below runs.
            return classifiers.detect(cascadeFile, decoded);
        },
        image, log, found);
}

void detectWithCascades(const MemTable &cascadeList, const QString &dataFolder, const CascadeChoice &choice,
    const CascadeDetector &detect, const DecodedImage &image, const std::function<void(const QString &)> &log,
    const std::function<void(const CascadeDetections &)> &found)
{
    // Each property file is read into this table, so the selected cascade's table stays as it is.
    MemTable properties(propertyTableColumns());
    for (int row = 0; row < cascadeList.rowCount(); ++row) {
        const QString name = cascadeList.text(row, 0);
        // A name that folderNameProblem rejects is skipped before any path is built from it.
        if ((!choice.onlyNames.isEmpty() && !choice.onlyNames.contains(name)) || !folderNameProblem(name).isEmpty())
            continue;
        const CascadeFolder folder(dataFolder, name);
        const QString propertyFile = folder.propertyFile();
        if (!QFileInfo::exists(propertyFile))
            continue;
        properties.loadFromTextFile(propertyFile);
        // Lower-casing first means "TRUE" runs the cascade, while "yes" or an empty value does
        // not.
        if (choice.onlyNames.isEmpty() && propertyValue(properties, kEnabledProperty).toLower() != u"true")
            continue;
        const QString cascadeFile = folder.classifierFile();
        if (!QFileInfo(cascadeFile).isFile())
            continue;
        log(QStringLiteral("Loading cascade: ") + cascadeFile);
        // Detection runs before found is called, so an exception here ends the walk; rows already
        // reported stay reported.
        CascadeDetections detections{name, cascadeBoxColor(propertyValue(properties, kColorProperty)),
            detect(cascadeFile, image)};
        log(QStringLiteral("total found: ") + QString::number(detections.boxes.size()));
        found(detections);
    }
}

} // namespace rastrel
