// Pushing 10 locales of 10 screenshots of 2 MB each to the stand-in App Store Connect through the real
// client: counts the requests per screenshot (reserve, upload parts, commit) and the bytes sent per
// file, and times the whole push.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace {

using namespace vantrel;

constexpr int kLocales = 10;
constexpr int kPerLocale = 10;
// The file size must stay a multiple of the part size, because every upload operation below
// declares a full part as its length. Here a file makes two parts.
constexpr std::int64_t kFileSize = 2 * 1024 * 1024;
constexpr std::int64_t kPartSize = 1024 * 1024;

void PushTenLocales(benchmark::State& state) {
    setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);
    testing::TemporaryFolder temp;
    testing::StandInASC asc;

    JSON localizations = JSON::array();
    std::vector<ScreenshotPushItem> items;
    // The files hold filler bytes under a .png name, not real images.
    const std::string bytes(static_cast<std::size_t>(kFileSize), 'x');
    for (int l = 0; l < kLocales; ++l) {
        const std::string locale = "xx-" + std::to_string(l);
        localizations.push_back({{"type", "appStoreVersionLocalizations"},
                                 {"id", "loc" + std::to_string(l)},
                                 {"attributes", {{"locale", locale}}}});
        // Each localization already has a set for the display type the items use, so the push has
        // one to find.
        asc.serveDocument(
            "GET", "/v1/appStoreVersionLocalizations/loc" + std::to_string(l) + "/appScreenshotSets",
            {{"data", JSON::array({{{"type", "appScreenshotSets"},
                                    {"id", "set" + std::to_string(l)},
                                    {"attributes", {{"screenshotDisplayType", "APP_IPHONE_67"}}}}})}});
        for (int i = 0; i < kPerLocale; ++i) {
            const auto path = temp.path() / (locale + "-" + std::to_string(i) + ".png");
            std::ofstream(path, std::ios::binary) << bytes;
            items.emplace_back(locale, "APP_IPHONE_67", path);
        }
    }
    // Served after the loop, once the list holds all ten localizations. The ver-1 in the path must
    // match context.versionId.
    asc.serveDocument("GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
                      {{"data", localizations}});
    JSON operations = JSON::array();
    // Gives two operations, at offsets 0 and 1048576.
    for (std::int64_t offset = 0; offset < kFileSize; offset += kPartSize) {
        operations.push_back(
            {{"method", "PUT"},
             {"url", asc.uploadURL("part" + std::to_string(offset))},
             {"length", kPartSize},
             {"offset", offset},
             {"requestHeaders", JSON::array({{{"name", "Content-Type"}, {"value", "image/png"}}})}});
    }
    // Every reservation gets this same answer, so all 100 screenshots share the id "shot", the two
    // upload addresses and a single commit path.
    asc.serveDocument(
        "POST", "/v1/appScreenshots",
        {{"data",
          {{"type", "appScreenshots"}, {"id", "shot"}, {"attributes", {{"uploadOperations", operations}}}}}},
        201);
    asc.serveDocument(
        "PATCH", "/v1/appScreenshots/shot",
        {{"data", {{"type", "appScreenshots"}, {"id", "shot"}, {"attributes", {{"uploaded", true}}}}}});

    const auto client = asc.makeClient();
    PlatformContext context;
    context.appStoreState = "PREPARE_FOR_SUBMISSION";
    context.versionId = "ver-1";
    const ScreenshotPusher pusher(context, "app-1");

    std::int64_t uploaded = 0;
    for (auto _ : state) {
        const auto summary = pusher.push(items, ScreenshotPushMode::append, client);
        uploaded += summary.uploaded;
        // Only the first failure is reported, and it marks the run as failed.
        if (!summary.failures.empty())
            state.SkipWithError(summary.failures.front().c_str());
    }
    const double files = static_cast<double>(items.size()) * static_cast<double>(state.iterations());
    std::int64_t sent = 0;
    // Summing the bodies received shows what really went over the wire: a file sent exactly once
    // gives 2097152 bytes, and a part sent again raises the figure.
    for (const auto& part : asc.uploads())
        sent += static_cast<std::int64_t>(part.body.size());
    std::int64_t perShotRequests = 0;
    for (const auto& request : asc.requests()) {
        // Only reservations and commits are counted here. The lookups of localizations and sets
        // belong to the push as a whole and would blur the figure per screenshot.
        if (request.path == "/v1/appScreenshots" || request.path == "/v1/appScreenshots/shot")
            ++perShotRequests;
    }
    // Uploads go to other paths, so adding them counts nothing twice. One reservation, two parts
    // and one commit make 4 requests per screenshot.
    perShotRequests += static_cast<std::int64_t>(asc.uploads().size());
    state.counters["requests_per_screenshot"] = static_cast<double>(perShotRequests) / files;
    state.counters["upload_bytes_per_file"] = static_cast<double>(sent) / files;
    state.counters["file_bytes"] = static_cast<double>(kFileSize);
    state.counters["uploaded"] = static_cast<double>(uploaded);
    // Throughput uses the nominal file size, so bytes sent again do not make the push look faster.
    state.SetBytesProcessed(static_cast<std::int64_t>(files) * kFileSize);
}
BENCHMARK(PushTenLocales)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
