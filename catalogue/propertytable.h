#pragma once

#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

namespace rastrel {

// Positions of the property table's columns (propertyTableColumns).
enum PropertyColumn { FieldIndex, FieldCategory, FieldName, FieldValue, FieldHint, FieldValueDefault, FieldDisabled };

// Numbers of the properties the program itself reads or writes.
constexpr int kNameProperty = 1;
constexpr int kWidthProperty = 4;
constexpr int kHeightProperty = 5;
constexpr int kColorProperty = 6;
constexpr int kEnabledProperty = 7;
constexpr int kSampleWidthProperty = 113;
constexpr int kSampleHeightProperty = 114;
constexpr int kSamplesProperty = 116;
constexpr int kSeedProperty = 117;
constexpr int kPositiveCountProperty = 203;
constexpr int kNegativeCountProperty = 204;
constexpr int kStageCountProperty = 205;
constexpr int kTrainingWidthProperty = 212;
constexpr int kTrainingHeightProperty = 213;
constexpr int kMaxFalseAlarmRateProperty = 216;

// Replaces the table's rows by the 46 built-in properties and makes the first current.
void fillBuiltinProperties(MemTable &table);

// The row of the first property with that number, or -1.
int propertyRow(const MemTable &table, int fieldIndex);
// The value of the first property with that number as text; empty when there is none.
QString propertyValue(const MemTable &table, int fieldIndex);

// Refuses, with the message the user sees, a value that the property at that table row cannot
// take: a TAB or line break anywhere, anything but a whole number where one is read later.
void checkPropertyValue(const MemTable &table, int tableRow, const QString &value);

} // namespace rastrel
