#include "tools/cli/commands.h"

namespace rastrel::cli {

std::span<const Command> commands()
{
    static const Command list[] = {
        {"help", "show this usage", nullptr},
        {"export", "write the training lists of a folder's labelled boxes", runExportCommand},
        {"clamp", "bring every box of a folder's box files into 1..395", runClampCommand},
    };
    return list;
}

} // namespace rastrel::cli
