#pragma once

#include "catalogue/memtable.h"

#include <QAbstractTableModel>

#include <functional>

namespace rastrel {

// Shows chosen columns of a memory table, read-only, one table row per model row.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    MemTableModel(MemTable &table, std::vector<int> columns, QObject *parent = nullptr);

    // Supplies a decoration (a colour swatch, say) for a row's first shown column.
    void setDecoration(std::function<QVariant(int row)> decoration) { m_decoration = std::move(decoration); }
    // Tells the views that every row's decoration may have changed.
    void refreshDecorations();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    MemTable &m_table;
    std::vector<int> m_columns;
    std::function<QVariant(int row)> m_decoration;
};

} // namespace rastrel
