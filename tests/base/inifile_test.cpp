/*
 * GoogleTest checks of IniFile: parsing against golden files, rewriting in the file's own form,
 * list sections, booleans, detection of UTF-8, byte-order-mark, UTF-16 and ANSI text, refusal of
 * line breaks in values, reloading by timestamp, and save errors. An IniFile built with an empty
 * path is filled only through parse() or the setters.
 */
#include "base/error.h"
#include "base/inifile.h"
#include "base/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// RASTREL_TEST_DATA must expand to a string literal, since it is joined with "/settings/" at
// compile time.
const QString goldenFolder = QStringLiteral(RASTREL_TEST_DATA "/settings/");

QByteArray bytesOf(std::string_view text)
{
    // Passing the size explicitly copies every byte, including any NUL.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

IniFile parsed(std::string_view text)
{
    IniFile file(QString{});
    file.parse(bytesOf(text));
    return file;
}

TEST(IniFileTest, RewritesAHandEditedFileInItsOwnForm)
{
    IniFile file(QString{});
    file.parse(readWholeFile(goldenFolder + QStringLiteral("messy.ini")));
    EXPECT_EQ(file.text(), readWholeFile(goldenFolder + QStringLiteral("messy.rewritten.ini")));
    // The key outside a section, the line without "=", the repeated key, the empty key and the
    // unclosed section name.
    EXPECT_EQ(file.skippedLineCount(), 5);
    EXPECT_EQ(file.firstSkippedLine(), 1);
    // Names without regard to case; the first of a repeated key wins.
    EXPECT_EQ(file.value(u"FORM2", u"showcmd"), QStringLiteral("1"));
    // The value keeps everything after the first "=", including the second "=" and the trailing
    // blank.
    EXPECT_EQ(file.value(u"Form2", u"Edit1_Text"), QStringLiteral("/photos/a=b "));
    EXPECT_EQ(file.value(u"Form2", u"Missing"), std::nullopt);
    EXPECT_EQ(file.value(u"Missing", u"ShowCmd"), std::nullopt);
}

TEST(IniFileTest, WritesNewKeysInOrderAndDropsTheSurplusItemsOfAShrunkList)
{
    IniFile file(QString{});
    file.setValue(QStringLiteral("Form2"), QStringLiteral("FormVersion"), QStringLiteral("0"));
    file.setList(QStringLiteral("Form2\\ListBox1_Items"), {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    file.setValue(QStringLiteral("Form2\\ListBox1_Items"), QStringLiteral("Later"), QStringLiteral("kept"));
    file.setValue(QStringLiteral("Form2"), QStringLiteral("Edit1_Text"), QStringLiteral("/photos/j\u00F6rg \u20AC/"));
    // The lower-case section name reaches the same section, because names match without regard to
    // case. The golden file then shows the list shrunk from five items to three.
    file.setList(QStringLiteral("form2\\listbox1_items"), {"c.jpg", "b.jpg", "a.jpg"});
    EXPECT_EQ(file.text(), readWholeFile(goldenFolder + QStringLiteral("list-shrunk.ini")));
}

TEST(IniFileTest, ReadsUtf8AndFallsBackToTheByteOrderMarkOrAnsi)
{
    const QString expected = QStringLiteral("/home/j\u00F6rg/\u20AC");
    // The same text in four encodings. The third holds bytes that are not valid UTF-8, so it takes
    // the ANSI fallback; the fourth is UTF-16LE as encodeText writes it.
    const QByteArray forms[] = {
        "[S]\nK=/home/j\xC3\xB6rg/\xE2\x82\xAC",
        "\xEF\xBB\xBF[S]\nK=/home/j\xC3\xB6rg/\xE2\x82\xAC",
        "[S]\nK=/home/j\xF6rg/\x80",
        encodeText({QStringLiteral("[S]"), QStringLiteral("K=") + expected}, TextEncoding::Utf16LE),
    };
    for (const QByteArray &form : forms) {
        IniFile file(QString{});
        file.parse(form);
        EXPECT_EQ(file.value(u"S", u"K"), expected);
    }
}

TEST(IniFileTest, AValueCannotHoldALineBreak)
{
    IniFile file(QString{});
    // Both setters throw when a value would be split across lines; "a\n[T]" would otherwise read
    // back as a new section named T.
    EXPECT_THROW(file.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\n[T]")), Error);
    EXPECT_THROW(file.setList(QStringLiteral("S"), {QStringLiteral("a\rb")}), Error);
}

struct ListCase
{
    const char *name;
    std::string_view text;
    QStringList entries;
    // The number of indexes below Count that have no Item key.
    qint64 missing;
};

class IniListTest : public testing::TestWithParam<ListCase>
{
};

TEST_P(IniListTest, ReadsTheItemsTheSectionHolds)
{
    const std::optional<IniList> list = parsed(GetParam().text).list(u"L");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries, GetParam().entries);
    EXPECT_EQ(list->missing, GetParam().missing);
}

// Items come back in index order, not file order. Count 4 with only items 0 and 3 gives 2 missing,
// and a Count of 2000000000 with one item gives 1999999999 missing. Keys above Count, "Item00" and
// "ItemX" add nothing, while "item0" still counts because keys match without regard to case.
INSTANTIATE_TEST_SUITE_P(Cases, IniListTest,
    testing::Values(ListCase{"Complete", "[L]\nCount=2\nItem1=b\nItem0=a", {"a", "b"}, 0},
        ListCase{"Empty", "[L]\nCount=0\nItem0=beyond", {}, 0},
        ListCase{"ItemsMissing", "[L]\nCount=4\nItem0=a\nItem3=d", {"a", "d"}, 2},
        ListCase{"HugeCount", "[L]\nCount=2000000000\nItem0=a", {"a"}, 1999999999},
        ListCase{"ItemsBeyondCountAndOddNames", "[L]\nCount=1\nitem0=a\nItem1=b\nItem00=c\nItemX=d", {"a"}, 0}),
    [](const testing::TestParamInfo<ListCase> &info) { return info.param.name; });

TEST(IniFileTest, AListNeedsAWholeNonNegativeCount)
{
    // Without a Count, or without the section at all, there is no list; a Count that is not a
    // whole number, or is negative, throws.
    EXPECT_EQ(parsed("[L]\nItem0=a").list(u"L"), std::nullopt);
    EXPECT_EQ(parsed("").list(u"L"), std::nullopt);
    EXPECT_THROW(parsed("[L]\nCount=many\nItem0=a").list(u"L"), Error);
    EXPECT_THROW(parsed("[L]\nCount=-1").list(u"L"), Error);
}

TEST(IniFileTest, BooleansInEveryAcceptedForm)
{
    // Words match without regard to case. A leading blank (" 2") is accepted, but a trailing one
    // ("TRUE ") is rejected.
    for (QStringView yes : {u"TRUE", u"true", u"Yes", u"y", u"1", u"-7", u"$10", u" 2"})
        EXPECT_TRUE(iniBoolean(yes)) << yes.toString().toStdString();
    for (QStringView no : {u"FALSE", u"False", u"NO", u"n", u"0", u"x0"})
        EXPECT_FALSE(iniBoolean(no)) << no.toString().toStdString();
    for (QStringView bad : {u"", u"T", u"ja", u"TRUE "})
        EXPECT_THROW(iniBoolean(bad), Error) << bad.toString().toStdString();
    EXPECT_EQ(iniBooleanText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(iniBooleanText(false), QStringLiteral("FALSE"));
}

TEST(IniFileTest, ReloadsOnlyWhenTheTimeStampChanged)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rastrel.ini"));
    IniFile file(path);
    // A missing file reads as empty and counts as a change the first time; the second call finds
    // nothing new.
    EXPECT_TRUE(file.reloadIfChanged()); // a missing file reads as empty
    EXPECT_FALSE(file.reloadIfChanged());

    file.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("ours"));
    file.save();
    EXPECT_FALSE(file.reloadIfChanged()); // our own write is what we hold

    replaceFile(path, "[S]\r\nK=theirs\r\n");
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The modification time is pushed 5 seconds ahead so the timestamp differs from the one
    // recorded at save, even if both writes land within the file system's timestamp resolution.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_TRUE(file.reloadIfChanged());
    EXPECT_EQ(file.value(u"S", u"K"), QStringLiteral("theirs"));

    ASSERT_TRUE(QFile::remove(path));
    // Deleting the file also counts as a change, and the reload drops the values it held.
    EXPECT_TRUE(file.reloadIfChanged());
    EXPECT_EQ(file.value(u"S", u"K"), std::nullopt);
}

TEST(IniFileTest, ASaveThatCannotWriteRaisesTheError)
{
    QTemporaryDir folder;
    // The "missing" folder does not exist, so save() cannot create the file and throws.
    IniFile file(folder.filePath(QStringLiteral("missing/rastrel.ini")));
    file.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_THROW(file.save(), Error);
}

} // namespace
} // namespace rastrel
