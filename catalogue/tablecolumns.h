#pragma once

#include "catalogue/memtable.h"

#include <vector>

namespace rastrel {

// The columns of a cascade's property table (dxmd): defaultcascade.dat and each cascade.txt.
inline std::vector<ColumnDef> propertyTableColumns()
{
    return {
        {QStringLiteral("FieldIndex"), ColumnKind::Int64, 0},
        {QStringLiteral("FieldCategory"), ColumnKind::Text, 100},
        {QStringLiteral("FieldName"), ColumnKind::Text, 30},
        {QStringLiteral("FieldValue"), ColumnKind::Text, 20},
        {QStringLiteral("FieldHint"), ColumnKind::Text, 3000},
        {QStringLiteral("FieldValueDefault"), ColumnKind::Text, 1000},
        {QStringLiteral("FieldDisabled"), ColumnKind::Boolean, 0},
    };
}

// The columns of the cascade list (dxmdCascades): cascadelist.dat.
inline std::vector<ColumnDef> cascadeListColumns()
{
    return {{QStringLiteral("CascadeName"), ColumnKind::Text, 100}};
}

} // namespace rastrel
