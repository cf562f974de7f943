#pragma once

#include <QString>
#include <QStringList>

namespace rastrel {

// The folders of one running installation, each ending in '/'.
struct ProgramFolders
{
    // Where the running program lies (rastrel, rastrel-cli).
    QString programs;
    // Where cmd and the training tools lie: beside the programs in a portable folder, in the
    // installation's own tools folder otherwise.
    QString tools;
    // Where the files a first start needs are copied from (the training script template).
    QString defaults;
    // Where the program reads and writes its settings, tables, training files and cascades.
    QString data;
};

// The environment variable that names the data folder explicitly.
inline constexpr char kDataFolderVariable[] = "RASTREL_HOME";

// The files a data folder needs before the first run, copied from the defaults folder.
QStringList seededFileNames();

// The per-user data folder of an installed program: rastrel under the user's data location
// (XDG_DATA_HOME, ~/.local/share by default).
QString perUserDataFolder();

// Chooses the folders for programs in programFolder, without changing any file:
// - RASTREL_HOME, when set, is the data folder;
// - programs installed with their defaults in a share folder beside them (an installation
//   under /usr, /opt or any prefix) write to the per-user folder;
// - otherwise a writable program folder (a portable copy, the build's bin folder) is its own
//   data folder, and a read-only one writes to the per-user folder.
ProgramFolders locateProgramFolders(const QString &programFolder);

// The folders of the running program.
ProgramFolders locateRunningProgramFolders();

// Creates the data folder when it is missing and copies in each default it lacks; a user's
// edited copy is never replaced. Raises an Error naming the folder or file that failed.
void prepareDataFolder(const ProgramFolders &folders);

// Puts the tools folder first on PATH for the programs a training run starts from the data
// folder, so cmd, the script and the training tools find this installation's tools.
void putProgramsFirstOnPath(const ProgramFolders &folders);

} // namespace rastrel
