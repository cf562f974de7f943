// Collecting the colours of many cascades at start-up, and selecting one of them.

#include "base/messages.h"
#include "catalogue/cascadestore.h"
#include "catalogue/headlesscatalogueview.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A program folder holding the given number of cascades, made once per count.
struct Catalogue
{
    // Every cascade goes through the same store and view, so the folder on disk holds the full
    // count before any benchmark opens it.
    explicit Catalogue(int cascades)
    {
        rastrel::CascadeStore store(folder.path(), view);
        store.startUp();
        for (int i = 0; i < cascades; ++i)
            store.createCascade(QStringLiteral("Cascade %1").arg(i), QStringLiteral("400"), QStringLiteral("300"));
    }

    QTemporaryDir folder;
    rastrel::HeadlessCatalogueView view;
};

// Builds a catalogue the first time a count is asked for and reuses it after that. The static map
// keeps the temporary folders until the program exits, so both benchmarks share the 250 and 1000
// catalogues.
Catalogue &catalogueOf(int cascades)
{
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto &entry = made[cascades];
    if (!entry)
        entry = std::make_unique<Catalogue>(cascades);
    return *entry;
}

void loadCascadeColors(benchmark::State &state)
{
    // A fresh store is started over the existing folder, so only loadCascadeColors falls inside
    // the timed loop.
    Catalogue &catalogue = catalogueOf(int(state.range(0)));
    rastrel::CascadeStore store(catalogue.folder.path(), catalogue.view);
    store.startUp();
    for (auto _ : state)
        store.loadCascadeColors();
    // Items are iterations times cascades, so the reported rate is per cascade, and oN fits the
    // times for 250, 500 and 1000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(loadCascadeColors)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void SelectCascade(benchmark::State &state)
{
    Catalogue &catalogue = catalogueOf(int(state.range(0)));
    rastrel::CascadeStore store(catalogue.folder.path(), catalogue.view);
    store.startUp();
    int row = 0;
    for (auto _ : state) {
        store.cascadeList().setCurrentRow(row);
        store.selectCurrentCascade();
        // The row steps by 7 modulo the row count, which differs from the current row on every
        // step: with 250 rows it runs 0, 7, ..., 245, then 2.
        row = (row + 7) % store.cascadeList().rowCount();
    }
}
BENCHMARK(SelectCascade)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The application is created before any benchmark runs and lives until they all finish.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
