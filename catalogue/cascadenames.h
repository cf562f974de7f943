#pragma once

#include <QString>

namespace rastrel {

class MemTable;

// Why a listed name cannot name a folder inside the cascades folder ("..", "a/b", blanks), or
// empty text when it can. Such a name is never used as a path.
QString folderNameProblem(const QString &name);

// Why a new name (created, or given by a rename) cannot be taken, or empty text when it can: on
// top of the folder rules, property 1 holds at most 20 characters and the property file is ANSI.
QString newNameProblem(const QString &name);

// The message for a name that cascadeNameInUse finds taken.
QString nameInUseMessage();

// Whether a cascade (listed, or as any entry of the cascades folder) has that name, letter case
// aside; the list's own file name counts too, before the file is written.
bool cascadeNameInUse(const QString &name, const QString &dataFolder, const MemTable &cascadeList);

} // namespace rastrel
