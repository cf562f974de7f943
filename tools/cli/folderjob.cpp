#include "tools/cli/folderjob.h"

#include "base/error.h"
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
    const QStringList &arguments = invocation.arguments;
    if (arguments.size() != 1 || arguments.first() == u"--help" || arguments.first() == u"-h") {
        const bool asked = arguments.size() == 1;
        std::fprintf(asked ? stdout : stderr, "Usage: rastrel-cli %s FOLDER\n\n%s\n", name, description);
        return asked ? 0 : 2;
    }
    try {
        const QString folder = arguments.first();
        if (!QFileInfo(folder).isDir())
            throw Error(QStringLiteral("No such folder: %1").arg(QDir::toNativeSeparators(folder)));
        QStringList unopenable;
        const QStringList images = listJpegFiles(folder, &unopenable);
        for (const QString &image : std::as_const(unopenable))
            std::fprintf(stderr, "rastrel-cli %s: %s\n", name, qPrintable(unopenableImageMessage(pathInFolder(folder, image))));
        job({folder, images});
        return unopenable.isEmpty() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "rastrel-cli %s: %s\n", name, qPrintable(errorText(error)));
        return 1;
    }
}

QStringList cascadeColorLines(const QString &exeFolder)
{
    HeadlessCatalogueView view([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    CascadeStore store(exeFolder, view);
    if (QFileInfo::exists(store.cascadeListFile()))
        store.cascadeList().loadFromBinaryFile(store.cascadeListFile());
    store.loadCascadeColors();
    return store.cascadeColors().lines();
}

void printPath(const QString &path)
{
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace rastrel::cli
