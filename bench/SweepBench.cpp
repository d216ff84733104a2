// The autocomplete sweep over all 676 two-letter prefixes with no pause, against a zero-delay
// stand-in search-hints service through the real transport, with the floor of the same GETs sent
// bare through the same client in the same run, in turns over five rounds after one untimed sweep.
// Reports the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Tracking/AutocompleteSweep.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel {
namespace {

constexpr int kRounds = 5;

std::string hintsFor(const std::string& prefix) {
    std::string body =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>hints</key><array>)";
    for (int i = 0; i < 10; ++i)
        body +=
            "<dict><key>term</key><string>" + prefix + " word " + std::to_string(i % 7) + "</string></dict>";
    return body + "</array></dict></plist>";
}

void Sweep676(benchmark::State& state) {
    setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);
    testing::LoopbackServer server;
    server.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints", [](const testing::RecordedRequest& request) {
        const auto at = request.query.find("term=");
        return testing::ScriptedAnswer{200, {}, hintsFor(request.query.substr(at + 5, 2)), "application/xml"};
    });
    const auto http = std::make_shared<CurlHTTPClient>();
    const AutocompleteSweep sweep(
        AppleSearchHintsClient(http, AppleSearchHintsClient::defaultUserAgent, server.baseURL()), 0);
    std::vector<std::string> prefixes;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            prefixes.push_back(std::string{a, b});

    double sweepSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        // The first sweep loads what a first sweep loads once (the property list reader); untimed.
        benchmark::DoNotOptimize(sweep.sweep(prefixes, "us"));
        // Sweeps and floors take turns, so both meet the same load on a shared machine.
        for (int round = 0; round < kRounds; ++round) {
            server.clearRequests();
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(sweep.sweep(prefixes, "us"));
            sweepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto sent = server.requests();
            start = std::chrono::steady_clock::now();
            for (const auto& request : sent) {
                HTTPRequest bare;
                bare.url = server.baseURL() + request.path + "?" + request.query;
                benchmark::DoNotOptimize(http->data(bare));
            }
            floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["ratio"] = sweepSeconds / floorSeconds;
}
BENCHMARK(Sweep676)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
