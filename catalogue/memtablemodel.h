#pragma once

#include "catalogue/memtable.h"

#include <QAbstractTableModel>

namespace rastrel {

// Shows chosen columns of a memory table, read-only, one table row per model row.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    MemTableModel(MemTable &table, std::vector<int> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    MemTable &m_table;
    std::vector<int> m_columns;
};

} // namespace rastrel
