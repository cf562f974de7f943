#pragma once

#include <QStringView>

#include <span>
#include <string_view>

namespace rastrel {

enum class FieldSeparators { Tab, TabAndBlank };

// Splits a line into fields at every separator character, so two separators in a row make an
// empty field. Stops after fields.size() fields (the last one ends at its separator, not at the
// line's end) and returns how many were found, so a huge line costs no more than its first fields.
qsizetype splitFields(QStringView line, FieldSeparators separators, std::span<QStringView> fields);
// The same over 8-bit text, whose separators are the ASCII TAB and blank.
qsizetype splitFields(std::string_view line, FieldSeparators separators, std::span<std::string_view> fields);

} // namespace rastrel
