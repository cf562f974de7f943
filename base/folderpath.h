#pragma once

#include <QString>

namespace rastrel {

// The folder text, a trailing path delimiter when missing, then the item.
QString pathInFolder(const QString &folder, const QString &item);

// Everything up to and including the last path delimiter.
QString folderPart(const QString &path);

} // namespace rastrel
