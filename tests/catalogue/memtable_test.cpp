/*
 * Tests MemTable beyond its raw loaders: how assigned values are converted and fitted to their
 * column, row order and record numbers, the signals a view can follow, file saving and loading,
 * and the errors for bad values, missing files and impossible column lists. Tables are built from
 * propertyTableColumns or cascadeListColumns and compared through rowsOf. The file tests work
 * inside a QTemporaryDir, which removes its files when it goes out of scope.
 */
#include "base/error.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"
#include "tests/catalogue/tablerows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// Column indexes into a property table, in the order its rows print in the golden expectations.
enum Property { FieldIndex, FieldCategory, FieldName, FieldValue, FieldHint, FieldValueDefault, FieldDisabled };

// A property table with every kind of cell: values, nulls, empty text, long and non-ASCII text.
void fillProperties(MemTable &table, int count)
{
    // With index counting from 1, FieldValue is null every 4th row. FieldValueDefault is empty
    // text every 5th row and null otherwise. FieldDisabled is null every 7th row and otherwise
    // true on even rows. FieldHint is index % 50 characters long.
    for (int index = 1; index <= count; ++index) {
        table.appendRow({std::int64_t{index * 1000003LL - 7}, QStringLiteral("Category %1").arg(index % 3),
            QStringLiteral("Name \u00E9 %1").arg(index), index % 4 == 0 ? Cell{} : Cell{QString::number(index)},
            QString(index % 50, u'h'), index % 5 == 0 ? Cell{QString()} : Cell{},
            index % 7 == 0 ? Cell{} : Cell{index % 2 == 0}});
    }
}

TEST(MemTableTest, AssignedValuesFitTheirColumn)
{
    MemTable table(propertyTableColumns());
    table.appendRow();
    table.setCell(0, FieldValue, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(table.text(0, FieldValue), "abcdefghijklmnopqrst");
    // Characters the code page lacks cannot be stored.
    table.setCell(0, FieldName, QStringLiteral("a\u2192b\u20AC"));
    EXPECT_EQ(table.text(0, FieldName), QStringLiteral("a?b\u20AC"));
    // Other kinds go through their text; empty text is null.
    table.setCell(0, FieldIndex, QStringLiteral("-12"));
    EXPECT_EQ(table.cell(0, FieldIndex), Cell{std::int64_t{-12}});
    table.setCell(0, FieldDisabled, QStringLiteral("tRUE"));
    EXPECT_EQ(table.cell(0, FieldDisabled), Cell{true});
    table.setCell(0, FieldCategory, std::int64_t{42});
    // A text column stores an integer as its decimal text.
    EXPECT_EQ(table.cell(0, FieldCategory), Cell{QStringLiteral("42")});
    table.setCell(0, FieldIndex, QString());
    EXPECT_TRUE(table.isNull(0, FieldIndex));
}

TEST(MemTableTest, AFailedConversionLeavesTheCell)
{
    MemTable table(propertyTableColumns());
    // Cells given as {} are null.
    table.appendRow({std::int64_t{5}, {}, {}, {}, {}, {}, false});
    EXPECT_THROW(table.setCell(0, FieldIndex, QStringLiteral("five")), Error);
    EXPECT_THROW(table.setCell(0, FieldDisabled, QStringLiteral("maybe")), Error);
    // A row whose first cell fails to convert is not appended at all, so the table keeps its one
    // row.
    EXPECT_THROW(table.appendRow({QStringLiteral("x")}), Error);
    EXPECT_EQ(rowsOf(table), std::vector<std::string>{"5|<null>|<null>|<null>|<null>|<null>|False"});
}

TEST(MemTableTest, RowsKeepTheirOrderAndRecordNumbers)
{
    MemTable table(cascadeListColumns());
    table.appendRow({QStringLiteral("b")});
    // insertRow adds an empty row at the index. Record numbers follow the order rows were created,
    // not their position, so the inserted row gets 2.
    table.insertRow(0);
    table.setCell(0, 0, QStringLiteral("a"));
    table.appendRow({QStringLiteral("c")});
    EXPECT_EQ(rowsOf(table), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.recId(0), 2);
    EXPECT_EQ(table.recId(1), 1);
    EXPECT_EQ(table.recId(2), 3);
    // The most recently added row becomes current, here the one appended at index 2.
    EXPECT_EQ(table.currentRow(), 2);
    // columnIndex ignores case and gives -1 for a name that is not a column; RecId is not one of
    // them.
    EXPECT_EQ(table.columnIndex(u"cascadename"), 0);
    EXPECT_EQ(table.columnIndex(u"RecId"), -1);
}

TEST(MemTableTest, SignalsLetAViewFollow)
{
    MemTable table(cascadeListColumns());
    std::vector<std::string> events;
    QObject::connect(&table, &MemTable::tableReset, [&] { events.push_back("reset"); });
    QObject::connect(&table, &MemTable::rowInserted, [&](int row) { events.push_back("inserted " + std::to_string(row)); });
    QObject::connect(&table, &MemTable::cellChanged,
        [&](int row, int column) { events.push_back("changed " + std::to_string(row) + "," + std::to_string(column)); });
    QObject::connect(&table, &MemTable::currentRowChanged,
        [&](int row) { events.push_back("current " + std::to_string(row)); });

    table.appendRow({QStringLiteral("a")});
    table.insertRow(0);
    table.setCell(0, 0, QStringLiteral("b"));
    table.setCell(0, 0, QStringLiteral("b")); // no change, no signal
    table.setCurrentRow(1);
    table.loadTextForm(""); // no line: the table stays, nothing is announced
    table.loadTextForm("CascadeName\r\nc\r\n");
    table.clear();
    // Adding a row announces it and then makes it current, even when it is inserted at 0. A load
    // that finds a header resets and makes row 0 current, and clear resets and leaves no current
    // row.
    EXPECT_EQ(events,
        (std::vector<std::string>{"inserted 0", "current 0", "inserted 0", "current 0", "changed 0,0", "current 1",
            "reset", "current 0", "reset", "current -1"}));
}

TEST(MemTableTest, PropertyTableRoundTripsThroughBothFileForms)
{
    QTemporaryDir folder;
    MemTable table(propertyTableColumns());
    fillProperties(table, 45);
    // The current row is not part of the file: saving leaves it at 7, and a loaded table starts at
    // row 0.
    table.setCurrentRow(7);

    table.saveToBinaryFile(folder.filePath("defaultcascade.dat"));
    table.saveToTextFile(folder.filePath("cascade.txt"));
    EXPECT_EQ(table.currentRow(), 7);

    MemTable fromBinary(propertyTableColumns());
    fromBinary.loadFromBinaryFile(folder.filePath("defaultcascade.dat"));
    EXPECT_EQ(rowsOf(fromBinary), rowsOf(table));
    EXPECT_EQ(fromBinary.currentRow(), 0);

    // The text form writes empty text and null alike; both come back as null.
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!table.isNull(row, FieldValueDefault) && table.text(row, FieldValueDefault).isEmpty())
            table.setCell(row, FieldValueDefault, Cell{});
    }
    MemTable fromText(propertyTableColumns());
    fromText.loadFromTextFile(folder.filePath("cascade.txt"));
    EXPECT_EQ(rowsOf(fromText), rowsOf(table));
}

TEST(MemTableTest, TextFormRefusesValuesItCannotCarry)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("cascade.txt");
    MemTable table(propertyTableColumns());
    fillProperties(table, 2);
    table.saveToTextFile(path);
    // The bytes are read before the failing saves so the test can show that those saves left the
    // file untouched.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Each of these characters makes the save throw before the file changes. The message counts
    // rows from 1, so index 1 is row 2.
    for (const QString &value : {QStringLiteral("a\tb"), QStringLiteral("a\rb"), QStringLiteral("a\nb")}) {
        table.setCell(1, FieldHint, value);
        try {
            table.saveToTextFile(path);
            FAIL() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.message(),
                "The value of FieldHint in row 2 holds a tab or line break, which a text table file cannot store");
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(MemTableTest, FileSystemErrorsLeaveTheTable)
{
    QTemporaryDir folder;
    MemTable table(cascadeListColumns());
    table.appendRow({QStringLiteral("Cars")});
    // The fresh folder holds neither file and has no "missing" subfolder, so all three calls throw
    // and the row stays.
    EXPECT_THROW(table.loadFromBinaryFile(folder.filePath("cascadelist.dat")), Error);
    EXPECT_THROW(table.loadFromTextFile(folder.filePath("cascade.txt")), Error);
    EXPECT_THROW(table.saveToBinaryFile(folder.filePath("missing/cascadelist.dat")), Error);
    EXPECT_EQ(rowsOf(table), std::vector<std::string>{"Cars"});
}

TEST(MemTableTest, FormatErrorsNameTheFileOnASecondLine)
{
    QTemporaryDir folder;
    const QString listFile = folder.filePath("cascadelist.dat");
    const QString propertyFile = folder.filePath("cascade.txt");
    // One file that starts with the binary mark but has no valid header, and one text file whose
    // integer does not convert.
    for (const auto &[path, bytes] : {std::pair{listFile, QByteArray("Ver but no table")},
             std::pair{propertyFile, QByteArray("FieldIndex\tFieldValue\r\nx\t1\r\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    MemTable list(cascadeListColumns());
    MemTable properties(propertyTableColumns());
    try {
        list.loadFromBinaryFile(listFile);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        // The loader's message is followed by a newline and the full path of the file.
        EXPECT_EQ(error.message(), QStringLiteral("Invalid stream format\n") + listFile);
    }
    try {
        properties.loadFromTextFile(propertyFile);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'x' is not a valid integer value\n") + propertyFile);
    }
}

TEST(MemTableTest, RefusesColumnsNoFileCouldHold)
{
    // A table cannot be built with a column named RecId, two names equal but for case, a tab in a
    // name, or a 255-character name. That is one character more than the 254 a binary descriptor
    // holds alongside its terminator.
    EXPECT_THROW(MemTable({{"RecId", ColumnKind::Int64, 0}}), std::invalid_argument);
    EXPECT_THROW(MemTable({{"Name", ColumnKind::Text, 10}, {"NAME", ColumnKind::Text, 10}}), std::invalid_argument);
    EXPECT_THROW(MemTable({{"A\tB", ColumnKind::Text, 10}}), std::invalid_argument);
    EXPECT_THROW(MemTable({{QString(255, u'n'), ColumnKind::Text, 10}}), std::invalid_argument);
}

} // namespace
} // namespace rastrel
