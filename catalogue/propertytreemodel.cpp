/*
 * Presents the flat property table as a two-level tree. The top level holds the distinct category
 * texts in ascending order, and each holds its properties as children in table order. regroup
 * builds m_groups and the reverse map m_placeOfRow. Each index's internal id encodes its level: 0
 * for a category, and the group number plus one for a property, so parent and tableRow decode an
 * index without a search. The model follows the table: a reset, an inserted row or a category
 * change rebuild the grouping inside a model reset, while a name or value change only emits
 * dataChanged for that cell. Edited values are not written here but passed to the commit callback.
 */
#include "catalogue/propertytreemodel.h"

#include "catalogue/propertytable.h"

#include <QFont>

#include <map>

namespace rastrel {

namespace {

// Internal id of a category index; a property index carries its group number plus one.
constexpr quintptr kCategoryId = 0;

} // namespace

PropertyTreeModel::PropertyTreeModel(MemTable &table, CommitValue commit, QObject *parent)
    : QAbstractItemModel(parent)
    , m_table(table)
    , m_commit(std::move(commit))
{
    // The first grouping needs no begin/endResetModel, since no view can be attached during
    // construction.
    regroup();
    auto rebuild = [this] {
        beginResetModel();
        regroup();
        endResetModel();
    };
    connect(&table, &MemTable::tableReset, this, rebuild);
    connect(&table, &MemTable::rowInserted, this, rebuild);
    // Only a category change can move a row to another group, so only it regroups; a name or value
    // change keeps every place, and one dataChanged on that cell is enough.
    connect(&table, &MemTable::cellChanged, this, [this, rebuild](int row, int column) {
        if (column == FieldCategory) {
            rebuild();
        } else if (column == FieldName || column == FieldValue) {
            const QModelIndex changed = indexOfTableRow(row, column == FieldName ? NameColumn : ValueColumn);
            emit dataChanged(changed, changed);
        }
    });
}

void PropertyTreeModel::regroup()
{
    // Categories are ordered by QString's operator<, so "Detection" comes before "Training", and
    // rows with an empty category form a group of their own that sorts first.
    std::map<QString, std::vector<int>> byCategory; // sorted ascending
    for (int row = 0; row < m_table.rowCount(); ++row)
        byCategory[m_table.text(row, FieldCategory)].push_back(row);
    m_groups.clear();
    // The -1 places are all overwritten below, because every table row falls into exactly one
    // category.
    m_placeOfRow.assign(size_t(m_table.rowCount()), Place{-1, -1});
    for (auto &[category, rows] : byCategory) {
        const int group = int(m_groups.size());
        for (size_t position = 0; position < rows.size(); ++position)
            m_placeOfRow[size_t(rows[position])] = Place{group, int(position)};
        // rows is moved only after its positions have been recorded, so the loop must stay before
        // the move.
        m_groups.push_back({category, std::move(rows)});
    }
}

QModelIndex PropertyTreeModel::indexOfTableRow(int tableRow, int column) const
{
    // m_placeOfRow changes only in regroup, so a row outside it gives an invalid index rather than
    // a read past its end.
    if (tableRow < 0 || size_t(tableRow) >= m_placeOfRow.size())
        return {};
    const Place place = m_placeOfRow[size_t(tableRow)];
    // For example, table row 7 standing third in group 2 becomes createIndex(2, column, 3).
    return createIndex(place.position, column, quintptr(place.group) + 1);
}

int PropertyTreeModel::tableRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kCategoryId)
        return -1;
    // This reverses the encoding: id 3 at row 2 reads m_groups[2].tableRows[2].
    return m_groups[index.internalId() - 1].tableRows[size_t(index.row())];
}

QModelIndex PropertyTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > ValueColumn)
        return {};
    if (!parent.isValid())
        return row < int(m_groups.size()) ? createIndex(row, column, kCategoryId) : QModelIndex();
    // Only category indexes have children, and the parent's row number is the group number.
    if (parent.internalId() != kCategoryId || row >= int(m_groups[size_t(parent.row())].tableRows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex PropertyTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kCategoryId)
        return {};
    // A property's parent is always column 0 of its category's row.
    return createIndex(int(child.internalId() - 1), 0, kCategoryId);
}

int PropertyTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    // Following the tree convention, only column 0 of a category carries children; properties are
    // leaves.
    if (parent.internalId() != kCategoryId || parent.column() != 0)
        return 0;
    return int(m_groups[size_t(parent.row())].tableRows.size());
}

int PropertyTreeModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant PropertyTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kCategoryId) {
        // A category shows its text only in the name column, but both of its cells report a bold
        // font.
        if (index.column() == NameColumn && role == Qt::DisplayRole)
            return m_groups[size_t(index.row())].category;
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    const int row = tableRow(index);
    // The edit role returns the same stored text as the display role, so an editor opens on the
    // current value.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_table.text(row, index.column() == NameColumn ? FieldName : FieldValue);
    if (role == Qt::ToolTipRole)
        return m_table.text(row, FieldHint);
    return {};
}

bool PropertyTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // This returns true once the callback has been called, even if the callback stores nothing;
    // any stored change comes back through cellChanged.
    if (role != Qt::EditRole || index.column() != ValueColumn || tableRow(index) < 0)
        return false;
    m_commit(tableRow(index), value.toString());
    return true;
}

Qt::ItemFlags PropertyTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != kCategoryId && index.column() == ValueColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant PropertyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The header texts are the table's own column names.
    return section == NameColumn ? QStringLiteral("FieldName") : QStringLiteral("FieldValue");
}

} // namespace rastrel
