// The App Store Connect client's hot paths: handing out a cached token (no signing, no allocation
// beyond the returned string), minting a fresh token, and decoding a page of 200 localizations.
#include <benchmark/benchmark.h>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCTokenProvider.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Records/AppRecords.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"
#include "tests/support/TestKeys.hpp"

namespace {

using namespace vantrel;

// The key is constructed on the first call and then shared by both token benchmarks, which call
// this before their loops so that making it is never timed.
const testing::TestSigningKey& benchKey() {
    static testing::TestSigningKey key;
    return key;
}

void CachedToken(benchmark::State& state) {
    ASCTokenProvider provider(ASCAuth("BENCHKEY01", "bench-issuer", benchKey().pkcs8PEM()));
    // This untimed call mints the token, so the timed calls find it already cached.
    provider.token();
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.token());
}
BENCHMARK(CachedToken);

void FreshMint(benchmark::State& state) {
    const ASCAuth auth("BENCHKEY01", "bench-issuer", benchKey().pkcs8PEM());
    // Read once before the loop: each pass mints for the same instant, and reading the clock adds
    // nothing to the measured time.
    const TimePoint now = std::chrono::system_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(auth.makeToken(now));
}
BENCHMARK(FreshMint);

// Each entry carries 3,570 characters in its three long texts (3000 + 170 + 400), so a count of
// 200 gives 714,000 before keys and short fields. The null marketingUrl makes the decoder handle
// an absent value too.
std::string localizationPage(int count) {
    JSON data = JSON::array();
    for (int i = 0; i < count; ++i) {
        data.push_back({{"type", "appStoreVersionLocalizations"},
                        {"id", "loc-" + std::to_string(i)},
                        {"attributes",
                         {{"locale", "xx-" + std::to_string(i)},
                          {"description", std::string(3000, 'd')},
                          {"keywords", "one,two,three,four,five"},
                          {"promotionalText", std::string(170, 'p')},
                          {"whatsNew", std::string(400, 'w')},
                          {"supportUrl", "https://example.com/support"},
                          {"marketingUrl", nullptr}}},
                        {"links", {{"self", "https://example.com/v1/appStoreVersionLocalizations/x"}}}});
    }
    return JSON{{"data", data}, {"links", {{"self", "https://example.com"}}}}.dump();
}

void DecodeLocalizationPage(benchmark::State& state) {
    const std::string body = localizationPage(200);
    for (auto _ : state) {
        // Parsing the text and decoding it into typed records are timed together, while building
        // the body stays outside the loop.
        const JSON document = parseJSON(body);
        auto page = JSONReader(document)
                        .as<ASCResponse<std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>>>();
        benchmark::DoNotOptimize(page.data.data());
    }
    // Bytes are the body's size times the passes, so 10 passes over 800,000 bytes count as
    // 8,000,000, from which the library reports throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(DecodeLocalizationPage);

}  // namespace
