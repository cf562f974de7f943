#pragma once

#include <QString>

namespace rastrel {

// The layout of the cascade catalogue in a data folder, the one place that spells it:
//   cascades/cascadelist.dat          the list of cascades
//   cascades/NAME/cascade.txt         a cascade's property table
//   cascades/NAME/classifier/         the trainer's output, with cascade.xml the trained cascade
//   cascades/NAME/classifier/previous/  the cascade files a running training set aside
//   cascades/NAME/positive_images/    positive sample crops
//   cascades/NAME/negative_images/    negative sample crops
class CascadeFolder
{
public:
    // The catalogue's folder in dataFolder, ending in '/'.
    static QString catalogueFolder(const QString &dataFolder);
    static QString cascadeListFile(const QString &dataFolder);

    // The folder of the cascade called name in dataFolder's catalogue; an empty name stands
    // for the catalogue's folder itself.
    CascadeFolder(const QString &dataFolder, const QString &name);
    // A cascade folder given by its path.
    explicit CascadeFolder(const QString &path);

    // The cascade's folder ends in '/'; the folders inside it come without one.
    const QString &path() const { return m_path; }
    QString propertyFile() const { return m_path + QStringLiteral("cascade.txt"); }
    QString classifierFolder() const { return m_path + QStringLiteral("classifier"); }
    QString classifierFile() const { return m_path + QStringLiteral("classifier/cascade.xml"); }
    QString previousClassifierFolder() const { return m_path + QStringLiteral("classifier/previous"); }
    QString positiveImages() const { return m_path + QStringLiteral("positive_images"); }
    QString negativeImages() const { return m_path + QStringLiteral("negative_images"); }

private:
    QString m_path;
};

} // namespace rastrel
