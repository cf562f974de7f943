#include "catalogue/memtable.h"

#include "base/ansi.h"
#include "base/error.h"
#include "base/integertext.h"
#include "base/textfile.h"

#include <QtEndian>

#include <stdexcept>

namespace rastrel {
namespace {

// Binary header: mark, version 1.91 as a little-endian double, column count.
constexpr std::string_view binaryMark = "Ver";
constexpr quint64 binaryVersionBits = 0x3FFE8F5C28F5C28FULL;
// A column name takes at most this many bytes, its terminating zero included.
constexpr quint16 maximumNameLength = 255;

enum TypeCode : quint16 { textCode = 1, booleanCode = 5, int64Code = 21 };

[[noreturn]] void throwInvalidStreamFormat()
{
    throw Error(QStringLiteral("Invalid stream format"));
}

QString textOf(const Cell &cell)
{
    if (const auto *text = std::get_if<QString>(&cell))
        return *text;
    if (const auto *flag = std::get_if<bool>(&cell))
        return *flag ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto *number = std::get_if<std::int64_t>(&cell))
        return QString::number(*number);
    return {};
}

bool toBoolean(const QString &text)
{
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QString cutToWidth(const QString &text, int width)
{
    std::string bytes = toAnsi(text);
    if (bytes.size() > static_cast<std::size_t>(width))
        bytes.resize(static_cast<std::size_t>(width));
    return fromAnsi(bytes);
}

// Reads little-endian values; every read reports the end of the data instead of passing it.
class ByteReader
{
public:
    explicit ByteReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    bool atEnd() const { return m_bytes.empty(); }

    std::optional<std::string_view> take(std::size_t count)
    {
        if (count > m_bytes.size())
            return std::nullopt;
        const std::string_view piece = m_bytes.substr(0, count);
        m_bytes.remove_prefix(count);
        return piece;
    }

    template<typename T>
    std::optional<T> read()
    {
        const auto piece = take(sizeof(T));
        if (!piece)
            return std::nullopt;
        return qFromLittleEndian<T>(piece->data());
    }

private:
    std::string_view m_bytes;
};

template<typename T>
void appendLittleEndian(std::string &bytes, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian<T>(value, buffer);
    bytes.append(buffer, sizeof(T));
}

// A column as a binary file describes it, and the table column its values go to (-1: dropped).
struct FileColumn
{
    ColumnKind kind = ColumnKind::Text;
    qint32 width = 0;
    int tableColumn = -1;
};

std::optional<ColumnKind> kindOfCode(quint16 code)
{
    switch (code) {
    case textCode:
        return ColumnKind::Text;
    case booleanCode:
        return ColumnKind::Boolean;
    case int64Code:
        return ColumnKind::Int64;
    }
    return std::nullopt;
}

quint16 codeOfKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return textCode;
    case ColumnKind::Boolean:
        return booleanCode;
    case ColumnKind::Int64:
        return int64Code;
    }
    Q_UNREACHABLE();
}

// The descriptor's size field: the declared width of a text column, else the value's byte size.
qint32 descriptorSize(const ColumnDef &column)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return column.width;
    case ColumnKind::Boolean:
        return 2;
    case ColumnKind::Int64:
        return 8;
    }
    Q_UNREACHABLE();
}

// One value of a row: a presence byte; a text then has (only when present) a 32-bit count and
// the characters, a boolean always 2 bytes, an integer always 8. Nothing when the data ends first.
std::optional<Cell> readValue(ByteReader &reader, const FileColumn &column)
{
    const auto presence = reader.read<quint8>();
    if (!presence)
        return std::nullopt;
    const bool present = *presence == 1;
    switch (column.kind) {
    case ColumnKind::Text: {
        if (!present)
            return Cell{};
        const auto count = reader.read<qint32>();
        if (!count)
            return std::nullopt;
        if (*count < 0)
            throwInvalidStreamFormat();
        const auto characters = reader.take(static_cast<std::size_t>(*count));
        if (!characters)
            return std::nullopt;
        // Characters beyond the declared width are skipped.
        return Cell{fromAnsi(characters->substr(0, static_cast<std::size_t>(std::max(column.width, 0))))};
    }
    case ColumnKind::Boolean: {
        const auto value = reader.read<quint16>();
        if (!value)
            return std::nullopt;
        return present ? Cell{*value != 0} : Cell{};
    }
    case ColumnKind::Int64: {
        const auto value = reader.read<qint64>();
        if (!value)
            return std::nullopt;
        return present ? Cell{std::int64_t{*value}} : Cell{};
    }
    }
    Q_UNREACHABLE();
}

void appendValue(std::string &bytes, ColumnKind kind, const Cell &cell)
{
    const bool present = !std::holds_alternative<std::monostate>(cell);
    bytes += static_cast<char>(present ? 1 : 0);
    switch (kind) {
    case ColumnKind::Text:
        if (present) {
            const std::string characters = toAnsi(std::get<QString>(cell));
            appendLittleEndian<qint32>(bytes, static_cast<qint32>(characters.size()));
            bytes += characters;
        }
        return;
    case ColumnKind::Boolean:
        appendLittleEndian<quint16>(bytes, present && std::get<bool>(cell) ? 1 : 0);
        return;
    case ColumnKind::Int64:
        appendLittleEndian<qint64>(bytes, present ? std::get<std::int64_t>(cell) : 0);
        return;
    }
}

// Runs a load of the file's bytes; a format error gets the file on a second line.
template<typename Load>
auto withFileNamed(const QString &path, Load load)
{
    try {
        return load();
    } catch (const Error &error) {
        throw Error(error.message() + u'\n' + path);
    }
}

bool breaksTextForm(const QString &text)
{
    return text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

MemTable::MemTable(std::vector<ColumnDef> columns, QObject *parent)
    : QObject(parent)
    , m_columns(std::move(columns))
{
    for (std::size_t index = 0; index < m_columns.size(); ++index) {
        const ColumnDef &column = m_columns[index];
        const bool duplicate = columnIndex(column.name) != static_cast<int>(index);
        if (column.name.isEmpty() || duplicate || column.name.compare(u"RecId", Qt::CaseInsensitive) == 0
            || breaksTextForm(column.name) || !isAnsiRepresentable(column.name)
            || column.name.size() >= maximumNameLength || (column.kind == ColumnKind::Text && column.width < 0))
            throw std::invalid_argument("MemTable: unusable column " + column.name.toStdString());
    }
}

int MemTable::columnIndex(QStringView name) const
{
    for (std::size_t index = 0; index < m_columns.size(); ++index) {
        if (name.compare(m_columns[index].name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

const Cell &MemTable::cell(int row, int column) const
{
    return m_rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(column));
}

QString MemTable::text(int row, int column) const
{
    return textOf(cell(row, column));
}

bool MemTable::isNull(int row, int column) const
{
    return std::holds_alternative<std::monostate>(cell(row, column));
}

void MemTable::setCell(int row, int column, Cell value)
{
    Cell &target = m_rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(column));
    Cell converted = fitted(column, std::move(value));
    if (converted == target)
        return;
    target = std::move(converted);
    emit cellChanged(row, column);
}

int MemTable::recId(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row)).recId;
}

int MemTable::appendRow(std::vector<Cell> cells)
{
    const int row = rowCount();
    m_rows.push_back(Row{m_nextRecId, fittedRow(std::move(cells))});
    ++m_nextRecId;
    emit rowInserted(row);
    setCurrentRow(row);
    return row;
}

int MemTable::insertRow(int row)
{
    if (row < 0 || row > rowCount())
        throw std::out_of_range("MemTable::insertRow: no such position");
    m_rows.insert(m_rows.begin() + row, Row{m_nextRecId, std::vector<Cell>(m_columns.size())});
    ++m_nextRecId;
    emit rowInserted(row);
    // The current index may not change while the current row did, so this is always announced.
    m_current = row;
    emit currentRowChanged(row);
    return row;
}

void MemTable::clear()
{
    replaceRows({});
}

void MemTable::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("MemTable::setCurrentRow: no such row");
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

// Edits apply at once, so there is never a pending edit to commit before saving.
void MemTable::saveToBinaryFile(const QString &path) const
{
    const std::string bytes = binaryForm();
    replaceFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool MemTable::loadFromBinaryFile(const QString &path)
{
    const QByteArray bytes = readWholeFile(path);
    return withFileNamed(path, [&] {
        return loadBinaryForm(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
}

void MemTable::saveToTextFile(const QString &path) const
{
    const std::string bytes = textForm();
    replaceFile(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void MemTable::loadFromTextFile(const QString &path)
{
    const QByteArray bytes = readWholeFile(path);
    withFileNamed(path, [&] {
        loadTextForm(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
}

std::string MemTable::binaryForm() const
{
    std::string bytes(binaryMark);
    appendLittleEndian<quint64>(bytes, binaryVersionBits);
    appendLittleEndian<qint32>(bytes, static_cast<qint32>(m_columns.size()));
    // Descriptor: size, type code, name length counting the zero, name, zero.
    for (const ColumnDef &column : m_columns) {
        const std::string name = toAnsi(column.name);
        appendLittleEndian<qint32>(bytes, descriptorSize(column));
        appendLittleEndian<quint16>(bytes, codeOfKind(column.kind));
        appendLittleEndian<quint16>(bytes, static_cast<quint16>(name.size() + 1));
        bytes += name;
        bytes += '\0';
    }
    for (const Row &row : m_rows) {
        for (std::size_t column = 0; column < m_columns.size(); ++column)
            appendValue(bytes, m_columns[column].kind, row.cells[column]);
    }
    return bytes;
}

bool MemTable::loadBinaryForm(std::string_view bytes)
{
    bool complete = true;
    loadRows([&](RowCells &rows) { complete = readBinaryRows(bytes, rows); });
    return complete;
}

// A file that ends inside its header or a descriptor holds no rows and is no error; a file that
// ends inside a row loses only that row. Either way the data was cut short.
bool MemTable::readBinaryRows(std::string_view bytes, RowCells &rows) const
{
    ByteReader reader(bytes);
    const auto mark = reader.take(binaryMark.size());
    if (!mark)
        return bytes.empty();
    // Only the program's own mark and version are known; anything else is another format.
    if (*mark != binaryMark)
        throwInvalidStreamFormat();
    const auto version = reader.read<quint64>();
    if (!version)
        return false;
    if (*version != binaryVersionBits)
        throwInvalidStreamFormat();
    const auto columnCount = reader.read<qint32>();
    if (!columnCount)
        return false;
    if (*columnCount < 0)
        throwInvalidStreamFormat();

    // The count is not trusted to size anything: descriptors are collected as the data holds them.
    std::vector<FileColumn> fileColumns;
    std::vector<bool> matched(m_columns.size(), false);
    for (qint32 index = 0; index < *columnCount; ++index) {
        const auto size = reader.read<qint32>();
        const auto code = reader.read<quint16>();
        const auto nameLength = reader.read<quint16>();
        if (!size || !code || !nameLength)
            return false;
        if (*nameLength > maximumNameLength)
            throwInvalidStreamFormat();
        const auto name = reader.take(*nameLength);
        if (!name)
            return false;
        const auto kind = kindOfCode(*code);
        if (!kind)
            throwInvalidStreamFormat();
        const int column = columnIndex(fromAnsi(name->substr(0, name->find('\0'))));
        // The first descriptor of a name feeds the column; repeats are read and dropped.
        const bool feeds = column >= 0 && !matched[static_cast<std::size_t>(column)];
        if (feeds)
            matched[static_cast<std::size_t>(column)] = true;
        fileColumns.push_back(FileColumn{*kind, *size, feeds ? column : -1});
    }
    if (fileColumns.empty())
        return true;

    while (!reader.atEnd()) {
        std::vector<Cell> row(m_columns.size());
        for (const FileColumn &fileColumn : fileColumns) {
            auto value = readValue(reader, fileColumn);
            if (!value)
                return false;
            if (fileColumn.tableColumn >= 0)
                row[static_cast<std::size_t>(fileColumn.tableColumn)] = fitted(fileColumn.tableColumn, std::move(*value));
        }
        rows.push_back(std::move(row));
    }
    return true;
}

std::string MemTable::textForm() const
{
    QStringList lines;
    QStringList pieces;
    for (const ColumnDef &column : m_columns)
        pieces.append(column.name);
    lines.append(pieces.join(u'\t'));
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        pieces.clear();
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            QString piece = textOf(m_rows[row].cells[column]);
            // There is no escaping: such a value would split or shift the row when read back.
            if (breaksTextForm(piece))
                throw Error(QStringLiteral("The value of %1 in row %2 holds a tab or line break, which a text table "
                                           "file cannot store")
                                .arg(m_columns[column].name)
                                .arg(row + 1));
            pieces.append(std::move(piece));
        }
        lines.append(pieces.join(u'\t'));
    }
    const QByteArray bytes = encodeText(lines, TextEncoding::Ansi);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void MemTable::loadTextForm(std::string_view bytes)
{
    const QStringList lines = decodeText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))).lines;
    // A file without any line leaves the table as it was.
    if (lines.isEmpty())
        return;
    bool skipped = false;
    loadRows([&](RowCells &rows) { skipped = readTextRows(lines, rows); });
    if (skipped)
        throwInvalidStreamFormat();
}

bool MemTable::readTextRows(const QStringList &lines, RowCells &rows) const
{
    // Header names are matched by name; an unknown name (or a repeat) marks a position to ignore.
    const QStringList header = lines.first().split(u'\t');
    std::vector<int> targets;
    std::vector<bool> matched(m_columns.size(), false);
    for (const QString &name : header) {
        const int column = columnIndex(name);
        const bool feeds = column >= 0 && !matched[static_cast<std::size_t>(column)];
        if (feeds)
            matched[static_cast<std::size_t>(column)] = true;
        targets.push_back(feeds ? column : -1);
    }

    bool skipped = false;
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList pieces = lines[line].split(u'\t');
        if (pieces.size() != header.size()) {
            skipped = true;
            continue;
        }
        std::vector<Cell> row(m_columns.size());
        for (qsizetype position = 0; position < pieces.size(); ++position) {
            const int column = targets[static_cast<std::size_t>(position)];
            if (column >= 0 && !pieces[position].isEmpty())
                row[static_cast<std::size_t>(column)] = fitted(column, pieces[position]);
        }
        rows.push_back(std::move(row));
    }
    return skipped;
}

void MemTable::loadRows(const std::function<void(RowCells &)> &read)
{
    RowCells rows;
    try {
        read(rows);
    } catch (const Error &) {
        // The rows read before the failure stay, as the failure rules of both forms want.
        replaceRows(std::move(rows));
        throw;
    }
    replaceRows(std::move(rows));
}

void MemTable::replaceRows(RowCells rows)
{
    m_rows.clear();
    m_rows.reserve(rows.size());
    m_nextRecId = 1;
    for (std::vector<Cell> &cells : rows)
        m_rows.push_back(Row{m_nextRecId++, std::move(cells)});
    m_current = m_rows.empty() ? -1 : 0;
    emit tableReset();
    emit currentRowChanged(m_current);
}

Cell MemTable::fitted(int column, Cell value) const
{
    if (std::holds_alternative<std::monostate>(value))
        return value;
    const ColumnDef &definition = m_columns.at(static_cast<std::size_t>(column));
    switch (definition.kind) {
    case ColumnKind::Text:
        return cutToWidth(textOf(value), definition.width);
    case ColumnKind::Boolean:
        if (const auto *flag = std::get_if<bool>(&value))
            return *flag;
        break;
    case ColumnKind::Int64:
        if (const auto *number = std::get_if<std::int64_t>(&value))
            return *number;
        break;
    }
    // Another kind goes through its text; empty text is null, as an empty cell of a text file is.
    const QString text = textOf(value);
    if (text.isEmpty())
        return Cell{};
    if (definition.kind == ColumnKind::Boolean)
        return toBoolean(text);
    return toInteger64(text);
}

std::vector<Cell> MemTable::fittedRow(std::vector<Cell> cells) const
{
    if (cells.size() > m_columns.size())
        throw std::invalid_argument("MemTable: more cells than columns");
    cells.resize(m_columns.size());
    for (std::size_t column = 0; column < cells.size(); ++column)
        cells[column] = fitted(static_cast<int>(column), std::move(cells[column]));
    return cells;
}

} // namespace rastrel
