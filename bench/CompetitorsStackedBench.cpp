// The stacked comparison offscreen at 980 × 1300 while the rivals' lookups answer one by one, each
// with a description and eleven screenshots: the time a delivered answer holds the GUI thread (its card
// redrawn, the column laid out again), at 200 competitors against the same work at 20 measured in the
// same run. Reports each size's milliseconds per answer and their ratio (the goal is at most 2: the
// view at 200 answers as it does at 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Competitors/Views/CompetitorsStackedView.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/Vantrel/Competitors/CompetitorsWorld.hpp"

namespace vantrel::app {
namespace {

using Steady = std::chrono::steady_clock;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ScriptedAnswer;

std::string competitorID(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

std::string lookupOf(const std::string& appId) {
    std::string shots;
    for (int n = 0; n < 11; ++n)
        shots +=
            std::string(n ? "," : "") + "\"https://cdn.example/" + appId + "/" + std::to_string(n) + ".png\"";
    return R"({"resultCount":1,"results":[{"trackId":)" + appId + R"(,"trackName":"App )" + appId +
           R"(","sellerName":"Quiet Labs","primaryGenreName":"Productivity","averageUserRating":4.5,)"
           R"("userRatingCount":1234,"description":"Plan the day in a calm list with reminders, tags and a )"
           R"(widget that shows what is next.","screenshotUrls":[)" +
           shots + "]}]}";
}

void settle() {
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// The mean time one delivered rival lookup holds the GUI thread, with `count` competitors tracked.
double secondsPerAnswer(int count) {
    app::testing::CompetitorsWorld world("100");
    world.itunes.on("GET", "/lookup", [](const RecordedRequest& request) {
        const auto start = request.query.find("id=") + 3;
        return ScriptedAnswer{
            200, {}, lookupOf(request.query.substr(start, request.query.find('&', start) - start))};
    });
    world.web.on("GET", "*",
                 {200, {}, R"(<html><p class="subtitle">Jot it down fast</p></html>)", "text/html"});
    for (int n = 0; n < count; ++n)
        world.track(competitorID(n), std::to_string(1000 + n), "Rival " + std::to_string(n),
                    TimePoint(std::chrono::seconds(1000 + n)));
    auto controller = world.makeController();
    AppIconCache icons(std::make_shared<CurlHTTPClient>(), world.pool);
    CompetitorsStackedView view(*controller, nullptr, icons);
    view.resize(980, 1300);
    view.show();
    settle();
    // Our local screenshots, then our lookup and product page.
    for (int job = 0; job < 2; ++job) {
        world.pool.runNext();
        settle();
    }
    double held = 0;
    for (int n = 0; n < count; ++n) {
        world.pool.runNext();  // the lookup itself runs off the GUI thread in the program
        const auto start = Steady::now();
        settle();
        held += std::chrono::duration<double>(Steady::now() - start).count();
    }
    return held / count;
}

void BM_StackedComparisonAnswersAt200AsAt20(benchmark::State& state) {
    bench::offscreenApplication();
    double small = 0;
    double large = 0;
    for (auto _ : state) {
        small = secondsPerAnswer(20);
        large = secondsPerAnswer(200);
    }
    state.counters["answerMsAt20"] = small * 1000;
    state.counters["answerMsAt200"] = large * 1000;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_StackedComparisonAnswersAt200AsAt20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::app
