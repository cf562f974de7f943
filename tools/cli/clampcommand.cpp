#include "annotate/clamping.h"
#include "tools/cli/folderjob.h"

namespace rastrel::cli {

int runClampCommand(const Invocation &invocation)
{
    return runFolderJob(invocation, "clamp",
        "Rewrites the box file of every image in FOLDER with each coordinate brought into 1..395.\n"
        "Prints each file it rewrites; an error stops the run, keeping the files rewritten before it.",
        [](const ImageFolder &folder) { clampBoxFiles(folder.path, folder.images, printPath); });
}

} // namespace rastrel::cli
