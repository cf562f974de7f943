/*
 * Sets up the export subcommand on top of runFolderJob. The job reads the catalogue's cascade
 * colour lines as the classes and exports the folder's training lists. It then prints every
 * training list file that exists afterwards.
 */
#include "annotate/trainingexport.h"
#include "tools/cli/folderjob.h"

#include <QFileInfo>

namespace rastrel::cli {

int runExportCommand(const Invocation &invocation)
{
    return runFolderJob(invocation, "export",
        "Tidies the box file of every image in FOLDER and writes the four training lists there,\n"
        "with the cascades' colour list of the catalogue as the classes. Prints each file it writes.",
        [&](const ImageFolder &folder) {
            const QStringList colorLines = cascadeColorLines(invocation.dataFolder);
            exportTrainingLists(folder.path, folder.images, colorLines, {printPath, {}, {}});
            for (const QString &list : trainingListFiles(folder.path)) {
                if (QFileInfo::exists(list))
                    printPath(list);
            }
        });
}

} // namespace rastrel::cli
