/*
 * Tests ColorList, a list of name=colour-text lines looked up without regard to case, and
 * cascadeColor, which turns a name into a colour by first reading its line and then reading the
 * name itself as a colour. The first three tests call setColorText and then check colorText
 * lookups and the order that lines() reports. The parameterised suite builds one fixed list for
 * every case and compares cascadeColor's result with the case's colour, where clYellow is the
 * fallback.
 */
#include "catalogue/colorlist.h"

#include "catalogue/colortext.h"

#include <gtest/gtest.h>

namespace rastrel {
namespace {

TEST(ColorListTest, LooksUpNamesWithoutRegardToCase)
{
    ColorList colors;
    colors.setColorText(QStringLiteral("Faces"), QStringLiteral("clRed"));
    EXPECT_EQ(colors.colorText(u"Faces"), QStringLiteral("clRed"));
    EXPECT_EQ(colors.colorText(u"fACES"), QStringLiteral("clRed"));
    // Only whole names match, so a prefix of a stored name gives the null QString, as the empty
    // name does.
    EXPECT_EQ(colors.colorText(u"Face"), QString());
    EXPECT_EQ(colors.colorText(u""), QString());
}

TEST(ColorListTest, SettingReplacesInPlaceAddsAtTheEndAndEmptyRemoves)
{
    ColorList colors;
    colors.setColorText(QStringLiteral("cars"), QStringLiteral("clGreen"));
    colors.setColorText(QStringLiteral("Faces"), QStringLiteral("clRed"));
    colors.setColorText(QStringLiteral("dogs"), QStringLiteral("$FF"));
    // A name that differs only in case replaces the value in place and keeps the first spelling,
    // so "cars" stays first and now holds clBlue.
    colors.setColorText(QStringLiteral("CARS"), QStringLiteral("clBlue"));
    EXPECT_EQ(colors.lines(), QStringList({"cars=clBlue", "Faces=clRed", "dogs=$FF"}));

    // Empty text removes the line whatever the case of the name, and removing a name that was
    // never set changes nothing.
    colors.setColorText(QStringLiteral("faces"), QString());
    colors.setColorText(QStringLiteral("unknown"), QString());
    EXPECT_EQ(colors.lines(), QStringList({"cars=clBlue", "dogs=$FF"}));
    EXPECT_EQ(colors.colorText(u"Faces"), QString());

    // A name set again after its removal goes to the end rather than back to its old position.
    colors.setColorText(QStringLiteral("Faces"), QStringLiteral("clLime"));
    EXPECT_EQ(colors.lines(), QStringList({"cars=clBlue", "dogs=$FF", "Faces=clLime"}));
}

TEST(ColorListTest, NamesMayHoldTheSeparator)
{
    ColorList colors;
    // "a=b" and "a" stay two separate entries, so a lookup of "a" does not stop at the "=" inside
    // the longer name.
    colors.setColorText(QStringLiteral("a=b"), QStringLiteral("clRed"));
    colors.setColorText(QStringLiteral("a"), QStringLiteral("clBlue"));
    EXPECT_EQ(colors.colorText(u"a=b"), QStringLiteral("clRed"));
    EXPECT_EQ(colors.colorText(u"a"), QStringLiteral("clBlue"));
}

// One name to look up and the colour, as 0x00BBGGRR, that cascadeColor must give for it from the
// list built in the test.
struct CascadeColorCase
{
    const char16_t *name;
    quint32 color;
};

class CascadeColorTest : public testing::TestWithParam<CascadeColorCase>
{
};

TEST_P(CascadeColorTest, FallsBackToYellow)
{
    ColorList colors;
    // The four lines cover a fixed colour name, a hex number, a colour text that does not convert,
    // and a name that would itself read as a colour.
    colors.setColorText(QStringLiteral("Faces"), QStringLiteral("clRed"));
    colors.setColorText(QStringLiteral("cars"), QStringLiteral("$00FF00"));
    colors.setColorText(QStringLiteral("broken"), QStringLiteral("clWebSnow"));
    colors.setColorText(QStringLiteral("Lime"), QStringLiteral("clNavy"));
    const CascadeColorCase &c = GetParam();
    const QString name = QString::fromUtf16(c.name);
    EXPECT_EQ(cascadeColor(colors, name), c.color) << name.toStdString();
}

// Red sits in the low byte, so clRed is 0x0000FF and "$00FF00" keeps its value. The name "255" is
// not read as a number, and the empty name also falls back to yellow.
INSTANTIATE_TEST_SUITE_P(Names, CascadeColorTest,
    testing::Values(CascadeColorCase{u"Faces", 0x0000FF}, CascadeColorCase{u"faces", 0x0000FF},
        CascadeColorCase{u"CARS", 0x00FF00},
        // A colour line that does not convert gives yellow, not the name's own colour.
        CascadeColorCase{u"broken", clYellow},
        // The line wins over the name read as a colour.
        CascadeColorCase{u"Lime", 0x800000},
        // No line: the name as a colour without its "cl", with "pink" (this spelling only) as fuchsia.
        CascadeColorCase{u"Red", 0x0000FF}, CascadeColorCase{u"skyblue", 0xF0CAA6},
        CascadeColorCase{u"BtnFace", 0xFF00000F}, CascadeColorCase{u"pink", 0xFF00FF},
        CascadeColorCase{u"Pink", clYellow}, CascadeColorCase{u"WebOrange", clYellow},
        CascadeColorCase{u"dogs", clYellow}, CascadeColorCase{u"255", clYellow}, CascadeColorCase{u"", clYellow}));

} // namespace
} // namespace rastrel
