#include "base/fields.h"

namespace rastrel {

qsizetype splitFields(QStringView line, FieldSeparators separators, std::span<QStringView> fields)
{
    const auto isSeparator = [separators](QChar unit) {
        return unit == u'\t' || (separators == FieldSeparators::TabAndBlank && unit == u' ');
    };
    qsizetype found = 0;
    qsizetype start = 0;
    while (found < static_cast<qsizetype>(fields.size())) {
        qsizetype end = start;
        while (end < line.size() && !isSeparator(line[end]))
            ++end;
        fields[static_cast<std::size_t>(found++)] = line.mid(start, end - start);
        if (end == line.size())
            break;
        start = end + 1;
    }
    return found;
}

} // namespace rastrel
