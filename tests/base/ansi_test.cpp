#include "base/ansi.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

struct AnsiCase
{
    unsigned char byte;
    char16_t character;
};

class AnsiTest : public testing::TestWithParam<AnsiCase>
{
};

TEST_P(AnsiTest, MapsByteAndCharacterBothWays)
{
    const AnsiCase &c = GetParam();
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(fromAnsi(byte), QString(QChar(c.character)));
    EXPECT_EQ(toAnsi(QString(QChar(c.character))), byte);
}

INSTANTIATE_TEST_SUITE_P(Windows1252, AnsiTest,
    testing::Values(AnsiCase{0x00, 0x0000}, AnsiCase{'A', u'A'}, AnsiCase{0x7F, 0x007F}, AnsiCase{0x80, 0x20AC},
        AnsiCase{0x82, 0x201A}, AnsiCase{0x8A, 0x0160}, AnsiCase{0x8C, 0x0152}, AnsiCase{0x8E, 0x017D},
        AnsiCase{0x91, 0x2018}, AnsiCase{0x96, 0x2013}, AnsiCase{0x99, 0x2122}, AnsiCase{0x9F, 0x0178},
        // The five bytes the code page leaves undefined stand for the control characters.
        AnsiCase{0x81, 0x0081}, AnsiCase{0x8D, 0x008D}, AnsiCase{0x8F, 0x008F}, AnsiCase{0x90, 0x0090},
        AnsiCase{0x9D, 0x009D}, AnsiCase{0xA0, 0x00A0}, AnsiCase{0xE9, 0x00E9}, AnsiCase{0xFF, 0x00FF}));

TEST(AnsiTest, EveryByteRoundTrips)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_TRUE(isAnsiRepresentable(text));
    EXPECT_EQ(toAnsi(text), all);
}

TEST(AnsiTest, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // U+0080 is a control character Windows-1252 replaces by the euro sign; U+1F600 takes a pair.
    const QString text = QStringLiteral("a\u0080b\u2192c") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("d");
    EXPECT_FALSE(isAnsiRepresentable(text));
    EXPECT_EQ(toAnsi(text), "a?b?c?d");
    // A lone surrogate is one character too.
    EXPECT_EQ(toAnsi(QString(QChar(0xD800)) + QStringLiteral("x")), "?x");
}

} // namespace
} // namespace rastrel
