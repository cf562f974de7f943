/*
 * Chooses the folders of an installation, then prepares the data folder and PATH from that choice.
 * The program folder counts as an installation only when its installed defaults folder holds every
 * seeded file. prepareDataFolder and putProgramsFirstOnPath both take the ProgramFolders that
 * locateProgramFolders returns.
 */
#include "base/datafolder.h"

#include "base/buildinfo.h"
#include "base/error.h"
#include "base/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rastrel {

namespace {

QString withDelimiter(const QString &folder)
{
    // The path is made absolute and cleaned before the '/' is added, so equal folders compare
    // equal as text, which the folder comparisons in prepareDataFolder and putProgramsFirstOnPath
    // rely on.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

QString installedDefaultsFolder(const QString &programFolder)
{
    return withDelimiter(programFolder + QLatin1String(kInstalledDefaultsFromPrograms));
}

// True only when every seeded file exists as a regular file under folder.
bool holdsDefaults(const QString &folder)
{
    for (const QString &name : seededFileNames()) {
        if (!QFileInfo(folder + name).isFile())
            return false;
    }
    return true;
}

} // namespace

QStringList seededFileNames()
{
    return {QStringLiteral("m.cmd.temp")};
}

QString perUserDataFolder()
{
    return withDelimiter(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/rastrel"));
}

ProgramFolders locateProgramFolders(const QString &programFolder)
{
    ProgramFolders folders;
    folders.programs = withDelimiter(programFolder);
    const QString installed = installedDefaultsFolder(folders.programs);
    const bool isInstallation = holdsDefaults(installed);
    // An installation reads defaults and runs tools from its installed folders, while a portable
    // or build folder supplies both itself.
    folders.defaults = isInstallation ? installed : folders.programs;
    folders.tools = isInstallation ? withDelimiter(folders.programs + QLatin1String(kInstalledToolsFromPrograms))
                                   : folders.programs;

    // An explicit folder wins even over an installation, and an empty variable counts as unset.
    const QString chosen = qEnvironmentVariable(kDataFolderVariable);
    if (!chosen.isEmpty())
        folders.data = withDelimiter(chosen);
    else if (!isInstallation && QFileInfo(folders.programs).isWritable())
        folders.data = folders.programs;
    else
        folders.data = perUserDataFolder();
    return folders;
}

ProgramFolders locateRunningProgramFolders()
{
    if (QCoreApplication::instance())
        return locateProgramFolders(QCoreApplication::applicationDirPath());
    // Before the application object exists (--help of the window), the kernel names the program.
    return locateProgramFolders(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path());
}

void prepareDataFolder(const ProgramFolders &folders)
{
    if (!QDir().mkpath(folders.data))
        throw Error(QStringLiteral("Cannot create the data folder %1").arg(QDir::toNativeSeparators(folders.data)));
    // The defaults already lie in the data folder, so copying would only put each file onto
    // itself.
    if (folders.data == folders.defaults)
        return;
    for (const QString &name : seededFileNames()) {
        const QString target = folders.data + name;
        const QString source = folders.defaults + name;
        // An existing target, even an edited one, stays as it is, and a default missing from the
        // defaults folder is skipped rather than raising.
        if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
            continue;
        replaceFile(target, readWholeFile(source));
    }
}

void putProgramsFirstOnPath(const ProgramFolders &folders)
{
    if (folders.data == folders.tools)
        return;
    const QByteArray tools = QFile::encodeName(QDir::cleanPath(folders.tools));
    const QByteArray path = qgetenv("PATH");
    // An empty PATH gets the tools folder alone, since a trailing ':' would add an empty entry.
    qputenv("PATH", path.isEmpty() ? tools : tools + ':' + path);
}

} // namespace rastrel
