/*
 * Joins and cuts folder paths at '/' as text.
 */
#include "base/folderpath.h"

namespace rastrel {

QString pathInFolder(const QString &folder, const QString &item)
{
    if (folder.endsWith(u'/'))
        return folder + item;
    return folder + u'/' + item;
}

QString folderPart(const QString &path)
{
    // With no '/', lastIndexOf gives -1, so the result is empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace rastrel
