/*
 * Checks the integer text parsers against a table of accepted and rejected spellings, and checks
 * the error raised by the throwing converters. parseInteger and parseInteger64 return an empty
 * optional when the text is not an integer, while toInteger and toInteger64 throw Error instead.
 * Each parameterised row feeds one string through one parser and compares the result with the
 * expected optional value.
 */
#include "base/error.h"
#include "base/integertext.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// One row: a UTF-16 literal and the value it must parse to, or nullopt when parsing must fail.
struct IntegerCase
{
    const char16_t *text;
    std::optional<std::int32_t> value;
};

class IntegerTextTest : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerTextTest, ParsesTheProgramsIntegerSyntax)
{
    const IntegerCase &c = GetParam();
    // The streamed text names the failing row in the gtest output, since these rows carry no name
    // of their own.
    EXPECT_EQ(parseInteger(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// Leading spaces, a sign and a hex prefix of '$', 'x' or '0x' in either case are accepted. The
// limits are exact: 2147483647 parses, 2147483648 fails, and $80000000 fails rather than wrapping
// round to INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Syntax, IntegerTextTest,
    testing::Values(IntegerCase{u"0", 0}, IntegerCase{u"400", 400}, IntegerCase{u"  12", 12},
        IntegerCase{u"+7", 7}, IntegerCase{u"-7", -7}, IntegerCase{u"$ff", 255}, IntegerCase{u"x1F", 31},
        IntegerCase{u"X1f", 31}, IntegerCase{u"0x10", 16}, IntegerCase{u"0X10", 16}, IntegerCase{u"-$10", -16},
        IntegerCase{u"2147483647", 2147483647}, IntegerCase{u"-2147483648", INT32_MIN},
        IntegerCase{u"$7FFFFFFF", 2147483647},
        // Failures: empty, trailing text, overflow, blanks after the sign or at the end.
        IntegerCase{u"", std::nullopt}, IntegerCase{u"  ", std::nullopt}, IntegerCase{u"12 ", std::nullopt},
        IntegerCase{u"1a", std::nullopt}, IntegerCase{u"- 1", std::nullopt}, IntegerCase{u"$", std::nullopt},
        IntegerCase{u"0x", std::nullopt}, IntegerCase{u"2147483648", std::nullopt},
        IntegerCase{u"$80000000", std::nullopt}, IntegerCase{u"1.5", std::nullopt},
        IntegerCase{u"\t1", std::nullopt}, IntegerCase{u"99999999999999999999", std::nullopt}));

struct Integer64Case
{
    const char16_t *text;
    std::optional<std::int64_t> value;
};

class Integer64TextTest : public testing::TestWithParam<Integer64Case>
{
};

TEST_P(Integer64TextTest, ParsesTheSameSyntaxOverTheWiderRange)
{
    const Integer64Case &c = GetParam();
    EXPECT_EQ(parseInteger64(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// The same prefixes over the 64-bit range: -2147483649 is the first value below the 32-bit range.
// The 21-digit row checks that accumulating digits past the 64-bit range is reported as a failure,
// not wrapped.
INSTANTIATE_TEST_SUITE_P(Syntax, Integer64TextTest,
    testing::Values(Integer64Case{u"2", 2}, Integer64Case{u"-2147483649", -2147483649LL},
        Integer64Case{u"9223372036854775807", INT64_MAX}, Integer64Case{u"-9223372036854775808", INT64_MIN},
        Integer64Case{u"$7FFFFFFFFFFFFFFF", INT64_MAX}, Integer64Case{u" +0x10", 16},
        Integer64Case{u"9223372036854775808", std::nullopt}, Integer64Case{u"-9223372036854775809", std::nullopt},
        Integer64Case{u"$8000000000000000", std::nullopt}, Integer64Case{u"184467440737095516160", std::nullopt},
        Integer64Case{u"", std::nullopt}, Integer64Case{u"x", std::nullopt}));

TEST(IntegerTextTest, ConversionErrorQuotesTheText)
{
    try {
        toInteger(u"abc");
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    EXPECT_THROW(toInteger64(u"12 "), Error);
    // A huge field from a damaged file is quoted by its start only.
    try {
        toInteger(QString(100000, u'x'));
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), u'\'' + QString(60, u'x') + QStringLiteral("...' is not a valid integer value"));
    }
}

} // namespace
} // namespace rastrel
