// An app's revenue figures over a year, each against a floor measured in the same run, on one vendor's
// daily reports for 20 apps (365 + 365 days, 1000 rows a day):
// - rebuilding the revenue tab's figures (no filter; a SKU filter while converting) against one pass
//   summing units × proceeds over the same compact rows;
// - ingesting both windows (the app's row attribution and the compact rows) against one rowProceeds
//   pass over the raw rows.
// Ratios above 1 are the cost over the floor (goals: at most 4 and 3). raw_MB and compact_MB are the
// heap each form holds (glibc's count; 0 where another allocator stands in), peak_MB the resident peak.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "Core/Revenue/SalesReportParser.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Vantrel/Revenue/RevenueDayList.hpp"
#include "Vantrel/Revenue/RevenueDerivation.hpp"

namespace {

using namespace vantrel;
using namespace vantrel::app;
using Clock = std::chrono::steady_clock;
using DayResults = std::vector<SalesReportService::DayResult>;

constexpr int apps = 20;
constexpr int rowsPerAppPerDay = 50;

// Resident peak and heap in use, in MB.
struct Memory {
    static double peak() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    static double heap() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }
};

double elapsed(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The columns the revenue figures read, and a few they do not, in the report's order.
const std::string columns =
    "Provider\tSKU\tTitle\tProduct Type Identifier\tUnits\tDeveloper Proceeds\t"
    "Country Code\tCurrency of Proceeds\tApple Identifier\tParent Identifier\n";

// App `app`'s row `row`: a download in a third of the rows, else one of its five in-app purchases.
std::string reportLine(int app, int row) {
    static const char* currencies[] = {"USD", "EUR", "GBP", "JPY"};
    static const char* countries[] = {"US", "DE", "GB", "JP", "FR", "IT", "ES", "CA", "AU", "BR", "MX", "KR"};
    const std::string id = std::to_string(1000 + app);
    const bool purchase = row % 3 != 0;
    const std::string sku = purchase ? "sku." + id + ".iap" + std::to_string(row % 5) : "sku." + id;
    return "APPLE\t" + sku + "\tApp " + id + (purchase ? "\tIA1\t" : "\t1\t") + std::to_string(1 + row % 4) +
           "\t0.70\t" + countries[row % 12] + "\t" + currencies[row % 4] + "\t" + (purchase ? "9" + id : id) +
           "\t" + (purchase ? id : "") + "\n";
}

DayResults window(int firstDay) {
    DayResults days;
    for (int day = 0; day < 365; ++day) {
        std::string text = columns;
        for (int app = 0; app < apps; ++app)
            for (int row = 0; row < rowsPerAppPerDay; ++row)
                text += reportLine(app, day + row);
        days.push_back({TimePoint(std::chrono::hours(24 * (firstDay + day))),
                        SalesReportParser::parseTSV(text), SalesReportService::DayResult::Status::ok()});
    }
    return days;
}

struct Year {
    DayResults current;
    DayResults previous;
    double rawMegabytes = 0;
};

Year& year() {
    static Year made = [] {
        Year y;
        const double before = Memory::heap();
        y.current = window(19700);
        y.previous = window(19700 - 365);
        y.rawMegabytes = Memory::heap() - before;
        return y;
    }();
    return made;
}

const std::string appStoreId = "1003";
const std::string bundleId = "com.bench.app1003";

void IngestAgainstOneProceedsPass(benchmark::State& state) {
    const Year& y = year();
    double ingestSeconds = 0;
    double floorSeconds = 0;
    double compactMegabytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double sum = 0;
        for (const auto* days : {&y.current, &y.previous})
            for (const auto& day : *days)
                for (const auto& row : day.rows)
                    sum += row.rowProceeds();
        benchmark::DoNotOptimize(sum);
        floorSeconds += elapsed(start);
        const double before = Memory::heap();
        start = Clock::now();
        const auto ingest = ingestRevenue(y.current, y.previous, appStoreId, bundleId, {});
        ingestSeconds += elapsed(start);
        compactMegabytes = Memory::heap() - before;
        benchmark::DoNotOptimize(ingest.current->rowCount());
    }
    state.counters["rows"] = 2.0 * 365 * apps * rowsPerAppPerDay;
    state.counters["ratio"] = ingestSeconds / floorSeconds;
    state.counters["raw_MB"] = y.rawMegabytes;
    state.counters["compact_MB"] = compactMegabytes;
    state.counters["peak_MB"] = Memory::peak();
}
BENCHMARK(IngestAgainstOneProceedsPass)->Iterations(1)->Unit(benchmark::kMillisecond);

void RecomputeAgainstOneSumPass(benchmark::State& state) {
    const Year& y = year();
    const auto ingest = ingestRevenue(y.current, y.previous, appStoreId, bundleId, {});
    const FXRates rates{"EUR", "2024-03-01", {{"EUR", 1}, {"USD", 1.1}, {"GBP", 0.85}, {"JPY", 160}}};
    const AnalyticsReportService::FunnelData funnel;
    const bool filtered = state.range(0) == 1;
    RevenueDerivation::Selection selection{"USD", {}, {}, {}, filtered};
    if (filtered)
        selection.sku = "sku.1003.iap1";
    double deriveSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double sum = 0;
        for (const auto* list : {ingest.current.get(), ingest.previous.get()})
            for (const auto& day : list->days)
                for (const auto& row : day.rows)
                    sum += static_cast<double>(row.units) * row.nativeProceeds;
        benchmark::DoNotOptimize(sum);
        floorSeconds += elapsed(start);
        start = Clock::now();
        const auto output = RevenueDerivation::derive(
            {*ingest.current, *ingest.previous, funnel, selection, filtered ? &rates : nullptr, bundleId});
        deriveSeconds += elapsed(start);
        benchmark::DoNotOptimize(output.derived.totalProceeds);
    }
    state.counters["ratio"] = deriveSeconds / floorSeconds;
    state.counters["peak_MB"] = Memory::peak();
}
BENCHMARK(RecomputeAgainstOneSumPass)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("skuFilterConverting")
    ->Unit(benchmark::kMillisecond);

}  // namespace
