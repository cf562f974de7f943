#pragma once

// Builds a cascade catalogue on disk for tests: the list, each cascade's property file and, for
// trained cascades, its classifier. Real data comes from Debian packages (opencv-data, opencv-doc).

#include "base/cascadefolder.h"
#include "catalogue/memtable.h"
#include "catalogue/propertytable.h"
#include "catalogue/tablecolumns.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <vector>

namespace rastrel {

inline const QString kFaceCascade = QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
inline const QString kEyeCascade = QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_eye.xml");
inline const QString kMessiPhoto = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");

struct CatalogueCascade
{
    QString name;
    QString enabled = QStringLiteral("True");
    QString color = QStringLiteral("clGreen");
    // Copied to the cascade's classifier file; none when empty.
    QString classifier;
};

inline void setProperty(MemTable &table, int fieldIndex, const QString &value)
{
    const int row = propertyRow(table, fieldIndex);
    if (row >= 0)
        table.setCell(row, FieldValue, value);
}

// Writes the catalogue into exeFolder (ending in "/") and returns the cascade list.
inline void writeCatalogue(const QString &exeFolder, const std::vector<CatalogueCascade> &cascades)
{
    MemTable list(cascadeListColumns());
    for (const CatalogueCascade &cascade : cascades) {
        list.appendRow({Cell(cascade.name)});
        const CascadeFolder folder(exeFolder, cascade.name);
        QDir().mkpath(folder.classifierFolder());
        MemTable properties(propertyTableColumns());
        fillBuiltinProperties(properties);
        setProperty(properties, 1, cascade.name);
        setProperty(properties, 4, QStringLiteral("24"));
        setProperty(properties, 5, QStringLiteral("24"));
        setProperty(properties, 6, cascade.color);
        setProperty(properties, 7, cascade.enabled);
        properties.saveToTextFile(folder.propertyFile());
        if (!cascade.classifier.isEmpty())
            QFile::copy(cascade.classifier, folder.classifierFile());
    }
    QDir().mkpath(CascadeFolder::catalogueFolder(exeFolder));
    list.saveToBinaryFile(CascadeFolder::cascadeListFile(exeFolder));
}

} // namespace rastrel
