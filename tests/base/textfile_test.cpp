/*
 * Tests the text file helpers. decodeText detects the encoding from a leading byte-order mark,
 * with no mark meaning ANSI, and splits lines on CR, LF or CRLF. encodeText writes the same
 * encodings back with a CRLF after every line. replaceFile, writeTextFile, readWholeFile,
 * withAppendedText, TextAppender and replaceFilesTogether are exercised on real files in a
 * temporary folder. The decode and encode cases round-trip, so the encoding chosen on write is the
 * one detected on read.
 */
#include "base/error.h"
#include "base/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// Builds the array from an explicit size so that the zero bytes inside the UTF-16 cases are kept;
// a plain char pointer would stop at the first zero.
QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

struct DecodeCase
{
    // Becomes the gtest case name through the lambda at the end of each instantiation.
    const char *name;
    std::string_view bytes;
    TextEncoding encoding;
    QStringList lines;
};

class DecodeTextTest : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeTextTest, SplitsLinesAndDetectsTheEncoding)
{
    const DecodeCase &c = GetParam();
    const TextFileContent content = decodeText(bytesOf(c.bytes));
    EXPECT_EQ(content.encoding, c.encoding);
    EXPECT_EQ(content.lines, c.lines);
}

// Line rules from the rows: a final break adds no empty line, LF followed by CR counts as two
// breaks, and a file holding only one break gives one empty line. In Utf16OddByte, "a\0" decodes
// to 'a' and the lone trailing byte becomes U+FFFD on the same line.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTextTest,
    testing::Values(DecodeCase{"Empty", "", TextEncoding::Ansi, {}},
        DecodeCase{"NoFinalBreak", "a", TextEncoding::Ansi, {"a"}},
        DecodeCase{"CrLf", "a\r\nb\r\n", TextEncoding::Ansi, {"a", "b"}},
        DecodeCase{"LoneLf", "a\nb", TextEncoding::Ansi, {"a", "b"}},
        DecodeCase{"LoneCr", "a\rb\r", TextEncoding::Ansi, {"a", "b"}},
        DecodeCase{"LfCrIsTwoBreaks", "a\n\rb", TextEncoding::Ansi, {"a", "", "b"}},
        DecodeCase{"OnlyABreak", "\r\n", TextEncoding::Ansi, {""}},
        DecodeCase{"BlankLines", "a\r\n\r\n\r\nb", TextEncoding::Ansi, {"a", "", "", "b"}},
        DecodeCase{"AnsiHighBytes", "\x80\xE9\x81", TextEncoding::Ansi, {QStringLiteral("\u20AC\u00E9\u0081")}},
        DecodeCase{"Utf8Mark", "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\nx", TextEncoding::Utf8Bom,
            {QStringLiteral("\u00E9\u20AC"), "x"}},
        DecodeCase{"Utf8MarkOnly", "\xEF\xBB\xBF", TextEncoding::Utf8Bom, {}},
        DecodeCase{"Utf16LE", std::string_view("\xFF\xFE" "a\0\r\0\n\0\x92\x21", 10), TextEncoding::Utf16LE,
            {"a", QStringLiteral("\u2192")}},
        DecodeCase{"Utf16BE", std::string_view("\xFE\xFF\0a\0\n\0b", 8), TextEncoding::Utf16BE, {"a", "b"}},
        DecodeCase{"Utf16OddByte", std::string_view("\xFF\xFE" "a\0b", 5), TextEncoding::Utf16LE,
            {QStringLiteral("a\uFFFD")}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

struct EncodeCase
{
    const char *name;
    TextEncoding encoding;
    std::string_view bytes;
};

class EncodeTextTest : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeTextTest, EndsEveryLineWithCrLf)
{
    const EncodeCase &c = GetParam();
    // The second line is empty, so every encoding must still end it with its own CRLF; each
    // expected byte string therefore ends in two breaks.
    const QStringList lines{QStringLiteral("\u00E9\u20AC"), QString()};
    const QByteArray bytes = encodeText(lines, c.encoding);
    EXPECT_EQ(bytes, bytesOf(c.bytes));
    // Decoding the written bytes must give back the same two lines and the same encoding, which
    // ties encodeText and decodeText together.
    EXPECT_EQ(decodeText(bytes).lines, lines);
    EXPECT_EQ(decodeText(bytes).encoding, c.encoding);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodeTextTest,
    testing::Values(EncodeCase{"Ansi", TextEncoding::Ansi, "\xE9\x80\r\n\r\n"},
        EncodeCase{"Utf8Bom", TextEncoding::Utf8Bom, "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\n\r\n"},
        EncodeCase{"Utf16LE", TextEncoding::Utf16LE,
            std::string_view("\xFF\xFE\xE9\0\xAC\x20\r\0\n\0\r\0\n\0", 14)},
        EncodeCase{"Utf16BE", TextEncoding::Utf16BE,
            std::string_view("\xFE\xFF\0\xE9\x20\xAC\0\r\0\n\0\r\0\n", 14)}),
    [](const testing::TestParamInfo<EncodeCase> &info) { return info.param.name; });

TEST(TextFileTest, ReplacesAFileAndReadsItBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("lines.txt");
    // The old content is longer than the new, so the later byte check also proves that no tail of
    // the previous file is left.
    replaceFile(path, "old content that is longer");
    writeTextFile(path, {"one", "two"}, TextEncoding::Ansi);
    EXPECT_EQ(readWholeFile(path), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(readTextFile(path).lines, QStringList({"one", "two"}));
}

TEST(TextFileTest, FileSystemErrorsNameTheFile)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("missing.txt");
    try {
        readWholeFile(missing);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains("missing.txt")) << error.what();
    }
    // A folder that does not exist cannot take the file, and nothing appears.
    const QString unwritable = folder.filePath("no/such/folder/out.txt");
    EXPECT_THROW(replaceFile(unwritable, "x"), Error);
    EXPECT_FALSE(QFile::exists(unwritable));
}

struct AppendCase
{
    const char *name;
    // file is the existing byte content, text the string appended, and after the whole expected
    // content.
    std::string_view file;
    const char16_t *text;
    std::string_view after;
};

class AppendTextTest : public testing::TestWithParam<AppendCase>
{
};

TEST_P(AppendTextTest, KeepsAnsiForAsciiOnlyAndOtherwiseTheMarkedEncoding)
{
    const AppendCase &c = GetParam();
    EXPECT_EQ(withAppendedText(bytesOf(c.file), QString::fromUtf16(c.text)), bytesOf(c.after));
}

// Pure-ASCII text is appended to an ANSI file as it is. Any other character turns the file into
// UTF-8 with a mark, re-encoding the existing bytes first: caf\xE9 becomes caf\xC3\xA9 before the
// new line is added. A file already marked UTF-8 or UTF-16 keeps its encoding.
INSTANTIATE_TEST_SUITE_P(Cases, AppendTextTest,
    testing::Values(AppendCase{"AsciiToAnsi", "caf\xE9\r\n", u"car\r\n", "caf\xE9\r\ncar\r\n"},
        AppendCase{"OtherTextConvertsAnsi", "caf\xE9\r\n", u"\u00E9\r\n", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n\xC3\xA9\r\n"},
        AppendCase{"OtherTextToEmpty", "", u"\u732B", "\xEF\xBB\xBF\xE7\x8C\xAB"},
        AppendCase{"Utf8StaysUtf8", "\xEF\xBB\xBF" "a", u"b", "\xEF\xBB\xBF" "ab"},
        AppendCase{"Utf16StaysUtf16", std::string_view("\xFF\xFE" "a\0", 4), u"\u00E9",
            std::string_view("\xFF\xFE" "a\0\xE9\0", 6)}),
    [](const testing::TestParamInfo<AppendCase> &info) { return info.param.name; });

TEST(TextAppenderTest, AppendsAndConvertsOnceWhenOtherTextArrives)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("list.txt");
    TextAppender appender(path);
    // The first append stays ANSI, the second forces the one-time conversion to UTF-8 with a mark,
    // and the third, though ASCII, is then written as UTF-8.
    appender.append("a\r\n");
    appender.append(QString::fromUtf8("\u00E9\r\n"));
    appender.append("b\r\n");
    EXPECT_EQ(readWholeFile(path), QByteArray("\xEF\xBB\xBF" "a\r\n\xC3\xA9\r\nb\r\n"));
}

TEST(TextFileTest, ReplacesFilesTogetherOrNotAtAll)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("first.txt");
    const QString second = folder.filePath("second.txt");
    // Both paths are written by one call; each is then read back as raw bytes.
    replaceFilesTogether({{first, "1"}, {second, "2"}});
    EXPECT_EQ(readWholeFile(first), "1");
    EXPECT_EQ(readWholeFile(second), "2");
    // The second file cannot be written: the first keeps its content.
    EXPECT_THROW(replaceFilesTogether({{first, "new"}, {folder.filePath("no/such/second.txt"), "x"}}), Error);
    EXPECT_EQ(readWholeFile(first), "1");
}

} // namespace
} // namespace rastrel
