/*
 * Checks splitFields, which writes at most span-length field views and returns how many it found;
 * each separator ends a field, so adjacent or trailing separators give empty fields.
 */
#include "base/fields.h"

#include <QStringList>

#include <array>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

QStringList split(QStringView line, FieldSeparators separators, std::size_t limit = 8)
{
    std::array<QStringView, 8> fields;
    // limit must not exceed 8, the array's size.
    const qsizetype found = splitFields(line, separators, std::span(fields).first(limit));
    QStringList result;
    for (qsizetype index = 0; index < found; ++index)
        result.append(fields[static_cast<std::size_t>(index)].toString());
    return result;
}

TEST(SplitFields, EverySeparatorEndsAFieldAndTheLimitStopsEarly)
{
    EXPECT_EQ(split(u"a\tb c", FieldSeparators::TabAndBlank), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(split(u"a\tb c", FieldSeparators::Tab), (QStringList{"a", "b c"}));
    EXPECT_EQ(split(u"a\t\tb ", FieldSeparators::TabAndBlank), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(split(u"", FieldSeparators::Tab), QStringList{""});
    // With a limit of 4, the first four fields are returned and the rest of the line is dropped
    // rather than joined onto the last field.
    EXPECT_EQ(split(u"1\t2\t3\t4\t5\t6", FieldSeparators::Tab, 4), (QStringList{"1", "2", "3", "4"}));
}

} // namespace
} // namespace rastrel
