#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rastrel {

enum class ColumnKind { Text, Boolean, Int64 };

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int width = 0; // declared width in characters; text columns only
};

// A cell is null (monostate) or a value of its column's kind.
using Cell = std::variant<std::monostate, QString, bool, std::int64_t>;

// A small in-memory table: named, typed columns, ordered rows, a hidden record number and a
// current row. Text is held as characters of the 8-bit ANSI code page (Windows-1252); text
// assigned to a text column is cut to the column's declared width.
class MemTable : public QObject
{
    Q_OBJECT

public:
    explicit MemTable(std::vector<ColumnDef> columns, QObject *parent = nullptr);

    const std::vector<ColumnDef> &columns() const { return m_columns; }
    // Column with that name, without regard to letter case; -1 when none.
    int columnIndex(QStringView name) const;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const Cell &cell(int row, int column) const;
    // Null, or the cell's value as text (integers in decimal, booleans as "True"/"False").
    QString text(int row, int column) const;
    bool isNull(int row, int column) const;
    void setCell(int row, int column, Cell value);
    // The record number the table gave the row; never written to a file.
    int recId(int row) const;

    // Appends a row of nulls (or the given cells) and makes it current; returns its index.
    int appendRow(std::vector<Cell> cells = {});
    // Inserts a row of nulls before `row` (rowCount() appends) and makes it current.
    int insertRow(int row);
    void clear();

    // -1 when the table is empty.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // File forms. Errors are thrown as rastrel::Error with the user's message.
    void saveToBinaryFile(const QString &path) const;
    void loadFromBinaryFile(const QString &path);
    void saveToTextFile(const QString &path) const;
    void loadFromTextFile(const QString &path);

    // The same forms in memory; the file operations are built on them.
    std::string binaryForm() const;
    void loadBinaryForm(std::string_view bytes);
    std::string textForm() const;
    void loadTextForm(std::string_view bytes);

signals:
    // All rows were replaced (load, clear).
    void tableReset();
    void rowInserted(int row);
    void cellChanged(int row, int column);
    void currentRowChanged(int row);

private:
    struct Row
    {
        int recId = 0;
        std::vector<Cell> cells;
    };

    Cell fitted(int column, Cell value) const;
    void replaceRows(std::vector<Row> rows);

    std::vector<ColumnDef> m_columns;
    std::vector<Row> m_rows;
    int m_current = -1;
    int m_nextRecId = 1;
};

} // namespace rastrel
