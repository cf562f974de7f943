#include "catalogue/colorlist.h"
#include "catalogue/sizelist.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace rastrel {
namespace {

// Opening a size list; the largest sizes are prime or have many divisors.
void BM_SizeListEntries(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeListEntries(n));
}
BENCHMARK(BM_SizeListEntries)
    ->Arg(400)
    ->Arg(1'000'000)
    ->Arg(16'777'259)
    ->Arg(2'000'000'000)
    ->Arg(2'147'483'647)
    ->Unit(benchmark::kMicrosecond);

// The baseline: trying every d from 1 to n, as a plain divisor search would.
void BM_SizeListTrialDivisionBaseline(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        QStringList entries;
        for (std::int32_t d = 1; d <= n; ++d) {
            if (n % d == 0)
                entries.append(QString::number(d));
        }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_SizeListTrialDivisionBaseline)->Arg(400)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Start-up fills the colour list once per cascade, then every labelled box looks its colour up.
// The time per cascade should not grow with the number of cascades.
void BM_ColorListSetAndLookUp(benchmark::State &state)
{
    const auto count = state.range(0);
    std::vector<QString> names;
    std::vector<QString> lookups;
    for (qint64 i = 0; i < count; ++i) {
        names.push_back(QStringLiteral("Cascade Number %1").arg(i));
        lookups.push_back(names.back().toUpper());
    }
    for (auto _ : state) {
        ColorList colors;
        for (const QString &name : names)
            colors.setColorText(name, QStringLiteral("clGreen"));
        quint32 sum = 0;
        for (const QString &name : lookups)
            sum += cascadeColor(colors, name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(count);
    state.counters["per_cascade"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColorListSetAndLookUp)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(16'000)
    ->Arg(64'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace
} // namespace rastrel
