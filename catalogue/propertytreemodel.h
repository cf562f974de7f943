#pragma once

#include "catalogue/memtable.h"

#include <QAbstractItemModel>

#include <functional>

namespace rastrel {

// The property table grouped by category: the categories in ascending order, each holding its
// properties in table order, with two columns, the name (read-only) and the value (editable).
class PropertyTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, ValueColumn };
    // Receives an edited value for a table row; it decides whether and how to store it.
    using CommitValue = std::function<void(int tableRow, const QString &value)>;

    PropertyTreeModel(MemTable &table, CommitValue commit, QObject *parent = nullptr);

    QModelIndex indexOfTableRow(int tableRow, int column = NameColumn) const;
    // The table row of a property index; -1 for a category.
    int tableRow(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Group
    {
        QString category;
        std::vector<int> tableRows;
    };
    struct Place
    {
        int group;
        int position;
    };

    void regroup();

    MemTable &m_table;
    CommitValue m_commit;
    std::vector<Group> m_groups;
    std::vector<Place> m_placeOfRow; // by table row
};

} // namespace rastrel
