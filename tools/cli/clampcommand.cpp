/*
 * Sets up the clamp subcommand on top of runFolderJob. After the shared argument and folder
 * checks, the job works out the plan so it can print the counts first. It then rewrites the
 * folder's box files and prints each changed path.
 */
#include "annotate/clamping.h"
#include "tools/cli/folderjob.h"

#include <cstdio>

namespace rastrel::cli {

int runClampCommand(const Invocation &invocation)
{
    return runFolderJob(invocation, "clamp",
        "Rewrites the box file of every image in FOLDER with each coordinate brought into 1..395.\n"
        "Prints how many box files there are and how many boxes would lose their width or height,\n"
        "then each file it changes; an error stops the run, keeping the files changed before it.",
        [](const ImageFolder &folder) {
            // The plan is used only for the counts line; clampBoxFiles does the rewriting on its
            // own.
            const ClampPlan plan = planClamping(folder.path, folder.images);
            std::printf("%lld box files, %d boxes collapse to zero width or height\n",
                static_cast<long long>(plan.boxFiles.size()), plan.collapsingBoxes);
            clampBoxFiles(folder.path, folder.images, printPath);
        });
}

} // namespace rastrel::cli
