#pragma once

#include "base/messages.h"
#include "catalogue/cascadestore.h"
#include "catalogue/headlesscatalogueview.h"

#include <QStringList>

#include <utility>

namespace rastrel {

// Creates cascades with colours in an executable folder's catalogue, as the window would have.
inline void makeCatalogue(const QString &exeFolder, const QList<std::pair<QString, QString>> &namesAndColors)
{
    HeadlessCatalogueView view;
    CascadeStore store(exeFolder, view);
    store.startUp();
    for (const auto &[name, color] : namesAndColors) {
        store.createCascade(name, QStringLiteral("24"), QStringLiteral("24"));
        store.setCascadeProperty(6, color);
        store.applyPropertyEdit(6);
    }
}

} // namespace rastrel
