/*
 * Reads a signed 32-bit integer from text. The text may start with spaces and a sign, then holds
 * decimal digits, or hex digits after a $, x, X, 0x or 0X prefix, with nothing after them.
 * parseInteger gives no value on any other text, and toInteger throws Error naming the text.
 */
#include "app/integertext.h"

#include "app/error.h"

namespace rastrel {

std::optional<std::int32_t> parseInteger(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    int base = 10;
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
    // Empty text, or a sign or prefix with no digits after it, gives no value.
    if (at >= text.size())
        return std::nullopt;

    // The magnitude may reach 2^31 for the negative end of the range.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t toInteger(QStringView text)
{
    if (const auto value = parseInteger(text))
        return *value;
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace rastrel
