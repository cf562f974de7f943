/*
 * Times saving and loading a property table in its binary and its text file form at several row
 * counts, using Google Benchmark. fillProperties builds the rows once per run. saveTable
 * repeatedly writes that table to one path in a temporary folder. loadTable writes the file once,
 * then repeatedly reads it back into the same table object and checks the row count afterwards.
 * Both set items and complexity N from the row count, so the library reports rows per second and
 * fits a linear curve.
 */
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace rastrel {
namespace {

// A property table of `count` rows shaped like the program's: short texts, a long hint, some nulls.
void fillProperties(MemTable &table, std::int64_t count)
{
    const QString hint = QStringLiteral("A hint that explains the property in a sentence or two, as the built-in rows do.");
    for (std::int64_t index = 1; index <= count; ++index) {
        // The seven cells are the index, a fixed category, a numbered name, the index times 7, the
        // shared hint, a cell left empty on every third row, and a flag that is true on even rows;
        // row 3, for example, gets "Property 3", "21", an empty cell and false.
        table.appendRow({index, QStringLiteral("Training Option"), QStringLiteral("Property %1").arg(index),
            QString::number(index * 7), hint, index % 3 == 0 ? Cell{} : Cell{QString::number(index)},
            index % 2 == 0});
    }
}

// Selects which of the table's two file formats a run writes and reads.
enum class Form { Binary, Text };

void save(const MemTable &table, Form form, const QString &path)
{
    if (form == Form::Binary)
        table.saveToBinaryFile(path);
    else
        table.saveToTextFile(path);
}

// The table is filled before the timed loop, so only saving is measured, and each iteration
// overwrites the same file.
void saveTable(benchmark::State &state, Form form)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("table");
    MemTable table(propertyTableColumns());
    fillProperties(table, state.range(0));
    for (auto _ : state)
        save(table, form, path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void loadTable(benchmark::State &state, Form form)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("table");
    MemTable table(propertyTableColumns());
    fillProperties(table, state.range(0));
    // The file is written once, before the timed loop, so each iteration measures only the load.
    save(table, form, path);
    for (auto _ : state) {
        if (form == Form::Binary)
            table.loadFromBinaryFile(path);
        else
            table.loadFromTextFile(path);
        benchmark::DoNotOptimize(table.rowCount());
    }
    // This checks only the last load; a short table marks the run as failed instead of reporting a
    // time that is misleadingly fast.
    if (table.rowCount() != state.range(0))
        state.SkipWithError("the table did not load every row");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// Rows per second at 2,500 to 20,000 rows, 10,000 being the reference size; the fitted O(N) and its
// small RMS show that the time grows linearly with the rows.
#define ROWS_BENCHMARK(function, form)                                                                                 \
    BENCHMARK_CAPTURE(function, form, Form::form)                                                                      \
        ->Arg(2500)                                                                                                    \
        ->Arg(5000)                                                                                                    \
        ->Arg(10000)                                                                                                   \
        ->Arg(20000)                                                                                                   \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Complexity(benchmark::oN)

// Each line registers one function and form pair, such as saveTable with Binary, at the four row
// counts.
ROWS_BENCHMARK(saveTable, Binary);
ROWS_BENCHMARK(loadTable, Binary);
ROWS_BENCHMARK(saveTable, Text);
ROWS_BENCHMARK(loadTable, Text);

} // namespace
} // namespace rastrel

BENCHMARK_MAIN();
