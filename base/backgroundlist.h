#pragma once

// The background list that the sample tool and the trainer read: plain C++ without Qt, so the
// command-line tools share it.

#include "base/listfile.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rastrel {

// One image per line, after a UTF-8 byte-order mark an editor may have saved. White space around
// a name (also the CR of CR LF lines) is no part of it, blank lines name nothing, and a relative
// name lies in the list's folder. Returns the image
// paths in list order, a path as often as the list names it; nothing when the list cannot be read.
inline std::optional<std::vector<std::string>> backgroundImagePaths(const std::string &listPath)
{
    std::ifstream list(listPath, std::ios::binary);
    if (!list)
        return std::nullopt;
    skipUtf8ByteOrderMark(list);
    const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);) {
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        const auto last = line.find_last_not_of(" \t\r\n");
        paths.push_back((folder / line.substr(first, last - first + 1)).string());
    }
    if (list.bad())
        return std::nullopt;
    return paths;
}

} // namespace rastrel
