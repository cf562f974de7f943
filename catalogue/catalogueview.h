#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace rastrel {

class Messages;

// What the cascade catalogue needs from the window around it.
class CatalogueView
{
public:
    virtual ~CatalogueView() = default;

    virtual void setStatus(const QString &text) = 0;
    // Places the selection marker at its start position with that size.
    virtual void setMarkerSize(int width, int height) = 0;
    // The annotation label box (and the selected annotation, when there is one) take the name.
    virtual void showCascadeLabel(const QString &name) = 0;
    // A cascade was renamed and the user asked to carry the name over to the annotations:
    // rewrites every label oldName as newName in the label files of the listed images, then
    // tells `done` how many files changed (at once, or later when the files are rewritten on a
    // worker; not at all when that is stopped or fails).
    virtual void renameLabelInImageFiles(
        const QString &oldName, const QString &newName, const std::function<void(int changed)> &done) = 0;
    virtual Messages &messages() = 0;
};

} // namespace rastrel
