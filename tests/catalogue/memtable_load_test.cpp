/*
 * Tests how MemTable loads its binary and text forms, and how it reports bad and truncated input.
 * The helpers build binary input straight from the layout: a header with the column count, one
 * descriptor per column, then each row's values in descriptor order. Each LoadCase starts from a
 * table holding one row, loads the case's bytes, and then compares the message of any thrown
 * Error, the rows left and the current row. Binary loads also check the returned flag, which is
 * false when the data stopped part way.
 */
#include "base/error.h"
#include "catalogue/memtable.h"
#include "tests/catalogue/tablerows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rastrel {
namespace {

// Binary pieces built straight from the byte layout, independent of the table's writer.
template<typename T>
std::string littleEndian(T value)
{
    // Writes the lowest byte first. Going through uint64 makes a negative value keep its two's
    // complement bits, so an int32 of -1 becomes four 0xFF bytes.
    std::string bytes(sizeof(T), '\0');
    for (std::size_t index = 0; index < sizeof(T); ++index)
        bytes[index] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * index)) & 0xFF);
    return bytes;
}

std::string header(std::int32_t columnCount)
{
    // The mark and the eight version bytes stay fixed; only the trailing 32-bit column count
    // varies.
    return std::string("Ver\x8F\xC2\xF5\x28\x5C\x8F\xFE\x3F") + littleEndian(columnCount);
}

std::string descriptor(std::int32_t size, std::uint16_t code, const std::string &name)
{
    // A descriptor is the 32-bit width, a 16-bit type code, a 16-bit name length that counts the
    // terminating zero, then the name and that zero. For example, "FieldIndex" is written with
    // length 11.
    return littleEndian(size) + littleEndian(code) + littleEndian(static_cast<std::uint16_t>(name.size() + 1)) + name
        + '\0';
}

std::string textValue(const std::string &text)
{
    // A present text is presence byte 1, a 32-bit character count and the characters, with no
    // terminator.
    return '\1' + littleEndian(static_cast<std::int32_t>(text.size())) + text;
}

std::string integerValue(std::int64_t value)
{
    // A present integer is the presence byte followed by eight little-endian bytes.
    return '\1' + littleEndian(value);
}

std::string booleanValue(std::uint16_t value)
{
    // A present boolean is the presence byte and a 16-bit word, three bytes in all.
    return '\1' + littleEndian(value);
}

// A null text is a single zero presence byte with no count. A null boolean still carries its
// two-byte word after the zero presence byte, as the null cases below rely on.
const std::string nullText(1, '\0');
const std::string nullBoolean(3, '\0');

// The probe table's own layout: FieldIndex, FieldValue, FieldDisabled.
std::string probeHeader()
{
    // Codes 21, 1 and 5 go with the integer, text and boolean values that probeRow writes, at
    // widths 8, 20 and 2.
    return header(3) + descriptor(8, 21, "FieldIndex") + descriptor(20, 1, "FieldValue")
        + descriptor(2, 5, "FieldDisabled");
}

std::string probeRow(std::int64_t index, const std::string &value, bool disabled)
{
    return integerValue(index) + textValue(value) + booleanValue(disabled ? 1 : 0);
}

// Cuts the last count bytes off to make truncated input. count must not exceed the size.
std::string withoutLast(std::string bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string versionBytes(double version)
{
    // Copies the double's bytes in host memory order, so WrongVersion puts a different version
    // where the header's version bytes go.
    std::string bytes(sizeof version, '\0');
    std::memcpy(bytes.data(), &version, sizeof version);
    return bytes;
}

const std::string textHeader = "FieldIndex\tFieldValue\tFieldDisabled\r\n";
const std::string longValue = "abcdefghijklmnopqrstuvwxy"; // 25 characters; the column keeps 20
const char *invalidStreamFormat = "Invalid stream format";

enum class Form { Binary, Text };

struct LoadCase
{
    // Also used as the test name suffix, so it must stay a valid identifier.
    const char *name;
    Form form;
    std::string bytes;
    std::vector<std::string> rows; // the table afterwards
    const char *error = nullptr; // the message of the error the load ends with
    bool cutShort = false; // a binary load reports that the data ended where no row could end
};

class MemTableLoadTest : public testing::TestWithParam<LoadCase>
{
};

TEST_P(MemTableLoadTest, LoadsWhatTheFileHoldsAndReportsFailures)
{
    const LoadCase &c = GetParam();
    // This FieldValue column keeps 20 characters, so any longer text is cut to 20 whatever width
    // the file's descriptor gives.
    MemTable table({{"FieldIndex", ColumnKind::Int64, 0}, {"FieldValue", ColumnKind::Text, 20},
        {"FieldDisabled", ColumnKind::Boolean, 0}});
    // The row already present shows whether a load replaces the table, keeps it, or empties it
    // before it fails.
    table.appendRow({std::int64_t{99}, QStringLiteral("keep"), false});

    QString error;
    try {
        // If the load throws, the flag is never compared, and only the error message and the rows
        // are checked.
        if (c.form == Form::Binary)
            EXPECT_EQ(table.loadBinaryForm(c.bytes), !c.cutShort);
        else
            table.loadTextForm(c.bytes);
    } catch (const Error &failure) {
        error = failure.message();
    }
    // A case with no error expects the load to finish without throwing.
    EXPECT_EQ(error.toStdString(), c.error ? c.error : "");
    EXPECT_EQ(rowsOf(table), c.rows);
    // After any load the first row is current, or none (-1) when no row is left.
    EXPECT_EQ(table.currentRow(), c.rows.empty() ? -1 : 0);
}

// Every binary load drops the row already there. Input ending inside the mark, header, a
// descriptor or a row returns false and keeps only the whole rows before it. A name length above
// 255, a wrong mark or version, an unknown type code, a negative column count or a negative text
// count throws. File columns find table columns by name in any case, unknown ones are skipped by
// their width, and the first of repeated names wins. Any non-zero boolean word is true, and text
// is cut to the descriptor width, then to the column width.
INSTANTIATE_TEST_SUITE_P(Binary, MemTableLoadTest,
    testing::Values(LoadCase{"EmptyFile", Form::Binary, "", {}},
        LoadCase{"ShorterThanTheMark", Form::Binary, "Ve", {}, nullptr, true},
        LoadCase{"HeaderCutShort", Form::Binary, header(3).substr(0, 9), {}, nullptr, true},
        LoadCase{"DescriptorCutShort", Form::Binary, withoutLast(probeHeader(), 3), {}, nullptr, true},
        LoadCase{"NameLengthAbove255", Form::Binary,
            header(1) + littleEndian<std::int32_t>(20) + littleEndian<std::uint16_t>(1)
                + littleEndian<std::uint16_t>(256) + std::string(255, 'a') + '\0' + textValue("x"),
            {}, invalidStreamFormat},
        LoadCase{"NameLength255", Form::Binary,
            header(2) + descriptor(20, 1, std::string(254, 'a')) + descriptor(8, 21, "FieldIndex") + textValue("x")
                + integerValue(5),
            {"5|<null>|<null>"}},
        LoadCase{"WrongMark", Form::Binary, "VER" + header(0).substr(3), {}, invalidStreamFormat},
        LoadCase{"WrongVersion", Form::Binary, "Ver" + versionBytes(2.0) + littleEndian<std::int32_t>(0), {},
            invalidStreamFormat},
        LoadCase{"UnknownTypeCode", Form::Binary, header(1) + descriptor(4, 3, "FieldIndex") + "\1abcd", {},
            invalidStreamFormat},
        LoadCase{"NegativeColumnCount", Form::Binary, header(-1) + integerValue(1), {}, invalidStreamFormat},
        LoadCase{"HugeColumnCount", Form::Binary, header(INT32_MAX) + descriptor(8, 21, "FieldIndex") + "\1\2\3",
            {}, nullptr, true},
        LoadCase{"NoColumns", Form::Binary, header(0) + "rows without columns", {}},
        LoadCase{"RowCutShort", Form::Binary,
            probeHeader() + probeRow(1, "a", true) + withoutLast(probeRow(2, "b", false), 1), {"1|a|True"},
            nullptr, true},
        LoadCase{"TextCountPastTheEnd", Form::Binary,
            probeHeader() + probeRow(1, "a", true) + integerValue(2) + '\1' + littleEndian<std::int32_t>(1000) + "abc",
            {"1|a|True"}, nullptr, true},
        LoadCase{"NegativeTextCount", Form::Binary,
            probeHeader() + probeRow(1, "a", true) + integerValue(2) + '\1' + littleEndian<std::int32_t>(-1)
                + booleanValue(1),
            {"1|a|True"}, invalidStreamFormat},
        LoadCase{"TextCutToTheDescriptorWidth", Form::Binary,
            header(1) + descriptor(3, 1, "FieldValue") + textValue("abcdef") + textValue("gh"),
            {"<null>|abc|<null>", "<null>|gh|<null>"}},
        LoadCase{"TextCutToTheColumnWidth", Form::Binary, header(1) + descriptor(100, 1, "FieldValue") + textValue(longValue),
            {"<null>|abcdefghijklmnopqrst|<null>"}},
        LoadCase{"ColumnsByNameInAnyOrder", Form::Binary,
            header(4) + descriptor(2, 5, "fielddisabled") + descriptor(8, 21, "RecId") + descriptor(10, 1, "Extra")
                + descriptor(8, 21, "FIELDINDEX") + booleanValue(1) + integerValue(77) + textValue("zz")
                + integerValue(3),
            {"3|<null>|True"}},
        LoadCase{"FirstOfRepeatedColumnsWins", Form::Binary,
            header(2) + descriptor(8, 21, "FieldIndex") + descriptor(8, 21, "FieldIndex") + integerValue(1)
                + integerValue(2),
            {"1|<null>|<null>"}},
        LoadCase{"NullAndEmptyTextStayApart", Form::Binary,
            probeHeader() + integerValue(1) + nullText + nullBoolean + integerValue(2) + textValue("") + booleanValue(0),
            {"1|<null>|<null>", "2||False"}},
        LoadCase{"AnyNonZeroBooleanIsTrue", Form::Binary,
            header(1) + descriptor(2, 5, "FieldDisabled") + booleanValue(2) + booleanValue(0x100),
            {"<null>|<null>|True", "<null>|<null>|True"}},
        LoadCase{"PresenceOtherThanOneIsNull", Form::Binary,
            header(2) + descriptor(8, 21, "FieldIndex") + descriptor(20, 1, "FieldValue") + '\2' + littleEndian<std::int64_t>(5)
                + '\2',
            {"<null>|<null>|<null>"}},
        LoadCase{"TextFileColumnIntoIntegerColumn", Form::Binary,
            header(1) + descriptor(10, 1, "FieldIndex") + textValue("7") + textValue("") + textValue("x")
                + textValue("8"),
            {"7|<null>|<null>", "<null>|<null>|<null>"}, "'x' is not a valid integer value"},
        LoadCase{"IntegerFileColumnIntoTextColumn", Form::Binary,
            header(1) + descriptor(8, 21, "FieldValue") + integerValue(-5), {"<null>|-5|<null>"}}),
    [](const testing::TestParamInfo<LoadCase> &info) { return info.param.name; });

// An empty input or a bare UTF-8 mark leaves the kept row, but a header line alone empties the
// table. Lines split at CR LF, a lone LF or a lone CR. Blank lines and lines with the wrong number
// of tab-separated pieces are skipped, but the load then ends with the format error. A conversion
// error outranks that error and stops the load at its line. Empty pieces are null, and unmarked
// bytes are read as ANSI. Under a UTF-8 mark, a character outside that code page becomes "?".
INSTANTIATE_TEST_SUITE_P(Text, MemTableLoadTest,
    testing::Values(LoadCase{"EmptyFileLeavesTheTable", Form::Text, "", {"99|keep|False"}},
        LoadCase{"MarkOnlyLeavesTheTable", Form::Text, "\xEF\xBB\xBF", {"99|keep|False"}},
        LoadCase{"HeaderOnly", Form::Text, textHeader, {}},
        LoadCase{"Values", Form::Text, textHeader + "1\tabc\tTrue\r\n-2\t\tfalse\r\n\t\t\r\n",
            {"1|abc|True", "-2|<null>|False", "<null>|<null>|<null>"}},
        LoadCase{"BlankLineIsSkipped", Form::Text, textHeader + "1\ta\tTrue\r\n\r\n2\tb\tFALSE\r\n",
            {"1|a|True", "2|b|False"}, invalidStreamFormat},
        LoadCase{"WrongPieceCountsAreSkipped", Form::Text, textHeader + "1\ta\r\n2\tb\tTrue\tx\r\n3\tc\tTrue",
            {"3|c|True"}, invalidStreamFormat},
        LoadCase{"BadIntegerStopsTheLoad", Form::Text, textHeader + "1\ta\tTrue\r\nx\tb\tTrue\r\n3\tc\tTrue\r\n",
            {"1|a|True"}, "'x' is not a valid integer value"},
        LoadCase{"ConversionErrorOutranksSkippedLines", Form::Text, textHeader + "1\r\n1\ta\tTrue\r\n2\tb\tmaybe\r\n",
            {"1|a|True"}, "'maybe' is not a valid boolean value"},
        LoadCase{"IntegerOverflow", Form::Text, textHeader + "9223372036854775808\ta\tTrue\r\n", {},
            "'9223372036854775808' is not a valid integer value"},
        LoadCase{"ColumnsByNameInAnyOrder", Form::Text,
            "fielddisabled\tRecId\tExtra\tFIELDINDEX\r\nTrue\t9\tzz\t3\r\n", {"3|<null>|True"}},
        LoadCase{"MissingColumnsAreNull", Form::Text, "FieldValue\r\nabc\r\n", {"<null>|abc|<null>"}},
        LoadCase{"ValueCutToTheColumnWidth", Form::Text, "FieldValue\r\n" + longValue + "\r\n",
            {"<null>|abcdefghijklmnopqrst|<null>"}},
        LoadCase{"LoneLfAndCr", Form::Text, "FieldIndex\tFieldValue\n1\ta\r2\tb", {"1|a|<null>", "2|b|<null>"}},
        LoadCase{"AnsiCharacters", Form::Text, "FieldValue\r\ncaf\xE9 \x80\r\n", {"<null>|café €|<null>"}},
        LoadCase{"Utf8MarkedFile", Form::Text, "\xEF\xBB\xBF" "FieldValue\r\n\xC3\xA9\xE2\x86\x92\r\n",
            {"<null>|é?|<null>"}},
        LoadCase{"Utf16MarkedFile", Form::Text, std::string("\xFF\xFE" "F\0i\0e\0l\0d\0V\0a\0l\0u\0e\0\r\0\n\0\xE9\0", 28),
            {"<null>|é|<null>"}}),
    [](const testing::TestParamInfo<LoadCase> &info) { return info.param.name; });

} // namespace
} // namespace rastrel
