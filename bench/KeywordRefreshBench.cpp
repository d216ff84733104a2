// Keyword tracking against a zero-delay stand-in public App Store through the real transport.
//
// KeywordRefresh: 200 tracked keywords refreshed into a temporary store (four hint requests and one
// 200-result search each), against the floor of the same GETs sent bare through the same client in
// the same run, each keyword's right after its refresh. Reports the ratio and the requests per keyword
// (at most 5).
// DetectAll: rank velocity over 200 keywords of 365 daily snapshots already loaded; a time, with no
// floor that would decide anything.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordTrackerService.hpp"
#include "Core/Tracking/RankVelocityDetector.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

constexpr int kKeywords = 200;
constexpr const char* kAppID = "0d2c8f1e-6a4b-4c3d-9e8f-1a2b3c4d5e6f";

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string hintsBody() {
    std::string body =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>hints</key><array>)";
    for (int i = 0; i < 10; ++i)
        body += "<dict><key>term</key><string>other hint " + std::to_string(i) + "</string></dict>";
    return body + "</array></dict></plist>";
}

std::string searchBody() {
    JSON results = JSON::array();
    for (int i = 0; i < 200; ++i)
        results.push_back({{"trackId", 1000 + i},
                           {"trackName", "App " + std::to_string(i)},
                           {"averageUserRating", 4.5},
                           {"userRatingCount", 1000 + i},
                           {"description", std::string(800, 'd')}});
    return JSON{{"resultCount", 200}, {"results", results}}.dump();
}

struct Store {
    testing::TemporaryFolder temp;
    CoreStore store{temp.path() / "store.sqlite"};
    Store() {
        ManagedApp app;
        app.id = kAppID;
        app.slug = "bench";
        app.displayName = "Bench";
        app.sourceLocale = "en-US";
        store.insert(app);
    }
};

void KeywordRefresh(benchmark::State& state) {
    setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);
    testing::LoopbackServer server;
    server.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints",
              testing::ScriptedAnswer{200, {}, hintsBody(), "application/xml"});
    server.on("GET", "/search", testing::ScriptedAnswer{200, {}, searchBody(), "application/json"});
    const auto http = std::make_shared<CurlHTTPClient>();
    const KeywordTrackerService service(
        AppleSearchHintsClient(http, AppleSearchHintsClient::defaultUserAgent, server.baseURL()),
        ITunesSearchClient(http, server.baseURL()), 3);
    double refreshSeconds = 0, floorSeconds = 0, requests = 0;
    for (auto _ : state) {
        Store store;
        std::vector<TrackedKeyword> keywords;
        for (int i = 0; i <= kKeywords; ++i) {
            keywords.emplace_back(crypto::uuidV4(), "keyword " + std::to_string(i), "us", "", TimePoint{},
                                  TimePoint{}, kAppID);
            TrackedKeyword::insert(store.store, keywords.back());
        }
        // The first keyword loads what a first refresh loads once (the property list reader); untimed.
        service.refresh(keywords.front(), std::string("1100"), store.store, std::chrono::system_clock::now());
        // Each keyword's refresh and then its floor, so both meet the same load on a shared machine.
        for (auto keyword = keywords.begin() + 1; keyword != keywords.end(); ++keyword) {
            server.clearRequests();
            refreshSeconds += secondsOf([&] {
                service.refresh(*keyword, std::string("1100"), store.store, std::chrono::system_clock::now());
            });
            const auto sent = server.requests();
            requests += static_cast<double>(sent.size());
            floorSeconds += secondsOf([&] {
                for (const auto& request : sent) {
                    HTTPRequest bare;
                    bare.url = server.baseURL() + request.path + "?" + request.query;
                    benchmark::DoNotOptimize(http->data(bare));
                }
            });
        }
    }
    state.counters["ratio"] = refreshSeconds / floorSeconds;
    state.counters["requestsPerKeyword"] = requests / static_cast<double>(state.iterations() * kKeywords);
}
BENCHMARK(KeywordRefresh)->Iterations(1)->Unit(benchmark::kMillisecond);

void DetectAll(benchmark::State& state) {
    Store store;
    const auto now = std::chrono::system_clock::now();
    std::vector<TrackedKeyword> keywords;
    store.store.connection().transaction([&] {
        for (int k = 0; k < kKeywords; ++k) {
            keywords.emplace_back(crypto::uuidV4(), "keyword " + std::to_string(k), "us", "", now, now,
                                  kAppID);
            TrackedKeyword::insert(store.store, keywords.back());
            for (int day = 0; day < 365; ++day) {
                KeywordSnapshot snapshot;
                snapshot.id = crypto::uuidV4();
                snapshot.capturedAt = now - std::chrono::hours(24 * (364 - day));
                snapshot.ourRank = (k % 2 ? 10 : 30) + ((day * 7 + k) % 20);
                snapshot.keyword = keywords.back().id;
                KeywordSnapshot::insert(store.store, snapshot);
            }
        }
    });
    std::vector<RankVelocityDetector::KeywordHistory> histories;
    for (const auto& keyword : keywords)
        histories.push_back({keyword.term, keyword.snapshots(store.store)});
    for (auto _ : state)
        benchmark::DoNotOptimize(RankVelocityDetector::detectAll(histories, 604800, now));
}
BENCHMARK(DetectAll)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
