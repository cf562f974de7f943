#pragma once

#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

namespace rastrel {

// Positions of the property table's columns (propertyTableColumns).
enum PropertyColumn { FieldIndex, FieldCategory, FieldName, FieldValue, FieldHint, FieldValueDefault, FieldDisabled };

// Replaces the table's rows by the 45 built-in properties and makes the first current.
void fillBuiltinProperties(MemTable &table);

} // namespace rastrel
