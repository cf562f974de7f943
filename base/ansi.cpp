#include "base/ansi.h"

#include <array>
#include <optional>

namespace rastrel {
namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number, so every byte round-trips.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

constexpr bool isSpecialRange(char16_t unit)
{
    return unit >= 0x80 && unit <= 0x9F;
}

// The byte for a character, or nothing when the code page cannot hold it.
std::optional<char> ansiByte(char16_t unit)
{
    if (unit < 0x100 && !isSpecialRange(unit))
        return static_cast<char>(unit);
    for (std::size_t index = 0; index < windows1252High.size(); ++index) {
        if (windows1252High[index] == unit)
            return static_cast<char>(0x80 + index);
    }
    return std::nullopt;
}

} // namespace

QString fromAnsi(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(isSpecialRange(value) ? windows1252High[value - 0x80] : char16_t{value});
    }
    return text;
}

std::string toAnsi(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (const auto byte = ansiByte(unit.unicode())) {
            bytes += *byte;
            continue;
        }
        // A character outside the code page becomes one '?', even when it takes a surrogate pair.
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            ++at;
        bytes += '?';
    }
    return bytes;
}

bool isAnsiRepresentable(QStringView text)
{
    for (const QChar unit : text) {
        if (!ansiByte(unit.unicode()))
            return false;
    }
    return true;
}

} // namespace rastrel
