/*
 * Tests colorFromText, which converts a colour text into an optional 32-bit colour, and
 * resolveColor and toQColor, which turn such a colour into the one actually drawn by reading a
 * QPalette. Three colorFromText suites cover fixed "cl" names in any case, integer spellings, and
 * texts that must give std::nullopt. The resolve suite checks plain colours, system colours taken
 * from palette roles, clDefault and clNone against distinctPalette. Every role in that palette
 * differs, so picking the wrong role changes the result.
 */
#include "catalogue/colortext.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// A text and the colour it must convert to, or std::nullopt when the conversion must fail.
struct ColorTextCase
{
    const char16_t *text;
    std::optional<quint32> color;
};

class ColorTextTest : public testing::TestWithParam<ColorTextCase>
{
};

TEST_P(ColorTextTest, ConvertsFixedNamesAndIntegers)
{
    const ColorTextCase &c = GetParam();
    EXPECT_EQ(colorFromText(QStringView(c.text)), c.color) << QString::fromUtf16(c.text).toStdString();
}

// Names must match exactly apart from case. Values are 0x00BBGGRR, so clRed is 0x0000FF and clBlue
// is 0xFF0000, while system names give values with 0xFF in the top byte.
INSTANTIATE_TEST_SUITE_P(Names, ColorTextTest,
    testing::Values(ColorTextCase{u"clBlack", 0x000000}, ColorTextCase{u"clRed", 0x0000FF},
        ColorTextCase{u"CLRED", 0x0000FF}, ColorTextCase{u"clblue", 0xFF0000},
        ColorTextCase{u"clSkyBlue", 0xF0CAA6}, ColorTextCase{u"clMedGray", 0xA4A0A0},
        ColorTextCase{u"clScrollBar", 0xFF000000}, ColorTextCase{u"clBtnFace", 0xFF00000F},
        ColorTextCase{u"CL3DDKSHADOW", 0xFF000015}, ColorTextCase{u"clInfoBk", 0xFF000018},
        ColorTextCase{u"clHotLight", 0xFF00001A}, ColorTextCase{u"clMenuBar", 0xFF00001E},
        ColorTextCase{u"clNone", 0x1FFFFFFF}, ColorTextCase{u"cldefault", 0x20000000}));

// Leading spaces, a plus sign and the prefixes "$", "x", "X", "0x" and "0X" are accepted.
// Negatives wrap to 32 bits: -1 gives 0xFFFFFFFF, and -16777201 gives 0xFF00000F, the same as
// clBtnFace. "$FFFFFFFF" in the failure suite is still refused as out of range.
INSTANTIATE_TEST_SUITE_P(Integers, ColorTextTest,
    testing::Values(ColorTextCase{u"255", 0x0000FF}, ColorTextCase{u"  65280", 0x00FF00},
        ColorTextCase{u"+16711680", 0xFF0000}, ColorTextCase{u"$FF00FF", 0xFF00FF},
        ColorTextCase{u"x80", 0x80}, ColorTextCase{u"X80", 0x80}, ColorTextCase{u"0x00ffff", 0x00FFFF},
        ColorTextCase{u"0X10", 0x10}, ColorTextCase{u"-1", 0xFFFFFFFF},
        ColorTextCase{u"-16777201", 0xFF00000F}));

// Web colour names, names without "cl", padding around names and numbers out of range.
INSTANTIATE_TEST_SUITE_P(Failures, ColorTextTest,
    testing::Values(ColorTextCase{u"clWebSnow", std::nullopt}, ColorTextCase{u"clWebOrange", std::nullopt},
        ColorTextCase{u"Red", std::nullopt}, ColorTextCase{u"clPink", std::nullopt},
        ColorTextCase{u" clRed", std::nullopt}, ColorTextCase{u"clRed ", std::nullopt},
        ColorTextCase{u"", std::nullopt}, ColorTextCase{u"cl", std::nullopt},
        ColorTextCase{u"$FFFFFFFF", std::nullopt}, ColorTextCase{u"12px", std::nullopt}));

// A colour and the 0x00BBGGRR value that resolveColor must give for it against distinctPalette.
struct ResolveCase
{
    quint32 color;
    quint32 resolved;
};

class ResolveColorTest : public testing::TestWithParam<ResolveCase>
{
};

// Every role gets a colour of its own, so that a wrong role shows.
QPalette distinctPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(0x01, 0x02, 0x03));
    palette.setColor(QPalette::Base, QColor(0x11, 0x12, 0x13));
    palette.setColor(QPalette::Text, QColor(0x21, 0x22, 0x23));
    palette.setColor(QPalette::WindowText, QColor(0x31, 0x32, 0x33));
    // Highlight differs between the Active and Inactive groups, and Text has its own Disabled
    // colour, so the expectations also show which colour group a system colour reads.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x41, 0x42, 0x43));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x51, 0x52, 0x53));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x61, 0x62, 0x63));
    palette.setColor(QPalette::Link, QColor(0x71, 0x72, 0x73));
    palette.setColor(QPalette::ToolTipBase, QColor(0x81, 0x82, 0x83));
    return palette;
}

TEST_P(ResolveColorTest, GivesTheColourToDrawWith)
{
    EXPECT_EQ(resolveColor(GetParam().color, distinctPalette()), GetParam().resolved) << std::hex << GetParam().color;
}

// A plain colour loses its top byte, so 0x12345678 resolves to 0x345678. Role colours come back
// with red low, so Button's 01,02,03 becomes 0x030201. 0xFF00000D expects the Active Highlight and
// 0xFF000003 the Inactive one, and clDefault gives WindowText.
INSTANTIATE_TEST_SUITE_P(Colors, ResolveColorTest,
    testing::Values(ResolveCase{0x0000FF, 0x0000FF}, ResolveCase{0xF0CAA6, 0xF0CAA6},
        ResolveCase{0x12345678, 0x345678},
        // System colours from their palette roles, as 0x00BBGGRR.
        ResolveCase{0xFF00000F, 0x030201}, ResolveCase{0xFF000005, 0x131211}, ResolveCase{0xFF000008, 0x232221},
        ResolveCase{0xFF00000D, 0x434241}, ResolveCase{0xFF000003, 0x535251}, ResolveCase{0xFF000011, 0x636261},
        ResolveCase{0xFF00001A, 0x737271}, ResolveCase{0xFF000018, 0x838281},
        // Unused and unknown system indexes draw black.
        ResolveCase{0xFF000019, 0x000000}, ResolveCase{0xFFFFFFFF, 0x000000},
        ResolveCase{clDefault, 0x333231}, ResolveCase{clNone, 0x000000}));

TEST(ResolveColorTest, QColorHasRedInTheLowByte)
{
    // toQColor reverses the byte order, so 0x0080FF becomes red 255, green 128, blue 0. A system
    // colour comes straight from its palette role.
    EXPECT_EQ(toQColor(0x0080FF, QPalette()), QColor(255, 128, 0));
    EXPECT_EQ(toQColor(0xFF00000F, distinctPalette()), QColor(0x01, 0x02, 0x03));
}

} // namespace
} // namespace rastrel
