#include "base/integertext.h"

#include "base/error.h"

namespace rastrel {
namespace {

// Parses the common syntax for any signed range whose positive end is `maximum`; the negative end
// is one further.
std::optional<std::int64_t> parseWithin(QStringView text, std::uint64_t maximum)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    unsigned base = 10;
    if (at < text.size() && text[at] == u'$') {
        base = 16;
        ++at;
    } else if (at < text.size() && (text[at] == u'x' || text[at] == u'X')) {
        base = 16;
        ++at;
    } else if (at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return std::nullopt;

    const std::uint64_t limit = negative ? maximum + 1 : maximum;
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        if (magnitude > (limit - digit) / base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    // Unsigned negation then conversion is exact for the whole range, the most negative value too.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

[[noreturn]] void throwConversionError(QStringView text)
{
    // A field read from a damaged file can be megabytes long; the message quotes its start.
    constexpr qsizetype kQuotedLength = 60;
    const QString quoted = text.size() <= kQuotedLength ? text.toString() : text.left(kQuotedLength).toString() + QStringLiteral("...");
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(quoted));
}

} // namespace

std::optional<std::int32_t> parseInteger(QStringView text)
{
    if (const auto value = parseWithin(text, INT32_MAX))
        return static_cast<std::int32_t>(*value);
    return std::nullopt;
}

std::int32_t toInteger(QStringView text)
{
    if (const auto value = parseInteger(text))
        return *value;
    throwConversionError(text);
}

std::optional<std::int64_t> parseInteger64(QStringView text)
{
    return parseWithin(text, INT64_MAX);
}

std::int64_t toInteger64(QStringView text)
{
    if (const auto value = parseInteger64(text))
        return *value;
    throwConversionError(text);
}

} // namespace rastrel
