/*
 * Splits 8-bit and UTF-16 text with one template, and the slice overloads hide the different
 * substring calls of the two view types.
 */
#include "base/fields.h"

namespace rastrel {
namespace {

QStringView slice(QStringView text, qsizetype start, qsizetype length)
{
    return text.sliced(start, length);
}

std::string_view slice(std::string_view text, qsizetype start, qsizetype length)
{
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

template<typename View>
qsizetype splitInto(View line, FieldSeparators separators, std::span<View> fields)
{
    const auto isSeparator = [separators](auto unit) {
        return unit == '\t' || (separators == FieldSeparators::TabAndBlank && unit == ' ');
    };
    const auto length = static_cast<qsizetype>(line.size());
    qsizetype found = 0;
    qsizetype start = 0;
    // Each round stores the field up to the next separator. For "a\t\tb" and three slots this
    // gives "a", "" and "b" and returns 3, while an empty line still yields one empty field.
    while (found < static_cast<qsizetype>(fields.size())) {
        qsizetype end = start;
        while (end < length && !isSeparator(line[end]))
            ++end;
        fields[static_cast<std::size_t>(found++)] = slice(line, start, end - start);
        // A line ending in a separator goes round once more and stores a final empty field.
        if (end == length)
            break;
        start = end + 1;
    }
    return found;
}

} // namespace

qsizetype splitFields(QStringView line, FieldSeparators separators, std::span<QStringView> fields)
{
    return splitInto(line, separators, fields);
}

qsizetype splitFields(std::string_view line, FieldSeparators separators, std::span<std::string_view> fields)
{
    return splitInto(line, separators, fields);
}

} // namespace rastrel
