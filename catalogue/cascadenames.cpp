#include "catalogue/cascadenames.h"

#include "base/ansi.h"
#include "base/cascadefolder.h"
#include "catalogue/memtable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace rastrel {

namespace {

// Property 1 holds at most this many characters, so a longer name could never match it again.
constexpr int kMaxNameLength = 20;

} // namespace

QString folderNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name for the cascade.");
    if (name.contains(u'/'))
        return QStringLiteral("A cascade name cannot contain the path delimiter \"/\".");
    if (name.count(u'.') == name.size())
        return QStringLiteral("A cascade name cannot be made only of dots.");
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return QStringLiteral("A cascade name cannot contain control characters.");
    return {};
}

QString newNameProblem(const QString &name)
{
    if (const QString problem = folderNameProblem(name); !problem.isEmpty())
        return problem;
    if (name.size() > kMaxNameLength)
        return QStringLiteral("A cascade name can be at most %1 characters long.").arg(kMaxNameLength);
    if (!isAnsiRepresentable(name))
        return QStringLiteral("A cascade name can only hold characters of the Windows-1252 code page.");
    return {};
}

QString nameInUseMessage()
{
    return QStringLiteral("Cascade already exists, please pick another name");
}

bool cascadeNameInUse(const QString &name, const QString &dataFolder, const MemTable &cascadeList)
{
    // The file system the catalogue was first kept on ignores letter case: "Cars" and "cars"
    // would be one folder. Any entry counts, a plain file too.
    const QString listFile = CascadeFolder::cascadeListFile(dataFolder);
    if (name.compare(QFileInfo(listFile).fileName(), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList entries = QDir(CascadeFolder::catalogueFolder(dataFolder))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    auto sameName = [&name](const QString &other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    if (std::any_of(entries.cbegin(), entries.cend(), sameName))
        return true;
    for (int row = 0; row < cascadeList.rowCount(); ++row)
        if (sameName(cascadeList.text(row, 0)))
            return true;
    return false;
}

} // namespace rastrel
