#pragma once

#include "base/messages.h"
#include "catalogue/cascadestore.h"
#include "catalogue/catalogueview.h"

#include <QStringList>

#include <utility>

namespace rastrel {

// Creates cascades with colours in an executable folder's catalogue, as the window would have.
inline void makeCatalogue(const QString &exeFolder, const QList<std::pair<QString, QString>> &namesAndColors)
{
    struct Quiet : CatalogueView, Messages
    {
        void setStatus(const QString &) override {}
        void setMarkerSize(int, int) override {}
        void showCascadeLabel(const QString &) override {}
        QString imageFolderText() const override { return {}; }
        QStringList imageListEntries() const override { return {}; }
        Messages &messages() override { return *this; }
        void showMessage(const QString &) override {}
        MessageButton ask(const QString &, const QList<MessageButton> &) override { return MessageButton::Cancel; }
    } view;
    CascadeStore store(exeFolder, view);
    store.startUp();
    for (const auto &[name, color] : namesAndColors) {
        store.createCascade(name, QStringLiteral("24"), QStringLiteral("24"));
        store.setCascadeProperty(6, color);
        store.applyPropertyEdit(6);
    }
}

} // namespace rastrel
