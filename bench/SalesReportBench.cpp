// Sales reports at scale, each against a floor measured in the same run:
// - parsing a 50 MB daily report (gzip) against zlib's inflate plus a plain split of the same bytes
//   at "\n" and "\t";
// - the workspace revenue summary over a year of daily reports for 20 apps and the year before against
//   one pass summing rowProceeds over the same rows, both years;
// - downloading 365 days from a stand-in that answers after 20 ms against 365 × 20 ms ÷ 4, the best
//   four requests at a time can do.
// Ratios above 1 are the cost over the floor; peak memory is the process's resident peak in MB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/SalesReportParser.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"
#include "tests/support/StandInASC.hpp"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

// Linux gives ru_maxrss in KiB, hence the division by 1024. The peak covers the whole life of the
// process, so a benchmark run after a larger one reports at least the larger one's peak.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The 18 columns here fix the order of the cells in reportLine and variedReportLine; a column
// added or moved must change in all three.
const std::string header =
    "Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\tUnits\t"
    "Developer Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\tCurrency of Proceeds\t"
    "Apple Identifier\tCustomer Price\tPromo Code\tParent Identifier\n";

// The row number alone picks type, units and currency. Row 4 of app 0 is an IA1 line with 1 unit
// in USD and parent sku.1000; row 3 is a type 1 line with 4 units in JPY and an empty parent.
std::string reportLine(int app, int row) {
    static const char* currencies[] = {"USD", "EUR", "GBP", "JPY"};
    const std::string id = std::to_string(1000 + app);
    return "APPLE\tUS\tsku." + id + "\tDev\tApp " + id + "\t1.0\t" + (row % 3 == 0 ? "1" : "IA1") + "\t" +
           std::to_string(1 + row % 4) + "\t0.70\t03/01/2024\t03/01/2024\tUSD\tUS\t" + currencies[row % 4] +
           "\t" + id + "\t0.99\t\t" + (row % 3 == 0 ? "" : "sku." + id) + "\n";
}

// Counts cells without storing them, which keeps the floor to the bare scan. "a\tb\nc" gives 3; an
// empty line counts as one cell, and a final line feed adds no further line.
std::size_t plainSplit(std::string_view text) {
    std::size_t cells = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t cellStart = start;
        while (true) {
            const std::size_t tab = text.find('\t', cellStart);
            // The search runs over the whole text, so the tab it finds may belong to a later line;
            // such a tab ends this line.
            if (tab == std::string_view::npos || tab >= end)
                break;
            ++cells;
            cellStart = tab + 1;
        }
        // The last cell of a line has no tab after it and is counted here.
        ++cells;
        // When the last line has no line feed, end is the text size and this steps past it, ending
        // the loop.
        start = end + 1;
    }
    return cells;
}

// Rows as varied as a real report's (countries, prices, units, identifiers), so the text packs about
// as tightly as one: a report repeating one line would trip the unpack ratio limit.
std::string variedReportLine(std::mt19937& random) {
    // Countries and currencies are paired by index, so both tables need the same 20 entries that
    // pick(20) draws from.
    static const char* countries[] = {"US", "DE", "GB", "JP", "FR", "CA", "AU", "IT", "ES", "NL",
                                      "SE", "CH", "BR", "MX", "KR", "CN", "IN", "PL", "TR", "NO"};
    static const char* currencies[] = {"USD", "EUR", "GBP", "JPY", "EUR", "CAD", "AUD", "EUR", "EUR", "EUR",
                                       "SEK", "CHF", "BRL", "MXN", "KRW", "CNY", "INR", "PLN", "TRY", "NOK"};
    static const char* types[] = {"1", "1F", "IA1", "IAY", "7", "3F"};
    // Gives 0 to count - 1; count must be above zero, as it is the divisor.
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    const int country = pick(20);
    const int app = pick(400);
    // With app at most 399 the sum stays at ten digits and fits an int; app 1 gives 1400007919.
    const std::string id = std::to_string(1400000000 + app * 7919);
    const char* type = types[pick(6)];
    // Only IA1 and IAY begin with I. Those rows get an item SKU and name the app's SKU as parent,
    // while the others leave the parent empty.
    const bool inApp = type[0] == 'I';
    // Starting the decimals at 10 keeps them at two digits without padding, from 0.10 to 99.99.
    const std::string price = std::to_string(pick(100)) + "." + std::to_string(10 + pick(90));
    const std::string proceeds = std::to_string(pick(70)) + "." + std::to_string(10 + pick(90));
    // Months run from 01 to 09 and days from 10 to 19, so each date exists in the calendar.
    const std::string day = "0" + std::to_string(1 + pick(9)) + "/1" + std::to_string(pick(10)) + "/2024";
    const std::string sku = inApp
                                ? "com.example.app" + std::to_string(app) + ".item" + std::to_string(pick(30))
                                : "com.example.app" + std::to_string(app);
    return "APPLE\t" + std::string(countries[country]) + "\t" + sku + "\tDeveloper " +
           std::to_string(app % 37) + "\tTitle of app " + std::to_string(app) + "\t" +
           std::to_string(1 + pick(5)) + "." + std::to_string(pick(20)) + "\t" + type + "\t" +
           std::to_string(1 + pick(40)) + "\t" + proceeds + "\t" + day + "\t" + day + "\t" +
           currencies[country] + "\t" + countries[country] + "\t" + currencies[country] + "\t" + id + "\t" +
           price + "\t\t" + (inApp ? "com.example.app" + std::to_string(app) : std::string()) + "\n";
}

void ParseFiftyMegabyteReport(benchmark::State& state) {
    // A fixed seed makes repeated runs of one build parse the same text.
    std::mt19937 random(20240301);
    std::string text = header;
    // Whole rows are added until the size is reached, so the text ends a little past 50 MiB and
    // never inside a row.
    while (text.size() < 50u * 1024 * 1024)
        text += variedReportLine(random);
    const std::string gzipped = gzipCompress(text);
    const double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    double parseSeconds = 0;
    double floorSeconds = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The unpacked copy lives to the end of the iteration, so peak_MB includes it as well as
        // the source text while the parser runs.
        const std::string plain = gunzip(gzipped);
        benchmark::DoNotOptimize(plainSplit(plain));
        floorSeconds += seconds(Clock::now() - start);
        start = Clock::now();
        // The parser is handed the gzip bytes, so its time includes unpacking, as the floor's
        // does. The rows are freed before the clock is read again, and that counts too.
        rows = SalesReportParser::parse(gzipped).size();
        parseSeconds += seconds(Clock::now() - start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    // Throughput is measured on the unpacked text, not on the smaller gzip bytes.
    state.counters["parse_MB_per_s"] = megabytes * iterations / parseSeconds;
    state.counters["floor_MB_per_s"] = megabytes * iterations / floorSeconds;
    state.counters["ratio"] = parseSeconds / floorSeconds;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ParseFiftyMegabyteReport)->Iterations(1)->Unit(benchmark::kMillisecond);

void SummaryOverAYearForTwentyApps(benchmark::State& state) {
    constexpr int apps = 20;
    constexpr int rowsPerAppPerDay = 6;
    std::vector<SalesReportService::DayResult> current;
    std::vector<SalesReportService::DayResult> previous;
    for (int day = 0; day < 365; ++day) {
        std::string text = header;
        for (int app = 0; app < apps; ++app) {
            // Six consecutive row numbers always hold two multiples of 3, so each app has two type
            // 1 rows and four IA1 rows every day, while units and currencies shift with the day.
            for (int row = 0; row < rowsPerAppPerDay; ++row)
                text += reportLine(app, day + row);
        }
        const TimePoint date(std::chrono::hours(24 * (19700 + day)));
        current.push_back(
            {date, SalesReportParser::parseTSV(text), SalesReportService::DayResult::Status::ok()});
        // The same rows are dated 365 days earlier, so the last previous day is the day before the
        // first current one and the windows never overlap. It copies from current.back(), so the
        // day must already have been added to current.
        previous.push_back({date - std::chrono::hours(24 * 365), current.back().rows,
                            SalesReportService::DayResult::Status::ok()});
    }
    std::vector<WorkspaceRevenueSummary::AppRef> refs;
    for (int app = 0; app < apps; ++app) {
        const std::string id = std::to_string(1000 + app);
        // The second field is the number reportLine writes under Apple Identifier, 1000 to 1019.
        refs.push_back({"app" + id, id, "com.bench.app" + id, {}});
    }
    double summarySeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The summary reads both windows' rows (the previous one for its totals), so the floor does.
        double sum = 0;
        for (const auto* days : {&current, &previous}) {
            for (const auto& day : *days) {
                for (const auto& row : day.rows)
                    sum += row.rowProceeds();
            }
        }
        benchmark::DoNotOptimize(sum);
        floorSeconds += seconds(Clock::now() - start);
        start = Clock::now();
        benchmark::DoNotOptimize(WorkspaceRevenueSummary::make(current, previous, refs));
        summarySeconds += seconds(Clock::now() - start);
    }
    const double iterations = static_cast<double>(state.iterations());
    // 2 × 365 × 20 × 6 is 87,600 rows, the number the floor loop adds up.
    state.counters["rows"] = static_cast<double>(2 * 365 * apps * rowsPerAppPerDay);
    state.counters["summary_ms"] = summarySeconds * 1000 / iterations;
    state.counters["floor_ms"] = floorSeconds * 1000 / iterations;
    state.counters["ratio"] = summarySeconds / floorSeconds;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(SummaryOverAYearForTwentyApps)->Iterations(1)->Unit(benchmark::kMillisecond);

void FetchAYearOfDays(benchmark::State& state) {
    // Set before the client is made, replacing any value already in the environment.
    setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);
    testing::StandInASC asc;
    const std::string body = gzipCompress(header + reportLine(0, 0));
    asc.setFallback([&](const testing::RecordedRequest&) {
        return testing::ScriptedAnswer{200, {}, body, "application/a-gzip", std::chrono::milliseconds(20)};
    });
    const SalesReportService service(std::make_shared<ASCClient>(asc.makeClient()));
    const TimePoint from = *PacificDays::parseDay("2023-01-01");
    // Counting both ends, 2023 has 365 days, the number written into the floor below; a different
    // range needs a different floor.
    const TimePoint to = *PacificDays::parseDay("2023-12-31");
    // This floor is calculated, not timed: 1.825 s of pure waiting, with nothing for connecting,
    // unpacking or parsing. A fetch of 2.19 s would give a ratio of 1.2.
    const double floor = 365 * 0.020 / 4;
    double fetchSeconds = 0;
    std::size_t days = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        days = service.fetchDailyRange("8812345", from, to).size();
        fetchSeconds += seconds(Clock::now() - start);
    }
    state.counters["days"] = static_cast<double>(days);
    state.counters["ratio"] = fetchSeconds / static_cast<double>(state.iterations()) / floor;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(FetchAYearOfDays)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
