#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace rastrel {

// The 8-bit ANSI code page of the program's files: Windows-1252.
QString fromAnsi(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string toAnsi(QStringView text);
bool isAnsiRepresentable(QStringView text);

} // namespace rastrel
