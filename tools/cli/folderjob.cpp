/*
 * Provides the shared frame for subcommands that work on one image folder. It also holds two
 * helpers those jobs use: one reads the catalogue's cascade colour lines and one prints a path.
 */
#include "tools/cli/folderjob.h"

#include "tools/cli/commandoptions.h"

#include "base/error.h"
#include "base/folderpath.h"
#include "base/messages.h"
#include "browse/filelist.h"
#include "catalogue/cascadestore.h"
#include "catalogue/headlesscatalogueview.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace rastrel::cli {

int runFolderJob(const Invocation &invocation, const char *name, const char *description,
    const std::function<void(const ImageFolder &)> &job)
{
    CommandOptions options(name, QStringLiteral("FOLDER"), QString::fromUtf8(description));
    if (const std::optional<int> done = options.parse(invocation.arguments, 1, 1))
        return *done;
    try {
        const QString folder = options.positionalArguments().first();
        // The missing-folder case is thrown so that it reaches the same handler, and the same exit
        // code 1, as the job's own errors.
        if (!QFileInfo(folder).isDir())
            throw Error(QStringLiteral("No such folder: %1").arg(QDir::toNativeSeparators(folder)));
        QStringList unopenable;
        const QStringList images = listJpegFiles(folder, &unopenable);
        for (const QString &image : std::as_const(unopenable))
            options.printError(unopenableImageMessage(pathInFolder(folder, image)));
        // The job runs even when some names could not be opened; they only change the exit code
        // afterwards.
        job({folder, images});
        return unopenable.isEmpty() ? 0 : 1;
    } catch (const std::exception &error) {
        options.printError(errorText(error));
        return 1;
    }
}

QStringList cascadeColorLines(const QString &dataFolder)
{
    // Messages from the store go straight to standard error, one per line.
    HeadlessCatalogueView view([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    CascadeStore store(dataFolder, view);
    // A missing list file leaves the list empty instead of failing; the colours are loaded only
    // after the list.
    if (QFileInfo::exists(store.cascadeListFile()))
        store.cascadeList().loadFromBinaryFile(store.cascadeListFile());
    store.loadCascadeColors();
    return store.cascadeColors().lines();
}

void printPath(const QString &path)
{
    // The path is printed with native separators, for example backslashes on Windows.
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace rastrel::cli
