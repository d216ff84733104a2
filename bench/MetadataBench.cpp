// Metadata pull, diff and push of 40 locales against the stand-in App Store Connect. Beside the time,
// each run reports the App Store Connect requests it made: a pull costs one listing per localization
// kind (plus the AppInfo lookup) whatever the number of locales, a push one write per changed
// localization and kind (plus its listing).
//
// BM_Pull40LocalesAgainstFloor times the pull beside a floor measured in the same run: the same
// requests, their texts written as plain files without temporary files or flushes. Its counter
// "ratioToFloor" is the pull's time over the floor's; the goal is at most 1.5, so a pull costs network
// time, not disk flushes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

// Built once at namespace scope, so the timed loops that pass it to pendingChanges don't pay for
// making the vector.
const std::vector<FieldType> kAllFields(kAllFieldTypes.begin(), kAllFieldTypes.end());

// The version id must stay "ver-1": FortyLocales serves the version localizations under exactly
// that id, and both the pull and its floor ask for them through this context.
PlatformContext benchContext() {
    PlatformContext context;
    context.versionString = "2.4";
    context.appStoreState = "PREPARE_FOR_SUBMISSION";
    context.versionId = "ver-1";
    return context;
}

JSON resource(const std::string& type, const std::string& id, JSON attributes) {
    return JSON{{"type", type}, {"id", id}, {"attributes", std::move(attributes)}};
}

// A stand-in App Store Connect serving one app with all 40 App Store locales.
struct FortyLocales {
    // Fills two arrays with one localization of each kind per locale and registers them as single
    // documents after the loop, so one GET returns every locale. The ids tie the routes together:
    // the appInfos listing yields "info-1", which is the id in the path of the name and subtitle
    // listing.
    FortyLocales() {
        setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);
        JSON versions = JSON::array(), infos = JSON::array();
        for (const auto code : AppleLocales::all) {
            const std::string locale(code);
            // The 3,000-character description makes up most of each locale's payload; the other
            // texts are a few words each.
            versions.push_back(resource("appStoreVersionLocalizations", "loc-" + locale,
                                        {{"locale", locale},
                                         {"description", std::string(3000, 'd')},
                                         {"keywords", "notes,memo,journal"},
                                         {"promotionalText", "Now with folders"},
                                         {"whatsNew", "Fixes and improvements."}}));
            infos.push_back(resource("appInfoLocalizations", "info-" + locale,
                                     {{"locale", locale}, {"name", "Notes"}, {"subtitle", "Quick notes"}}));
            // Only version localizations get a PATCH route, which covers the promotional text the
            // push benchmark edits. A benchmark that pushes names or subtitles needs a matching
            // route for "info-" ids.
            asc.serveDocument("PATCH", "/v1/appStoreVersionLocalizations/loc-" + locale,
                              JSON{{"data", resource("appStoreVersionLocalizations", "loc-" + locale,
                                                     {{"locale", locale}})}});
        }
        asc.serveDocument("GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
                          JSON{{"data", versions}});
        asc.serveDocument(
            "GET", "/v1/apps/123456/appInfos",
            JSON{{"data", {resource("appInfos", "info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}})}}});
        asc.serveDocument("GET", "/v1/appInfos/info-1/appInfoLocalizations", JSON{{"data", infos}});
    }

    // Must stay declared before the client: members are initialized in declaration order, and the
    // client is made from this object. Destruction runs in reverse, so the client goes first.
    testing::StandInASC asc;
    ASCClient client = asc.makeClient();
};

// Takes the total over the whole run; kAvgIterations makes the library divide it by the iteration
// count.
void reportRequests(benchmark::State& state, std::size_t requests, const char* name) {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}

void BM_Pull40Locales(benchmark::State& state) {
    FortyLocales service;
    testing::TemporaryFolder temp;
    const MetadataStore store{MetadataFolder(temp.path())};
    const auto context = benchContext();
    // Taken after the setup and subtracted at the end, so the counter holds only the requests made
    // by the loop.
    const auto before = service.asc.requests().size();
    for (auto _ : state) {
        const auto summary = store.pull(service.client, "123456", context);
        benchmark::DoNotOptimize(summary.writtenFields);
    }
    reportRequests(state, service.asc.requests().size() - before, "requestsPerPull");
}
BENCHMARK(BM_Pull40Locales)->Unit(benchmark::kMillisecond);

// An absent text still produces an empty file, so the floor writes the same number of files
// whichever attributes are missing.
void writePlain(const std::filesystem::path& file, const std::optional<std::string>& text) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is closed at the end of this statement and its cost
    // falls inside the measured time.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text.value_or("");
}

// The floor: the pull's requests, each text written to the working and the shadow file directly.
void floorPull(const ASCClient& client, const MetadataFolder& folder, const PlatformContext& context) {
    // Writes two files per text. With 40 locales of four version texts and two app texts, one
    // floor pull makes 40 × 6 × 2 = 480 files from three requests.
    const auto both = [&](const std::string& locale, FieldType field,
                          const std::optional<std::string>& text) {
        writePlain(folder.fileURL(locale, field), text);
        writePlain(folder.shadowURL(locale, field), text);
    };
    for (const auto& l : client.getAppStoreVersionLocalizations(context.versionId)) {
        const auto& a = l.attributes;
        both(a.locale, FieldType::description, a.description);
        both(a.locale, FieldType::keywords, a.keywords);
        both(a.locale, FieldType::promotionalText, a.promotionalText);
        both(a.locale, FieldType::releaseNotes, a.whatsNew);
    }
    // Without an editable AppInfo the floor skips names and subtitles, and its time would then
    // cover fewer files and one request less.
    if (const auto info = client.getEditableAppInfo("123456")) {
        for (const auto& l : client.getAppInfoLocalizations(info->id)) {
            both(l.attributes.locale, FieldType::name, l.attributes.name);
            both(l.attributes.locale, FieldType::subtitle, l.attributes.subtitle);
        }
    }
}

void BM_Pull40LocalesAgainstFloor(benchmark::State& state) {
    FortyLocales service;
    // Separate folders keep the pull and the floor from overwriting each other's files. Both reuse
    // their folder across iterations, so only the first round creates files.
    testing::TemporaryFolder pullTemp, floorTemp;
    const MetadataStore store{MetadataFolder(pullTemp.path())};
    const MetadataFolder floorFolder(floorTemp.path());
    const auto context = benchContext();
    using Clock = std::chrono::steady_clock;
    Clock::duration pullTime{}, floorTime{};
    // The two are timed back to back in every iteration, so a slow spell of the machine tends to
    // touch both sides. The middle reading ends the pull and starts the floor, leaving no gap
    // between them.
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(store.pull(service.client, "123456", context).writtenFields);
        const auto middle = Clock::now();
        floorPull(service.client, floorFolder, context);
        pullTime += middle - start;
        floorTime += Clock::now() - middle;
    }
    // Both sums cover the same iterations, so their ratio needs no division by the count. The
    // benchmark's own reported time is pull and floor together.
    state.counters["ratioToFloor"] =
        std::chrono::duration<double>(pullTime).count() / std::chrono::duration<double>(floorTime).count();
}
BENCHMARK(BM_Pull40LocalesAgainstFloor)->Unit(benchmark::kMillisecond);

void BM_DiffAndPushOneFieldPerLocale(benchmark::State& state) {
    FortyLocales service;
    testing::TemporaryFolder temp;
    const MetadataStore store{MetadataFolder(temp.path())};
    const auto context = benchContext();
    // Fills the folder before timing, so that later diffs find the edits made here and not 40
    // locales of missing texts.
    store.pull(service.client, "123456", context);
    std::size_t requests = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number makes every round's text new, so each locale has a change to push even
        // after the previous round's push.
        ++round;
        for (const auto code : AppleLocales::all)
            store.folder().write("Now with folders, round " + std::to_string(round), code,
                                 FieldType::promotionalText);
        // Read while the clock is paused and before the push, so the difference taken below
        // belongs to this round alone.
        const auto before = service.asc.requests().size();
        state.ResumeTiming();

        // Diff and push are timed together; writing the edits and counting requests stay outside
        // the clock.
        const auto changes = MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields);
        const auto outcomes = store.push(service.client, "123456", changes, context, "en-US");
        benchmark::DoNotOptimize(outcomes.size());

        state.PauseTiming();
        requests += service.asc.requests().size() - before;
        // Guards the meaning of the figures: with more or fewer than one change per locale, the
        // time and requestsPerPush would describe another workload.
        if (changes.size() != AppleLocales::all.size())
            state.SkipWithError("expected one change per locale");
        state.ResumeTiming();
    }
    reportRequests(state, requests, "requestsPerPush");
}
BENCHMARK(BM_DiffAndPushOneFieldPerLocale)->Unit(benchmark::kMillisecond);

// Keywords are edited once, before the loop, and nothing is pushed, so each iteration compares the
// same state: "Edited" against the pulled "notes,memo,journal" in every locale. The diff still
// looks at all fields, not just the edited one.
void BM_Diff40Locales(benchmark::State& state) {
    FortyLocales service;
    testing::TemporaryFolder temp;
    const MetadataStore store{MetadataFolder(temp.path())};
    store.pull(service.client, "123456", benchContext());
    for (const auto code : AppleLocales::all)
        store.folder().write("Edited", code, FieldType::keywords);
    for (auto _ : state) {
        const auto changes = MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields);
        benchmark::DoNotOptimize(changes.size());
    }
}
BENCHMARK(BM_Diff40Locales)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
