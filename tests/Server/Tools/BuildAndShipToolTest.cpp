#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Core/Build/BuildError.hpp"
#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Foundation/Files.hpp"
#include "Server/Jobs/JobLauncher.hpp"
#include "Server/Jobs/JobRunner.hpp"
#include "Server/Tools/BuildAndShipTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::FakeASCClient;
using vantrel::testing::ScopedEnvironment;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;

const std::string kFakeXcrun = std::string(VANTREL_SERVER_TEST_DATA) + "/fake-xcrun";

std::vector<std::string> lines(const fs::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

ASCResource<BuildAttributes> build(std::string id, std::string number, std::string state) {
    ASCResource<BuildAttributes> b;
    b.id = std::move(id);
    b.attributes.version = std::move(number);
    b.attributes.processingState = std::move(state);
    return b;
}

class BuildAndShipToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.path() / "src" / "Notes.xcodeproj");
        fs::create_directories(dir_.path() / "run");
        BuildConfig config;
        config.projectPath = project().string();
        config.scheme = "Notes";
        config.configuration = "";
        config.exportMethod = "";
        configs_.upsert(config, "com.x.notes", TargetPlatform::iOS);
        services_.configs = configs_;
        services_.loadKey = [] {
            return RawASCCredentials{"KEY123", "issuer-1", "-----BEGIN PRIVATE KEY-----"};
        };
        client_.setHandler<Apps>(
            "getApps", [](const JSON&) { return Apps{testing::app("100", "Notes", "com.x.notes")}; });
        store_.create(JobSpec{kJob, "vantrel_build_and_ship", "{}", "2026-01-01T00:00:00Z"});
    }
    fs::path project() const { return dir_.path() / "src" / "Notes.xcodeproj"; }
    // Where the jobs of Notes for iOS keep their archives and packages.
    fs::path shipFolder() const { return dir_.path() / "src" / "vantrel-ship" / "com.x.notes" / "ios"; }
    ToolOutcome work(const std::string& arguments, const std::string& job = kJob) {
        ProgressEmitter progress(store_, job);
        return BuildAndShipTool::runWithProgress(client_, JSONValue::parse(arguments), progress, store_, job,
                                                 services_);
    }
    std::vector<std::string> logMessages() const {
        std::vector<std::string> out;
        const auto status = store_.loadStatus(kJob);
        for (const auto& entry : status->log)
            out.push_back(entry.message);
        return out;
    }
    std::size_t stagedFolders() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(dir_.path() / "run"))
            n += entry.path().filename().string().rfind("vantrel-mcp-altool-", 0) == 0;
        return n;
    }

    static constexpr const char* kJob = "ship_abcdefghijkl";
    vantrel::testing::TemporaryFolder dir_;
    ScopedEnvironment xcrun_{"VANTREL_XCRUN", kFakeXcrun};
    ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", (dir_.path() / "run").string()};
    ScopedEnvironment log_{"FAKE_XCRUN_LOG", (dir_.path() / "xcrun.log").string()};
    ScopedEnvironment secret_{"VANTREL_ASC_KEY_PEM", "-----BEGIN PRIVATE KEY-----"};
    MCPBuildConfigStore configs_{"test.service", dir_.path() / "support"};
    JobStore store_{"test.service", dir_.path() / "jobs"};
    FakeASCClient client_;
    BuildAndShipServices services_;
};

TEST_F(BuildAndShipToolTest, ArchivesExportsAndUploadsWithAStagedKeyThatIsGoneAfterwards) {
    const auto outcome = work(R"({"app":"Notes"})");
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    const JSON result = JSON::parse(outcome.text);
    EXPECT_EQ(result["plan"]["configuration"], "Release");
    EXPECT_EQ(result["plan"]["exportMethod"], "app-store");
    EXPECT_EQ(result["plan"]["platform"], "ios");
    EXPECT_EQ(result["ipaURL"], (shipFolder() / kJob / "export-ios" / "App.ipa").string());
    // The job's folder stays: the archive (with its debug symbols) and the package are where it says.
    EXPECT_EQ(result["archiveURL"], (shipFolder() / kJob / "Notes-ios.xcarchive").string());
    EXPECT_TRUE(fs::exists(shipFolder() / kJob / "Notes-ios.xcarchive" / "Info.plist"));
    EXPECT_TRUE(fs::is_regular_file(result["ipaURL"].get<std::string>()));
    EXPECT_FALSE(result.contains("submit"));
    EXPECT_NE(result["summary"].get<std::string>().find("Shipped Notes (iOS): archive "), std::string::npos);

    const auto calls = lines(dir_.path() / "xcrun.log");
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls)
        EXPECT_NE(call.find("|clean|"), std::string::npos) << call;  // no secret reached a child
    EXPECT_NE(calls[2].find("altool --upload-app"), std::string::npos);
    EXPECT_EQ(stagedFolders(), 0u);
    EXPECT_EQ(logMessages(),
              (std::vector<std::string>{"Resolving app on ASC", "Archiving (xcodebuild)", logMessages()[2],
                                        "Exporting .ipa", logMessages()[4],
                                        "Uploading to App Store Connect (altool)", logMessages()[6]}));
    EXPECT_EQ(logMessages()[2].rfind("Archive complete (", 0), 0u);
}

// A weekly ship must not fill the disk: each success keeps its own folder and removes the other
// finished jobs' folders of the app and platform; a job still queued keeps its folder, and so do other
// platforms and apps.
TEST_F(BuildAndShipToolTest, ASuccessKeepsOnlyTheLatestFinishedJobFolderOfItsAppAndPlatform) {
    const std::string first = "ship_aaaaaaaaaaaa", failed = "ship_bbbbbbbbbbbb", last = "ship_cccccccccccc",
                      queued = "ship_dddddddddddd";
    for (const auto& id : {first, failed, last, queued})
        store_.create(JobSpec{id, "vantrel_build_and_ship", "{}", "2026-01-01T00:00:00Z"});
    const auto finish = [&](const std::string& id, JobState state) {
        store_.update(id, [state](JobStatus& status) { status.state = state; });
    };
    const fs::path ship = dir_.path() / "src" / "vantrel-ship";
    fs::create_directories(shipFolder() / queued);
    fs::create_directories(ship / "com.x.notes" / "macos" / "ship_eeeeeeeeeeee");
    fs::create_directories(ship / "com.x.other" / "ios" / "ship_ffffffffffff");

    ASSERT_FALSE(work(R"({"app":"Notes"})", first).isError());
    finish(first, JobState::succeeded);
    {
        ScopedEnvironment failing("FAKE_XCRUN_FAIL", "upload");
        EXPECT_THROW(work(R"({"app":"Notes"})", failed), BuildError);
        finish(failed, JobState::failed);
    }
    EXPECT_TRUE(fs::exists(shipFolder() / first)) << "a failed job removed the last shipped build";
    const JSON result = JSON::parse(work(R"({"app":"Notes"})", last).text);

    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(shipFolder()))
        kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{last, queued}));
    EXPECT_TRUE(fs::is_regular_file(result["ipaURL"].get<std::string>()));
    EXPECT_TRUE(fs::exists(ship / "com.x.notes" / "macos" / "ship_eeeeeeeeeeee"));
    EXPECT_TRUE(fs::exists(ship / "com.x.other" / "ios" / "ship_ffffffffffff"));
}

TEST_F(BuildAndShipToolTest, AProjectPathSavedWithATrailingSeparatorBuildsBesideTheProject) {
    BuildConfig config;
    config.projectPath = project().string() + "/";
    config.scheme = "Notes";
    configs_.upsert(config, "com.x.notes", TargetPlatform::iOS);
    const JSON result = JSON::parse(work(R"({"app":"Notes"})").text);
    EXPECT_EQ(result["plan"]["projectPath"], project().string());
    const std::string ipa = result["ipaURL"];
    EXPECT_EQ(ipa.rfind((dir_.path() / "src" / "vantrel-ship").string() + "/", 0), 0u) << ipa;
    EXPECT_FALSE(fs::exists(project() / "vantrel-ship"));
}

// Job A's export is held while job B of the same app archives, exports and uploads; each archive
// takes the next build number and each package carries its archive's.
constexpr const char* kNumberedXcodebuild = R"(
while [ $# -gt 0 ]; do
  case "$1" in -archivePath) archive=$2 ;; -exportPath) out=$2 ;; -exportArchive) exporting=1 ;; esac
  shift
done
if [ -z "$exporting" ]; then
  n=$(( $(cat "$DIR/counter" 2>/dev/null || echo 41) + 1 )); echo $n >"$DIR/counter"
  mkdir -p "$archive" && echo $n >"$archive/number"
  exit 0
fi
if [ ! -e "$DIR/export-held" ]; then
  : >"$DIR/export-held"
  while [ ! -e "$DIR/go" ]; do sleep 0.05; done
fi
mkdir -p "$out" && cp "$archive/number" "$out/App.ipa"
)";

TEST_F(BuildAndShipToolTest, TwoJobsOfOneAppBuildAndUploadTheirOwnBinaries) {
    vantrel::testing::StandInXcrun xcrun;
    const fs::path dir = dir_.path();
    const std::string setDir = "DIR='" + dir.string() + "'\n";
    xcrun.answer("xcodebuild", setDir + kNumberedXcodebuild);
    xcrun.answer("altool",
                 setDir +
                     "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && cat \"$2\" >>\"$DIR/uploaded\"; shift; done\n"
                     "echo '{\"success-message\":\"No errors uploading\"}'\n");
    const std::string second = "ship_bbbbbbbbbbbb";
    store_.create(JobSpec{second, "vantrel_build_and_ship", "{}", "2026-01-01T00:00:00Z"});

    std::optional<ToolOutcome> first;
    std::exception_ptr firstFailure;
    std::thread held([&] {
        try {
            first = work(R"({"app":"Notes"})");
        } catch (...) {
            firstFailure = std::current_exception();
        }
    });
    while (!fs::exists(dir / "export-held") && !firstFailure)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto other = work(R"({"app":"Notes"})", second);
    files::writeFileAtomically(dir / "go", "go");
    held.join();
    ASSERT_FALSE(firstFailure);
    ASSERT_TRUE(first && !first->isError() && !other.isError());

    EXPECT_EQ(lines(dir / "uploaded"), (std::vector<std::string>{"43", "42"}));
    const fs::path ship = shipFolder();
    EXPECT_EQ(JSON::parse(first->text)["ipaURL"], (ship / kJob / "export-ios" / "App.ipa").string());
    EXPECT_EQ(JSON::parse(other.text)["ipaURL"], (ship / second / "export-ios" / "App.ipa").string());
    EXPECT_EQ(files::readFileIfExists(ship / kJob / "export-ios" / "App.ipa"), "42\n");
    EXPECT_EQ(files::readFileIfExists(ship / second / "export-ios" / "App.ipa"), "43\n");
}

TEST_F(BuildAndShipToolTest, SubmitsTheBuildItUploadedAndReportsAFailedSubmissionInTheResult) {
    client_.setHandler<Versions>("getEditableAppStoreVersions",
                                 [](const JSON&) { return Versions{testing::version("v1", "IOS", "2.0")}; });
    // The version's older build 41 is VALID at once; this run archived 42, which is waited for.
    client_.enqueueAnswer<Builds>("getRecentBuilds", Builds{build("b41", "41", "VALID")});
    client_.enqueueAnswer<Builds>("getRecentBuilds",
                                  Builds{build("b42", "42", "VALID"), build("b41", "41", "VALID")});
    auto clock = std::make_shared<testing::ManualClock>();
    services_.pacing.clock = clock;
    services_.pacing.sleeper = std::make_shared<vantrel::testing::RecordingSleeper>();
    {
        ScopedEnvironment number("FAKE_XCRUN_BUILD", "42");
        const JSON result = JSON::parse(work(R"({"app":"Notes","submit":true,"poll_minutes":1})").text);
        EXPECT_EQ(result["submit"]["buildId"], "b42");
        EXPECT_NE(result["summary"].get<std::string>().find(" Submitted v2.0 for review — Apple will email"),
                  std::string::npos);
        EXPECT_EQ(logMessages().back(), "Submitted for review.");
    }

    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b42", "42", "INVALID")}; });
    const JSON failed = JSON::parse(work(R"({"app":"Notes","submit":true})").text);
    EXPECT_EQ(failed["submit"]["submitted"], false);
    EXPECT_EQ(failed["submit"]["error"],
              "Invalid argument: Newest build for v2.0 on IOS entered terminal state INVALID. Fix the build "
              "(signing, entitlements, export compliance) and re-upload before submitting.");
    EXPECT_NE(failed["summary"].get<std::string>().find(" Submit-for-review FAILED: "), std::string::npos);
}

// Runs the real tools and hands each line to `onLine` first, on the run's own thread, as it arrives.
class LineWatchingRunner final : public ProcessRunner {
public:
    explicit LineWatchingRunner(std::function<void(std::string_view)> onLine) : onLine_(std::move(onLine)) {}
    Result run(const std::string& executable, const std::vector<std::string>& arguments,
               const std::optional<Environment>& environment, const std::optional<fs::path>& cwd,
               const LineHandler& onLine, std::stop_token stop, Capture capture) const override {
        return defaultProcessRunner().run(
            executable, arguments, environment, cwd,
            [&](std::string_view line, Stream stream) {
                onLine_(line);
                if (onLine)
                    onLine(line, stream);
            },
            std::move(stop), capture);
    }

private:
    std::function<void(std::string_view)> onLine_;
};

// The cancel is asked for on the archive's first line, and the archive cannot end before the hold is
// given after it: the order is the events', never a clock's.
TEST_F(BuildAndShipToolTest, ACancelDuringTheArchiveEndsAtTheExportCheckpoint) {
    const fs::path hold = dir_.path() / "hold";
    ScopedEnvironment holding("FAKE_XCRUN_HOLD", hold.string());
    const LineWatchingRunner runner([&](std::string_view line) {
        if (!line.starts_with("archiving into "))
            return;
        JobStore(store_).requestCancel(kJob);
        files::writeFileAtomically(hold, "go");
    });
    services_.runner = &runner;
    EXPECT_THROW(work(R"({"app":"Notes"})"), JobCancelledError);
    const auto messages = logMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].rfind("Archive complete (", 0), 0u);
    EXPECT_EQ(messages.back(), "Exporting .ipa");
    EXPECT_EQ(lines(dir_.path() / "xcrun.log").size(), 1u);  // no export ran
    EXPECT_EQ(stagedFolders(), 0u);
}

TEST_F(BuildAndShipToolTest, FailuresKeepNoKeyBehind) {
    {
        ScopedEnvironment failing("FAKE_XCRUN_FAIL", "upload");
        EXPECT_THROW(work(R"({"app":"Notes"})"), BuildError);
        EXPECT_EQ(stagedFolders(), 0u);
    }
    {
        ScopedEnvironment missing("VANTREL_XCRUN", (dir_.path() / "no-xcrun").string());
        try {
            work(R"({"app":"Notes"})");
            ADD_FAILURE() << "no preflight failure";
        } catch (const BuildError& error) {
            EXPECT_EQ(std::string(error.what()), "xcrun not found at " + (dir_.path() / "no-xcrun").string() +
                                                     " — install Xcode command-line tools.");
        }
        EXPECT_EQ(stagedFolders(), 0u);
    }
    fs::remove_all(project());
    EXPECT_EQ(testing::errorText([&] { work(R"({"app":"Notes"})"); }),
              "Invalid argument: Project file at '" + project().string() +
                  "' doesn't exist on disk. Re-pick it in Vantrel settings.");
}

constexpr const char* kWorkingXcodebuild = R"(
while [ $# -gt 0 ]; do
  case "$1" in -archivePath) archive=$2 ;; -exportPath) out=$2 ;; -exportArchive) exporting=1 ;; esac
  shift
done
if [ -z "$exporting" ]; then mkdir -p "$archive"; else mkdir -p "$out" && : >"$out/App.ipa"; fi
)";

// altool logs its refusal behind a time stamp and its process tag, goes on writing and exits 0.
TEST_F(BuildAndShipToolTest, ALoggedRefusalFailsTheJob) {
    vantrel::testing::StandInXcrun xcrun;
    xcrun.answer("xcodebuild", kWorkingXcodebuild);
    xcrun.answer("altool",
                 "printf '\\351 2024-03-01 10:11:12.345 altool[4242:99123] *** Error: Redundant Binary "
                 "Upload.\\n' >&2\n"
                 "yes 'Uploading package: a long stream of progress lines' | head -n 800 >&2\n"
                 "echo '{\"success-message\":\"No errors uploading\"}'\n");
    try {
        work(R"({"app":"Notes"})");
        ADD_FAILURE() << "the refused upload shipped";
    } catch (const BuildError& error) {
        EXPECT_EQ(error.stage(), BuildStage::uploading);
        EXPECT_EQ(error.description(), "Uploading failed (exit 0).\n*** Error: Redundant Binary Upload.");
    }
    EXPECT_EQ(stagedFolders(), 0u);
}

// A refusal behind carriage-return progress and colour codes fails the job too.
TEST_F(BuildAndShipToolTest, ARefusalAfterProgressInColourFailsTheJob) {
    vantrel::testing::StandInXcrun xcrun;
    xcrun.answer("xcodebuild", kWorkingXcodebuild);
    xcrun.answer("altool",
                 R"(printf 'Progress 100%%\r\033[31m*** Error: Redundant Binary Upload.\033[0m\n')");
    try {
        work(R"({"app":"Notes"})");
        ADD_FAILURE() << "the refused upload shipped";
    } catch (const BuildError& error) {
        EXPECT_EQ(error.description(), "Uploading failed (exit 0).\n*** Error: Redundant Binary Upload.");
    }
}

// altool's success answer ships the build whatever a retried chunk said.
TEST_F(BuildAndShipToolTest, ARetriedChunkBesideASuccessAnswerShips) {
    vantrel::testing::StandInXcrun xcrun;
    xcrun.answer("xcodebuild", kWorkingXcodebuild);
    xcrun.answer("altool",
                 "echo 'Package upload failed for chunk 3, retrying (attempt 2 of 3)' >&2;"
                 "echo '{\"success-message\": \"No errors uploading App.ipa\", \"product-errors\": []}'");
    const auto outcome = work(R"({"app":"Notes"})");
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_NE(JSON::parse(outcome.text)["summary"].get<std::string>().find("Shipped Notes (iOS)"),
              std::string::npos);
}

TEST_F(BuildAndShipToolTest, TheStartRecordsAQueuedJobOrAFailedOneWhenNoWorkerStarts) {
    std::string spawned;
    const auto started = BuildAndShipTool::run(JSONValue::parse(R"({"app":"Notes","submit":true})"), store_,
                                               [&](const std::string& id, const JobStore&) { spawned = id; });
    const JSON answer = JSON::parse(started.text);
    const std::string id = answer["jobId"];
    EXPECT_EQ(id.size(), 17u);
    EXPECT_EQ(id.rfind("ship_", 0), 0u);
    EXPECT_EQ(spawned, id);
    EXPECT_EQ(answer["pollHint"]["value"], id);
    EXPECT_EQ(store_.loadSpec(id).argumentsJSON, R"({"app":"Notes","submit":true})");
    EXPECT_EQ(store_.loadStatus(id)->state, JobState::queued);

    const auto refused = BuildAndShipTool::run(JSONValue::parse(R"({"app":"Notes"})"), store_,
                                               [](const std::string&, const JobStore&) {
                                                   throw WorkerStartError("Could not start the worker: gone");
                                               });
    EXPECT_TRUE(refused.isError());
    EXPECT_EQ(refused.text, "Could not start the worker: gone");
    std::size_t failed = 0;
    for (const auto& status : store_.list(50))
        failed += status.state == JobState::failed && status.error == refused.text;
    EXPECT_EQ(failed, 1u);

    EXPECT_EQ(testing::errorText([&] { BuildAndShipTool::run(JSONValue::parse(R"({"app":""})"), store_); }),
              "Invalid argument: missing required string 'app'");
}

TEST(BuildAndShipFormatTest, Durations) {
    EXPECT_EQ(BuildAndShipTool::fmtSec(42.34), "42.3s");
    EXPECT_EQ(BuildAndShipTool::fmtSec(59.96), "60.0s");
    EXPECT_EQ(BuildAndShipTool::fmtSec(60), "1m 0s");
    EXPECT_EQ(BuildAndShipTool::fmtSec(125.9), "2m 5s");
    EXPECT_EQ(BuildAndShipTool::fmtSec(3600), "60m 0s");
}

}  // namespace
}  // namespace vantrel::mcp
