// Reading the stock template database: every file of every
// libglabels-3.0/templates folder of the data folders, parsed, checked and
// indexed, as the first stock lookup of a run does it (InstalledStocks()
// reads once per process; this reads anew each iteration). Skipped when the
// database (package glabels-data) is not installed.
#include "page/StockDatabase.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReadStockDatabase(benchmark::State& state)
{
    const page::StockFolders folders = page::StockFoldersFromEnvironment();
    if (folders.templates.isEmpty()) {
        state.SkipWithError("no stock template database (package glabels-data) installed");
        return;
    }
    size_t stocks = 0;
    for (auto _ : state) {
        const page::StockCatalogue catalogue = page::ReadStockCatalogue(folders);
        stocks = catalogue.stocks.size();
        benchmark::DoNotOptimize(stocks);
    }
    state.counters["stocks"] = static_cast<double>(stocks);
}
BENCHMARK(BM_ReadStockDatabase)->Unit(benchmark::kMillisecond);

// A stock found by name once the database is read: the slug of what was
// typed, then a hash lookup.
void BM_FindStockByName(benchmark::State& state)
{
    const page::StockCatalogue& catalogue = page::InstalledStocks();
    if (catalogue.stocks.empty()) {
        state.SkipWithError("no stock template database (package glabels-data) installed");
        return;
    }
    const QString name = QStringLiteral("Zweckform 32010");
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue.Find(name));
}
BENCHMARK(BM_FindStockByName);

}  // namespace
