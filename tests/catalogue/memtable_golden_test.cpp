/*
 * Checks MemTable against the files of a golden folder: each file must load into the rows recorded
 * for it and, written again in the same form, give back exactly its bytes. goldenTables pairs each
 * file name with its columns and expected rows. goldenFiles lists the folder when the suite is
 * instantiated, and the parameterised test runs once per file found. A second test makes sure
 * every expectation names a file that exists, so a missing file fails just as a file without an
 * expectation does.
 */
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"
#include "tests/catalogue/tablerows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rastrel {
namespace {

const std::filesystem::path goldenFolder = std::filesystem::path(RASTREL_TEST_DATA) / "memtable";

// One golden file: its name in the folder, the columns to build the table with, and the rows as
// rowsOf prints them, with cells joined by "|" and null shown as "<null>".
struct GoldenTable
{
    std::string file;
    std::vector<ColumnDef> columns;
    std::vector<std::string> rows;
};

// What each file of the golden folder holds. The text form cannot tell empty text from null, so
// the empty FieldValueDefault of property 1 comes back as null from properties.txt.
const std::vector<GoldenTable> &goldenTables()
{
    // A function-local static, so the vector is built on the first call and shared by both tests.
    static const std::vector<GoldenTable> tables{
        {"cascadelist.dat", cascadeListColumns(), {"Cars"}},
        {"properties.dat", propertyTableColumns(),
            {"1|Cascade Property|Name|Cars|The cascade's name||False",
                "2|Cascade Property|Total Negitives|<null>|<null>|<null>|True",
                "-1|Sampling Option|Max X Angle|1.1|Winkel in Grad: é €|<null>|<null>",
                "4294967296000|<null>|Café|<null>|<null>|x|False"}},
        {"properties.txt", propertyTableColumns(),
            {"1|Cascade Property|Name|Cars|The cascade's name|<null>|False",
                "2|Cascade Property|Total Negitives|<null>|<null>|<null>|True",
                "-1|Sampling Option|Max X Angle|1.1|Winkel in Grad: é €|<null>|<null>",
                "4294967296000|<null>|Café|<null>|<null>|x|False"}},
    };
    return tables;
}

std::vector<std::string> goldenFiles()
{
    std::vector<std::string> files;
    // Because the folder is read at instantiation, a file added to it becomes a test case with no
    // code change. Sorting fixes the case order, which directory_iterator leaves unspecified.
    for (const auto &entry : std::filesystem::directory_iterator(goldenFolder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string contentOf(const std::filesystem::path &path)
{
    // Binary mode reads the bytes unchanged, which the byte-for-byte comparison needs wherever
    // line ends would otherwise be translated.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

class GoldenTableFileTest : public testing::TestWithParam<std::string>
{
};

// Each file loads into the rows it holds, and writing those rows gives the file back byte for byte.
TEST_P(GoldenTableFileTest, LoadsAndWritesTheFileByteForByte)
{
    // The expectation is found by file name. Without one, the test stops rather than load the file
    // with unknown columns.
    const auto expected = std::find_if(goldenTables().begin(), goldenTables().end(),
        [](const GoldenTable &table) { return table.file == GetParam(); });
    ASSERT_NE(expected, goldenTables().end()) << "no expectation for " << GetParam();
    const std::string bytes = contentOf(goldenFolder / GetParam());
    // An empty file would load nothing and write nothing back, and so pass without proving
    // anything.
    ASSERT_FALSE(bytes.empty());

    MemTable table(expected->columns);
    // The extension picks the form used both to load the file and to write it back.
    const bool textForm = GetParam().ends_with(".txt");
    if (textForm)
        table.loadTextForm(bytes);
    else
        table.loadBinaryForm(bytes);
    EXPECT_EQ(rowsOf(table), expected->rows);
    // A load leaves the first row current.
    EXPECT_EQ(table.currentRow(), 0);
    EXPECT_EQ(textForm ? table.textForm() : table.binaryForm(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Folder, GoldenTableFileTest, testing::ValuesIn(goldenFiles()),
    [](const testing::TestParamInfo<std::string> &info) {
        std::string name = info.param;
        // Parameter names may hold only letters, digits and underscores, so "properties.txt"
        // becomes "properties_txt".
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(GoldenTableFileTest, EveryExpectationHasItsFile)
{
    const std::vector<std::string> files = goldenFiles();
    for (const GoldenTable &table : goldenTables())
        EXPECT_NE(std::find(files.begin(), files.end(), table.file), files.end()) << table.file;
}

} // namespace
} // namespace rastrel
