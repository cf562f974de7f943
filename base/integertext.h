#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace rastrel {

// Integer text as every conversion of the program reads it: optional leading blanks, an optional
// "+" or "-", then decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case of
// x); the value must fit a signed 32-bit integer and nothing may follow.
std::optional<std::int32_t> parseInteger(QStringView text);

// The same, throwing the conversion error "'text' is not a valid integer value".
std::int32_t toInteger(QStringView text);

// The same syntax for 64-bit integer columns: the value must fit a signed 64-bit integer.
std::optional<std::int64_t> parseInteger64(QStringView text);
std::int64_t toInteger64(QStringView text);

} // namespace rastrel
