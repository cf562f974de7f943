/*
 * Checks and creates a new cascade: the name and size texts are validated first, then the cascade
 * is added to the list, its property table is filled from the default file or built-in values and
 * given the name, size and sample size, and its folder, property file, list file and colour are
 * written. Any failed check throws an Error before anything changes.
 */
#include "catalogue/cascadestore.h"

#include "base/error.h"
#include "base/integertext.h"
#include "catalogue/cascadenames.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"
#include "catalogue/sizelist.h"

#include <QDir>

namespace rastrel {

void CascadeStore::checkNewCascade(const QString &name, const QString &widthText, const QString &heightText) const
{
    // Checks run in order: name form, then name in use, then the sizes, so the first problem found
    // is the one reported.
    if (const QString problem = newNameProblem(name); !problem.isEmpty())
        throw Error(problem);
    if (cascadeNameInUse(name, m_exeFolder, m_cascadeList))
        throw Error(nameInUseMessage());
    const auto width = parseInteger(widthText);
    const auto height = parseInteger(heightText);
    // Missing, unparsable, zero or negative sizes all give the same message.
    if (!width || !height || *width <= 0 || *height <= 0)
        throw Error(QStringLiteral("Width and height must be positive numbers."));
    sampleSize(*width, *height);
}

void CascadeStore::createCascade(const QString &name, const QString &widthText, const QString &heightText)
{
    checkNewCascade(name, widthText, heightText);
    // checkNewCascade has already parsed both texts as positive integers, so toInteger works on
    // valid text here.
    const QSize sample = sampleSize(toInteger(widthText), toInteger(heightText));

    m_cascadeList.appendRow({Cell(name)});
    if (m_defaultsWritten)
        m_propertyTable.loadFromBinaryFile(defaultCascadeFile());
    else
        fillBuiltinProperties(m_propertyTable); // what the file would have held
    setCascadeProperty(kNameProperty, name);
    setCascadeProperty(kWidthProperty, widthText);
    setCascadeProperty(kHeightProperty, heightText);
    const QString sampleWidth = QString::number(sample.width());
    const QString sampleHeight = QString::number(sample.height());
    // The sample width goes into two properties and the sample height into two others.
    for (int property : {113, 212})
        setCascadeProperty(property, sampleWidth);
    for (int property : {114, 213})
        setCascadeProperty(property, sampleHeight);
    m_view.setMarkerSize(sample.width(), sample.height());

    const CascadeFolder folder(m_exeFolder, name);
    // The property file and list file are written only after the folder exists, so a failing
    // mkpath writes neither.
    if (!QDir().mkpath(folder.path()))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder.path()));
    m_propertyTable.saveToTextFile(folder.propertyFile());
    m_listFile.save(m_cascadeList);
    m_cascadeColors.setColorText(name, QStringLiteral("clGreen"));
}

} // namespace rastrel
