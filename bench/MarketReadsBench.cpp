// Growth of the market reads under hostile input: each benchmark times one input and the same input
// doubled in the same run and reports "growth", the doubled time over the single one. A linear read
// stays near 2; a quadratic one nears 4, a cubic one 8.
// - HintsNesting: search-hint replies nesting arrays 4,000 and 8,000 deep, refused before libplist.
// - HintsSharedBinary: a binary list of one array holding 5,000 and 10,000 references to one string.
// - ScraperUnclosedTags, ScraperUnclosedBlocks: product pages of 256 KB and 512 KB repeating
//   `<script id=software-application ` without ">", and of 1 MB and 2 MB repeating an ld+json block
//   without its end.
// - TrackingRefresh: appending one snapshot to each of 4,000 and 8,000 tracked entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "Core/PublicStore/ASOError.hpp"
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/AppleSearchHintsClient.hpp"
#include "Server/Tracking/KeywordTrackingStore.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace {

using namespace vantrel;

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `run(size)` and `run(2 * size)` each iteration; reports both and their ratio.
void reportGrowth(benchmark::State& state, std::size_t size, const std::function<void(std::size_t)>& run) {
    double single = 0;
    double doubled = 0;
    for (auto _ : state) {
        single += secondsOf([&] { run(size); });
        doubled += secondsOf([&] { run(2 * size); });
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["single_ms"] = 1000 * single / iterations;
    state.counters["doubled_ms"] = 1000 * doubled / iterations;
    state.counters["growth"] = doubled / single;
}

void parseHints(const std::string& body) {
    try {
        AppleSearchHintsClient::parseSuggestions(body);
    } catch (const ASOError&) {
        // Refused, as it should be: the time to refuse is what is measured.
    }
}

std::string nestedXML(std::size_t depth) {
    std::string body = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>hints</key>)";
    for (std::size_t i = 0; i < depth; ++i)
        body += "<array>";
    for (std::size_t i = 0; i < depth; ++i)
        body += "</array>";
    return body + "</dict></plist>";
}

// One array of `references` two-byte references to the same string, within a two-byte offset table.
std::string wideSharedBinary(std::size_t references) {
    std::string body = "bplist00";
    body += static_cast<char>(0xAF);
    body += static_cast<char>(0x11);  // the count as a two-byte integer
    body += static_cast<char>(references >> 8);
    body += static_cast<char>(references & 0xFF);
    for (std::size_t i = 0; i < references; ++i)
        body += std::string("\0\1", 2);
    const std::size_t stringAt = body.size();
    body += "\x51x";
    const std::size_t table = body.size();
    for (const std::size_t offset : {std::size_t{8}, stringAt}) {
        body += static_cast<char>(offset >> 8);
        body += static_cast<char>(offset & 0xFF);
    }
    std::string trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 2;
    trailer[15] = 2;
    for (int i = 0; i < 4; ++i)
        trailer[31 - i] = static_cast<char>((table >> (8 * i)) & 0xFF);
    return body + trailer;
}

void HintsNesting(benchmark::State& state) {
    reportGrowth(state, 4000, [](std::size_t depth) { parseHints(nestedXML(depth)); });
}
BENCHMARK(HintsNesting)->Iterations(5)->Unit(benchmark::kMillisecond);

void HintsSharedBinary(benchmark::State& state) {
    reportGrowth(state, 5000, [](std::size_t references) { parseHints(wideSharedBinary(references)); });
}
BENCHMARK(HintsSharedBinary)->Iterations(5)->Unit(benchmark::kMillisecond);

void ScraperUnclosedTags(benchmark::State& state) {
    const std::string piece = "<script id=software-application ";
    reportGrowth(state, 256 * 1024 / piece.size(), [&](std::size_t count) {
        std::string page;
        for (std::size_t i = 0; i < count; ++i)
            page += piece;
        benchmark::DoNotOptimize(AppStoreHTMLScraper::parse(page, "1"));
    });
}
BENCHMARK(ScraperUnclosedTags)->Iterations(5)->Unit(benchmark::kMillisecond);

void ScraperUnclosedBlocks(benchmark::State& state) {
    const std::string piece = R"(<script id="software-application" type="application/ld+json">{"a":1})";
    reportGrowth(state, 1024 * 1024 / piece.size(), [&](std::size_t count) {
        std::string page;
        for (std::size_t i = 0; i < count; ++i)
            page += piece;
        benchmark::DoNotOptimize(AppStoreHTMLScraper::parse(page, "1"));
    });
}
BENCHMARK(ScraperUnclosedBlocks)->Iterations(5)->Unit(benchmark::kMillisecond);

void TrackingRefresh(benchmark::State& state) {
    reportGrowth(state, 4000, [](std::size_t entries) {
        testing::TemporaryFolder folder;
        const mcp::KeywordTrackingStore store(folder.path());
        mcp::KeywordTrackingBlob blob;
        std::vector<mcp::SnapshotForEntry> snapshots;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::string keyword = "keyword " + std::to_string(i);
            blob.entries.push_back({"com.example.app", keyword, "us", TimePoint{}, {}});
            snapshots.push_back({"com.example.app", keyword, "us", {TimePoint{}, 1}});
        }
        store.saveAll(blob);
        benchmark::DoNotOptimize(store.appendSnapshots(snapshots));
    });
}
BENCHMARK(TrackingRefresh)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
