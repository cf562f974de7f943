#pragma once

#include "support/cataloguefiles.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace rastrel {

// Creates enabled cascades with colours in an executable folder's catalogue.
inline void makeCatalogue(const QString &exeFolder, const QList<std::pair<QString, QString>> &namesAndColors)
{
    std::vector<CatalogueCascade> cascades;
    for (const auto &[name, color] : namesAndColors)
        cascades.push_back({name, QStringLiteral("True"), color, QString()});
    writeCatalogue(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/', cascades);
}

} // namespace rastrel
