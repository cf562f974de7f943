/*
 * Holds the static table of subcommands that main searches by name and lists, in this order, in
 * its usage.
 */
#include "tools/cli/commands.h"

namespace rastrel::cli {

std::span<const Command> commands()
{
    static const Command list[] = {
        {"help", "show this usage", nullptr},
        {"detect", "run the catalogue's cascades on images and print the detections", runDetectCommand},
        {"merge-vec", "join sample files into one", runMergeVecCommand},
        {"train", "train a cascade from its image folders", runTrainCommand},
        {"export", "write the training lists of a folder's labelled boxes", runExportCommand},
        {"evaluate", "score a trained cascade against a folder's labelled boxes", runEvaluateCommand},
        {"clamp", "bring every box of a folder's box files into 1..395", runClampCommand},
    };
    return list;
}

} // namespace rastrel::cli
