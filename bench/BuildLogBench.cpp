// 100,000 lines of xcodebuild output streaming into the shown Build & Upload sheet, offscreen: the
// longest gap between ticks of a 16 ms GUI timer while the archive runs (the stand-in launcher's
// xcodebuild floods its output, then the export fails so the run ends). The floor, measured in the same
// run, is the longest gap while the same reader writes the same lines to a sink that shows nothing;
// "ratioToFloor" is their ratio (goal at most 3). "queuedPerLineGapMs" is the gap when every line is
// one queued call into a shown log list, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include "Core/Build/BuildPipeline.hpp"
#include "Core/Foundation/Files.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/BuildController.hpp"
#include "Vantrel/BuildUpload/BuildLogModel.hpp"
#include "Vantrel/BuildUpload/Views/BuildSheet.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int lineCount = 100'000;

// The longest gap between ticks of a 16 ms timer on the GUI thread until `finished` holds.
double longestGapWhile(const std::function<bool()>& finished) {
    QTimer ticks;
    ticks.setInterval(16);
    auto last = Clock::now();
    double longest = 0;
    QEventLoop loop;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (finished())
            loop.quit();
    });
    ticks.start();
    loop.exec();
    return longest;
}

// A project whose archive prints `lineCount` compile lines and whose export fails.
struct FloodingProject {
    vantrel::testing::TemporaryFolder work;
    vantrel::testing::StandInXcrun xcrun;
    fs::path project = work.path() / "App.xcodeproj";

    FloodingProject() {
        xcrun.answer("xcodebuild",
                     "for a in \"$@\"; do [ \"$a\" = -exportArchive ] && exit 70; done\n"
                     "awk 'BEGIN { for (i = 1; i <= " +
                         std::to_string(lineCount) +
                         "; i++) printf \"SwiftCompile normal arm64 Compiling File%d.swift\\n\", i }'\n"
                         "while [ $# -gt 0 ]; do [ \"$1\" = -archivePath ] && mkdir -p \"$2\"; "
                         "shift; done\n");
        xcrun.answer("agvtool", vantrel::testing::StandInXcrun::workingAgvtool);
        files::createFolders(project);
        files::writeFileAtomically(project / "project.pbxproj", "{}\n", 0644);
        files::writeFileAtomically(work.path() / "marketing", "1.0\n", 0644);
        files::writeFileAtomically(work.path() / "build", "7\n", 0644);
    }

    BuildPlan plan() const {
        BuildPlan plan;
        plan.projectURL = project;
        plan.scheme = "App";
        plan.configuration = "Release";
        plan.exportMethod = "app-store";
        plan.workdir = work.path() / "floor";
        plan.cleanWorkdir = true;
        return plan;
    }
};

// The same archive read on a thread of its own, each line handed to `sink` there.
double gapWhileArchivingOnAThread(
    const FloodingProject& project, const BuildPipeline::LogHandler& sink,
    const std::function<bool()>& delivered = [] { return true; }) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
        BuildPipeline().archive(project.plan(), sink);
        done = true;
    });
    const double gap = longestGapWhile([&] { return done && delivered(); });
    reader.join();
    return gap;
}

void BM_StreamBuildLogIntoTheSheet(benchmark::State& state) {
    vantrel::bench::offscreenApplication();
    FloodingProject project;
    QTemporaryDir settingsFolder;
    AppSettings settings(settingsFolder.filePath("settings.ini"));
    const MCPBuildConfigStore mirror("bench.service", project.work.path() / "mirror");
    ManagedApp app;
    app.id = "0a1b2c3d-0000-4000-8000-000000000001";
    app.bundleId = "com.x.notes";
    app.displayName = "Notes";
    app.appStoreId = "123";
    BuildConfig config;
    config.projectPath = project.project.string();
    config.scheme = "App";
    BuildConfigStore(settings, mirror).save(config, app.bundleId, TargetPlatform::iOS);
    auto client = std::make_shared<vantrel::testing::FakeASCClient>();
    client->setHandler<std::vector<ASCResource<BuildAttributes>>>(
        "getRecentBuilds", [](const JSON&) { return std::vector<ASCResource<BuildAttributes>>{}; });
    client->setHandler<std::vector<ASCResource<AppStoreVersionAttributes>>>(
        "getEditableAppStoreVersions",
        [](const JSON&) { return std::vector<ASCResource<AppStoreVersionAttributes>>{}; });

    StoreChanges changes;
    for (auto _ : state) {
        const double floor = gapWhileArchivingOnAThread(project, [](std::string_view, BuildStage) {});

        BuildController::Services services{.pool = WorkerPool::shared()};
        services.settings = &settings;
        services.scheduler = &QtScheduler::shared();
        services.clients = [client](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
            return client;
        };
        services.loadKey = [](const std::string&) {
            return ASCCredentialsLoader::RawCredentials{"K", "I", "P"};
        };
        services.mirror = mirror;
        services.buildsBase = project.work.path() / "Builds";
        services.changes = &changes;
        BuildController controller(app, std::move(services));
        BuildSheet sheet(controller, {&QtScheduler::shared(), nullptr, nullptr}, nullptr, nullptr);
        sheet.resize(760, 640);
        sheet.show();
        QApplication::processEvents();
        controller.startBuild();
        const double shown = longestGapWhile([&] { return !controller.isBusy(); });

        BuildLogModel model;
        QListView list;
        list.setUniformItemSizes(true);
        list.setModel(&model);
        list.resize(760, 400);
        list.show();
        std::atomic<int> queued{0}, appended{0};
        const double perLine = gapWhileArchivingOnAThread(
            project,
            [&](std::string_view line, BuildStage stage) {
                ++queued;
                QMetaObject::invokeMethod(
                    &model,
                    [&, entry = BuildLogLine{stage, std::string(line), false}] {
                        model.append({entry});
                        list.scrollToBottom();
                        ++appended;
                    },
                    Qt::QueuedConnection);
            },
            [&] { return appended == queued; });

        state.counters["sheetGapMs"] = shown;
        state.counters["floorGapMs"] = floor;
        state.counters["ratioToFloor"] = floor > 0 ? shown / floor : 0;
        state.counters["queuedPerLineGapMs"] = perLine;
        state.counters["lines"] = static_cast<double>(controller.log().lines().size());
    }
}
BENCHMARK(BM_StreamBuildLogIntoTheSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::app
