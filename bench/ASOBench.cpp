// Keyword scoring over a temporary store of 200 tracked keywords with 365 daily snapshots each.
// CSVAllSnapshots: the export of every snapshot against the floor of reading the same snapshots and
// joining the same field texts with commas, without scoring or quoting. HealthScore: the health score
// against the floor of one hand-written "LIMIT 1" query per keyword reading its latest snapshot's row
// (goal: at most 2). Both floors run in the same run; each benchmark reports its ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Core/ASO/ASOExporter.hpp"
#include "Core/ASO/ASOHealthScore.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

constexpr const char* kAppID = "0d2c8f1e-6a4b-4c3d-9e8f-1a2b3c4d5e6f";
const TimePoint kNow = TimePoint(std::chrono::seconds(1'780'000'000));

struct World {
    testing::TemporaryFolder temp;
    CoreStore store{temp.path() / "store.sqlite"};
    std::vector<TrackedKeyword> keywords;

    World() {
        ManagedApp app;
        app.id = kAppID;
        app.slug = "notes";
        app.displayName = "Notes";
        app.sourceLocale = "en-US";
        store.insert(app);
        store.connection().transaction([&] {
            for (int k = 0; k < 200; ++k) {
                TrackedKeyword keyword(crypto::uuidV4(), "term " + std::to_string(k), "us",
                                       "note, \"quoted\"", kNow, kNow, std::string(kAppID));
                TrackedKeyword::insert(store, keyword);
                for (int day = 0; day < 365; ++day) {
                    KeywordSnapshot snapshot;
                    snapshot.id = crypto::uuidV4();
                    snapshot.keyword = keyword.id;
                    snapshot.capturedAt = kNow - std::chrono::hours(24) * day;
                    snapshot.prefixUsed = "te";
                    snapshot.autocompleteRank = day % 12;
                    snapshot.autocompleteTotal = 10;
                    snapshot.ourRank = (day % 3) ? std::optional<std::int64_t>(day % 50 + 1) : std::nullopt;
                    snapshot.totalSearchResults = 200;
                    snapshot.top10AuthorityMean = 12.5 + day % 20;
                    snapshot.top10AppIds = "1,2,3,4,5,6,7,8,9,10";
                    KeywordSnapshot::insert(store, snapshot);
                }
                keywords.push_back(keyword);
            }
        });
    }
};

World& world() {
    static World shared;
    return shared;
}

template <class Body>
double seconds(Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string optionalText(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

// The same field texts as the export's rows, joined with commas: no scores, no quoting, no sorting.
std::string joinedFields(World& w) {
    std::string out;
    for (const auto& keyword : w.keywords)
        for (const auto& s : keyword.snapshots(w.store)) {
            for (const std::string& field :
                 {keyword.term, keyword.country, iso8601(s.capturedAt), optionalText(s.autocompleteRank),
                  optionalText(s.autocompleteTotal), s.prefixUsed.value_or(""), optionalText(s.ourRank),
                  std::to_string(s.totalSearchResults),
                  s.top10AuthorityMean ? numbers::formatFixed(*s.top10AuthorityMean, 2) : "", s.top10AppIds,
                  keyword.notes}) {
                out += field;
                out += ',';
            }
            out += '\n';
        }
    return out;
}

// Each keyword's latest snapshot row read by a plain query: its columns' text, summed in size.
std::size_t latestRows(World& w) {
    std::size_t bytes = 0;
    for (const auto& keyword : w.keywords) {
        auto query = w.store.connection().prepare(
            R"(SELECT "id", "capturedAt", "prefixUsed", "autocompleteRank", "autocompleteTotal", "ourRank",
                "totalSearchResults", "top10AuthorityMean", "top10AppIds", "keyword" FROM "KeywordSnapshot"
                WHERE "keyword" = ? ORDER BY "capturedAt" DESC LIMIT 1)");
        query.bind(1, std::string_view(CoreStore::canonicalUUID(keyword.id)));
        if (query.step()) {
            for (int column = 0; column < 10; ++column)
                bytes += query.optionalText(column).value_or("").size();
        }
    }
    return bytes;
}

void CSVAllSnapshots(benchmark::State& state) {
    auto& w = world();
    double exportSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        exportSeconds += seconds([&] {
            benchmark::DoNotOptimize(ASOExporter().csv(w.keywords, w.store, true, ASOScoringEngine()));
        });
        floorSeconds += seconds([&] { benchmark::DoNotOptimize(joinedFields(w)); });
    }
    state.counters["ratio"] = exportSeconds / floorSeconds;
}
BENCHMARK(CSVAllSnapshots)->Iterations(3)->Unit(benchmark::kMillisecond);

void HealthScore(benchmark::State& state) {
    auto& w = world();
    double healthSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        healthSeconds += seconds(
            [&] { benchmark::DoNotOptimize(ASOHealthScore(w.keywords, w.store, ASOScoringEngine(), kNow)); });
        floorSeconds += seconds([&] { benchmark::DoNotOptimize(latestRows(w)); });
    }
    state.counters["ratio"] = healthSeconds / floorSeconds;
}
BENCHMARK(HealthScore)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
