#include "tools/cli/commands.h"

namespace rastrel::cli {

std::span<const Command> commands()
{
    static const Command list[] = {
        {"help", "show this usage", nullptr},
        {"detect", "run the catalogue's cascades on images and print the detections", runDetectCommand},
    };
    return list;
}

} // namespace rastrel::cli
