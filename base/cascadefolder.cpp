/*
 * Builds cascade paths by joining text: every folder path ends in '/', so the members append item
 * names directly.
 */
#include "base/cascadefolder.h"

namespace rastrel {

namespace {

QString withDelimiter(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString CascadeFolder::catalogueFolder(const QString &dataFolder)
{
    return withDelimiter(dataFolder) + QStringLiteral("cascades/");
}

QString CascadeFolder::cascadeListFile(const QString &dataFolder)
{
    return catalogueFolder(dataFolder) + QStringLiteral("cascadelist.dat");
}

// The catalogue folder already ends in '/', so an empty name leaves it unchanged, because
// withDelimiter only adds a missing '/'.
CascadeFolder::CascadeFolder(const QString &dataFolder, const QString &name)
    : m_path(withDelimiter(catalogueFolder(dataFolder) + name))
{
}

CascadeFolder::CascadeFolder(const QString &path)
    : m_path(withDelimiter(path))
{
}

} // namespace rastrel
