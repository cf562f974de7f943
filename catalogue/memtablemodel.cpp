/*
 * Adapts a MemTable to Qt's item-model interface: model column N shows the table column whose
 * index sits at position N of m_columns. Table signals are relayed to views: a load or clear
 * becomes a model reset, an inserted row becomes a row insertion, and a cell edit becomes
 * dataChanged at each shown position of that column.
 */
#include "catalogue/memtablemodel.h"

namespace rastrel {

MemTableModel::MemTableModel(MemTable &table, std::vector<int> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(std::move(columns))
{
    connect(&table, &MemTable::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&table, &MemTable::rowInserted, this, [this](int row) {
        // The table has the row already; announce it as just inserted.
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    // A table column listed twice in m_columns gets one notice per position; edits to columns that
    // are not shown send nothing.
    connect(&table, &MemTable::cellChanged, this, [this](int row, int column) {
        for (size_t shown = 0; shown < m_columns.size(); ++shown)
            if (m_columns[shown] == column)
                emit dataChanged(index(row, int(shown)), index(row, int(shown)));
    });
}

void MemTableModel::refreshDecorations()
{
    if (m_table.rowCount() > 0)
        emit dataChanged(index(0, 0), index(m_table.rowCount() - 1, 0), {Qt::DecorationRole});
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount())
        return {};
    // Only the first shown column carries a decoration, and only after setDecoration has supplied
    // one; tooltips repeat the displayed text.
    if (role == Qt::DecorationRole && index.column() == 0 && m_decoration)
        return m_decoration(index.row());
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return m_table.text(index.row(), m_columns[size_t(index.column())]);
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(m_columns.size()))
        return {};
    return m_table.columns()[size_t(m_columns[size_t(section)])].name;
}

} // namespace rastrel
