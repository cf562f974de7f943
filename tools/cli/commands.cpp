#include "tools/cli/commands.h"

namespace rastrel::cli {

std::span<const Command> commands()
{
    static const Command list[] = {
        {"help", "show this usage", nullptr},
    };
    return list;
}

} // namespace rastrel::cli
