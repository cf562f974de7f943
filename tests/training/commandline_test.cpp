/*
 * Tests three command-line helpers: joinCommandLine turns words into one line, splitCommandLine
 * turns a line back into words, and quoteCommandWord wraps one word so it survives the trip. The
 * split cases set out the quote and backslash rules. The round-trip test checks that a quoted
 * word, alone or joined among other words, splits back to exactly the original text.
 */
#include "base/commandline.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, JoinQuotesOnlyItemsWithABlankAndNoQuote)
{
    EXPECT_EQ(joinCommandLine({"cmd", "/c", "m.cmd"}), "cmd /c m.cmd");
    // An item with a blank and no quote is wrapped in quotes; an item that already has quotes
    // passes through unchanged, so quoting twice is avoided.
    EXPECT_EQ(joinCommandLine({"-img", "/a b/c.jpg"}), "-img \"/a b/c.jpg\"");
    EXPECT_EQ(joinCommandLine({"-img", "\"/a b/c.jpg\""}), "-img \"/a b/c.jpg\"");
    // An empty item still adds its separator, giving two spaces in a row.
    EXPECT_EQ(joinCommandLine({"1.1", "", "-maxyangle"}), "1.1  -maxyangle");
    EXPECT_EQ(joinCommandLine({"a\"b c"}), "a\"b c");
}

TEST(CommandLine, SplitFollowsTheQuoteAndBackslashRules)
{
    const struct
    {
        const char *line;
        Words words;
    } cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},
        {R"(a\"b)", {"a\"b"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("C:\path\" x)", {"C:\\path\" x"}},
        {R"("C:\path\\" x)", {"C:\\path\\", "x"}},
        // Characters a shell would act on are plain text.
        {"a&b|c<d>e;f", {"a&b|c<d>e;f"}},
        {"$HOME `id` $(id)", {"$HOME", "`id`", "$(id)"}},
        {"\"; rm -rf /\"", {"; rm -rf /"}},
        {"caf\xc3\xa9 \xc3\xa9t\xc3\xa9", {"caf\xc3\xa9", "\xc3\xa9t\xc3\xa9"}},
        {"", {}},
    };
    // The line is streamed on failure so the failing case can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLine, AQuotedWordComesBackWhole)
{
    // These texts cover trailing backslashes, embedded quotes, a UNC-style path with a trailing
    // backslash, and shell metacharacters, all of which the backslash and quote rules must keep
    // intact.
    for (const char *text : {"plain", "", "a b", "a\"b", "\"", "a\\", "a\\\\", "a\\\"b", "end with space ",
             "\\\\server\\share\\x y\\", "$(touch pwned); `id` & | < > \"", "tab\there"}) {
        const std::string quoted = quoteCommandWord(text);
        // Because the quoted word holds quotes or has no blank, joinCommandLine leaves it as it
        // is.
        EXPECT_EQ(splitCommandLine(quoted), Words{text}) << quoted;
        // Joined with other words by the launcher, it still arrives as one word.
        EXPECT_EQ(splitCommandLine(joinCommandLine({"tool", "-img", quoted, "-num", "3"})),
            (Words{"tool", "-img", text, "-num", "3"}))
            << quoted;
    }
    EXPECT_EQ(quoteCommandWord("/a b/c.jpg"), "\"/a b/c.jpg\"");
}

} // namespace
} // namespace rastrel
