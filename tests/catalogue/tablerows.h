#pragma once

#include "catalogue/memtable.h"

#include <string>
#include <vector>

namespace rastrel {

// A table's rows as "cell|cell|..." lines, null shown as <null>, so tests compare whole tables at
// a glance and tell null from empty text.
inline std::vector<std::string> rowsOf(const MemTable &table)
{
    std::vector<std::string> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < static_cast<int>(table.columns().size()); ++column)
            cells.append(table.isNull(row, column) ? QStringLiteral("<null>") : table.text(row, column));
        rows.push_back(cells.join(u'|').toStdString());
    }
    return rows;
}

} // namespace rastrel
