#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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
// assigned to a text column is cut to the column's declared width, characters the code page
// lacks become '?'. A value of another kind is converted through its text ("12" into an integer
// column, empty text into null) and a text that does not convert raises the conversion error.
class MemTable : public QObject
{
    Q_OBJECT

public:
    // Column names must be unique without regard to case, not "RecId", and free of TAB, CR and LF;
    // std::invalid_argument otherwise.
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

    // File forms. Errors are thrown as rastrel::Error with the user's message; a load's format
    // errors name the file on a second line. A load that fails part way keeps the rows read before
    // the failure. Saving the text form refuses (and leaves the file alone) when a value holds a
    // TAB, CR or LF, which that form cannot carry.
    void saveToBinaryFile(const QString &path) const;
    // Returns false when the file ends inside its header, a descriptor or a row: what came before
    // is loaded without an error, the rest of the file is not. An empty file is complete.
    bool loadFromBinaryFile(const QString &path);
    void saveToTextFile(const QString &path) const;
    void loadFromTextFile(const QString &path);

    // The same forms in memory; the file operations are built on them.
    std::string binaryForm() const;
    bool loadBinaryForm(std::string_view bytes);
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
    using RowCells = std::vector<std::vector<Cell>>;

    Cell fitted(int column, Cell value) const;
    std::vector<Cell> fittedRow(std::vector<Cell> cells) const;
    // Returns whether the data ended where a row could end.
    bool readBinaryRows(std::string_view bytes, RowCells &rows) const;
    // Returns whether a line was skipped for a wrong number of pieces.
    bool readTextRows(const QStringList &lines, RowCells &rows) const;
    // Puts the rows `read` collected in place of the table's, also when it fails part way.
    void loadRows(const std::function<void(RowCells &)> &read);
    void replaceRows(RowCells rows);

    std::vector<ColumnDef> m_columns;
    std::vector<Row> m_rows;
    int m_current = -1;
    int m_nextRecId = 1;
};

} // namespace rastrel
