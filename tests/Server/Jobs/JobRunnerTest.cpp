/*
 * Runs jobs through JobRunner::runDetached inside the test process and checks the status record
 * left in the store, then starts the built server as a separate worker with spawnDetachedWorker.
 * The fixture's create writes a job under a temporary home, environment supplies credentials and
 * job kinds, and status reads the record back, so a test creates its job before it runs it. A run
 * has ended when runDetached returns, so those tests read the result at once, while the detached
 * worker has to be polled.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "Server/Credentials/CredentialsError.hpp"
#include "Server/Jobs/JobLauncher.hpp"
#include "Server/Jobs/JobRunner.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using Level = JobLogEntry::Level;

class JobRunnerTest : public ::testing::Test {
protected:
    // With no kinds the runner finds no dispatch for a tool, which some tests want. With
    // credentials off the maker throws, so the run fails while the client is made. The last member
    // is an empty stop token, which never asks for a stop; a test that needs one sets env.stop
    // afterwards.
    JobRunner::Environment environment(std::vector<JobKind> kinds = {}, bool credentials = true) {
        ClientMaker maker = [credentials]() -> ClientAndSource {
            if (!credentials)
                throw CredentialsError::missing("nothing configured");
            // A null client is enough because the bodies used here ignore their client argument.
            return ClientAndSource{nullptr, "test"};
        };
        return JobRunner::Environment{store_, maker, std::move(kinds), {}};
    }

    void create(const std::string& tool, const std::string& arguments = R"({"app":"X"})") {
        store_.create(JobSpec{kID, tool, arguments, "2026-01-01T00:00:00Z"});
    }

    // Dereferences the loaded status directly, so the job must have been created first.
    JobStatus status() { return *store_.loadStatus(kID); }

    // Wraps a short body as a job kind and drops the arguments it does not need. The kind is
    // registered under this one tool name, so create must be given the same name for the body to
    // be reached.
    static JobKind kind(std::function<ToolOutcome(ProgressEmitter&, const JSONValue&)> body) {
        return JobKind{
            "vantrel_build_and_ship",
            [body](const std::shared_ptr<ASCClient>&, const JSONValue& arguments, ProgressEmitter& progress,
                   JobStore&, const std::string&, std::stop_token) { return body(progress, arguments); }};
    }

    static constexpr const char* kID = "ship_abcdefghij12";
    // Must stay above store_: members are initialised in declaration order, and store_ asks home_
    // for its data folder.
    vantrel::testing::TemporaryHome home_;
    JobStore store_{"com.quenlow.pondrel", home_.dataHome()};
};

TEST_F(JobRunnerTest, ASucceedingRunRecordsItsResult) {
    create("vantrel_build_and_ship");
    JobRunner::runDetached(
        kID, environment({kind([](ProgressEmitter& progress, const JSONValue& arguments) {
            progress.beginStage("Resolving app on ASC");
            return ToolOutcome::success("built " + arguments.json()["app"].get<std::string>());
        })}));
    const auto s = status();
    EXPECT_EQ(s.state, JobState::succeeded);
    EXPECT_EQ(s.result, "built X");
    // The body began a stage, so an empty stage here shows that the end of the run clears it.
    EXPECT_EQ(s.stage, std::nullopt);
    // runDetached works in the calling process, so the recorded pid is the test's own.
    EXPECT_EQ(s.workerPid, static_cast<std::int32_t>(::getpid()));
    EXPECT_TRUE(s.startedAt && s.finishedAt);
    // One line for the start, one from beginStage and one for the end.
    ASSERT_EQ(s.log.size(), 3u);
    EXPECT_EQ(s.log[0].message, "Worker started (pid " + std::to_string(::getpid()) + ").");
    EXPECT_EQ(s.log[1].message, "Resolving app on ASC");
    EXPECT_EQ(s.log[2].message, "Job completed successfully.");
}

struct OutcomeCase {
    std::string label;
    // Kept as a function so that a throwing case throws inside the run and not while the case list
    // is built.
    std::function<ToolOutcome()> body;
    JobState state;
    std::string error;
    Level level;
    std::string lastLine;
};

// GoogleTest finds this by argument lookup and uses it to show a failing case, as the struct has
// no stream operator.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.label;
}

// Takes WithParamInterface rather than TestWithParam, because JobRunnerTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class JobOutcomeTest : public JobRunnerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(JobOutcomeTest, RecordsTheOutcome) {
    create("vantrel_build_and_ship");
    JobRunner::runDetached(kID, environment({kind([](ProgressEmitter& progress, const JSONValue&) {
                               progress.beginStage("Archiving (xcodebuild)");
                               // GetParam is static, so the lambda can call it without a capture.
                               return GetParam().body();
                           })}));
    const auto s = status();
    EXPECT_EQ(s.state, GetParam().state);
    EXPECT_EQ(s.error, GetParam().error);
    EXPECT_EQ(s.result, std::nullopt);
    EXPECT_EQ(s.stage, std::nullopt);
    EXPECT_EQ(s.log.back().level, GetParam().level);
    EXPECT_EQ(s.log.back().message, GetParam().lastLine);
}

// Covers a returned error, JobCancelledError and another exception. Only the returned error gets
// the "Tool reported failure" line; the cancel logs at info level. The throwing lambdas spell out
// their return type, since one that only throws would deduce void and not convert to the body's
// type.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobOutcomeTest,
    ::testing::Values(OutcomeCase{"toolError", [] { return ToolOutcome::error("no build"); },
                                  JobState::failed, "no build", Level::error,
                                  "Tool reported failure: no build"},
                      OutcomeCase{"cancelled", []() -> ToolOutcome { throw JobCancelledError(); },
                                  JobState::cancelled, "Job cancelled.", Level::info,
                                  "Worker observed cancel request and exited."},
                      OutcomeCase{"threw", []() -> ToolOutcome { throw std::runtime_error("disk full"); },
                                  JobState::failed, "disk full", Level::error, "Worker threw: disk full"}),
    [](const auto& info) { return info.param.label; });

// Both failures come before the tool is looked up: no kinds are registered, yet the recorded
// errors speak of the arguments and the credentials, not of a missing dispatch.
TEST_F(JobRunnerTest, EarlyFailuresEndTheJobFailed) {
    struct Case {
        std::string tool;
        std::string arguments;
        bool credentials;
        std::string errorPrefix;
    };
    for (const auto& c : std::vector<Case>{
             {"vantrel_build_and_ship", "{", true, "Job spec has invalid arguments JSON: "},
             {"vantrel_build_and_ship", "{}", false,
              "Could not create ASC client: App Store Connect credentials not configured: nothing "
              "configured"},
         }) {
        // Each round creates the same id again. The second round still finds one log line, so
        // create starts a fresh status instead of adding to the old one.
        create(c.tool, c.arguments);
        JobRunner::runDetached(kID, environment({}, c.credentials));
        const auto s = status();
        EXPECT_EQ(s.state, JobState::failed) << c.errorPrefix;
        EXPECT_TRUE(s.error->starts_with(c.errorPrefix)) << *s.error;
        EXPECT_EQ(s.log.size(), 1u);  // the start line alone
    }
}

// Once a stop is requested, a thrown error and a returned error both end as cancelled, with their
// own text replaced. A success stays a success, because the work was done before the stop could
// matter.
TEST_F(JobRunnerTest, ARunStoppedBySignalIsCancelledUnlessItFinished) {
    struct Case {
        std::function<ToolOutcome()> end;
        JobState state;
        std::string lastLine;
    };
    for (const auto& c : std::vector<Case>{
             {[]() -> ToolOutcome { throw std::runtime_error("Archiving failed (exit 15)."); },
              JobState::cancelled, "Worker stopped by a signal and exited."},
             {[] { return ToolOutcome::error("no build"); }, JobState::cancelled,
              "Worker stopped by a signal and exited."},
             {[] { return ToolOutcome::success("built"); }, JobState::succeeded,
              "Job completed successfully."},
         }) {
        create("vantrel_build_and_ship");
        // A stop source cannot be reset after request_stop, so each case needs its own.
        std::stop_source signal;
        // Built by hand because kind() hides the stop token. Capturing by reference works since
        // the body runs before runDetached returns, while signal and c still exist.
        auto env =
            environment({JobKind{"vantrel_build_and_ship",
                                 [&](const std::shared_ptr<ASCClient>&, const JSONValue&, ProgressEmitter&,
                                     JobStore&, const std::string&, std::stop_token stop) {
                                     signal.request_stop();  // the signal comes while the tool runs
                                     // Shows that the token handed to the body is tied to the one
                                     // set in the environment.
                                     EXPECT_TRUE(stop.stop_requested());
                                     return c.end();
                                 }}});
        env.stop = signal.get_token();
        JobRunner::runDetached(kID, std::move(env));
        const auto s = status();
        EXPECT_EQ(s.state, c.state) << c.lastLine;
        EXPECT_EQ(s.log.back().message, c.lastLine);
        if (c.state == JobState::cancelled) {
            EXPECT_EQ(s.error, "Job cancelled.");
        }
    }
}

// A missing dispatch is recorded like an error from a tool: the error field holds the bare text
// and the log line puts a prefix before it.
TEST_F(JobRunnerTest, AToolWithoutAJobKindFails) {
    create("vantrel_list_apps");
    JobRunner::runDetached(kID, environment());
    const auto s = status();
    const std::string text =
        "JobRunner has no async dispatch for tool 'vantrel_list_apps'. Add a case to JobRunner.runDetached.";
    EXPECT_EQ(s.state, JobState::failed);
    EXPECT_EQ(s.error, text);
    EXPECT_EQ(s.log.back().level, Level::error);
    EXPECT_EQ(s.log.back().message, "Tool reported failure: " + text);
}

TEST_F(JobRunnerTest, AStatusWithoutItsSpecFails) {
    create("vantrel_build_and_ship");
    // Takes away the spec but leaves the status, so the runner still has a record in which to
    // write the failure.
    std::filesystem::remove(store_.directory() / (std::string(kID) + ".spec.json"));
    JobRunner::runDetached(kID, environment());
    const auto s = status();
    EXPECT_EQ(s.state, JobState::failed);
    EXPECT_TRUE(s.error->starts_with("Could not read job spec: "));
    EXPECT_TRUE(s.startedAt && s.finishedAt && s.workerPid);
    EXPECT_EQ(s.log.size(), 1u);
}

// The id is well formed but was never created. Neither building the store nor running the job may
// leave a folder behind.
TEST_F(JobRunnerTest, AJobWithoutStatusCreatesNoFile) {
    JobRunner::runDetached("abcdefabcdef", environment());
    EXPECT_FALSE(std::filesystem::exists(store_.directory()));
}

// Checks that a generated id passes the store's own test, bare or with a prefix, and that encoding
// drops the spaces and gives the same text again after another parse.
TEST(JobLauncherTest, ShortIdsAndCompactArguments) {
    for (int i = 0; i < 200; ++i) {
        const auto id = shortJobID();
        ASSERT_EQ(id.size(), 12u);
        EXPECT_TRUE(isGeneratedJobID(id)) << id;
        EXPECT_TRUE(isGeneratedJobID("ship_" + id));
    }
    EXPECT_NE(shortJobID(), shortJobID());
    const auto text = jsonEncode(JSONValue::parse(R"({ "app" : "X", "n": [1, 2.5] })"));
    EXPECT_EQ(text, R"({"app":"X","n":[1,2.5]})");
    EXPECT_EQ(JSONValue::parse(text).compactText(), text);
}

// Starts the built server in worker mode for real and waits (bounded) for the job to end.
TEST(JobLauncherTest, TheDetachedWorkerRunsTheJobAndWritesItsLog) {
    vantrel::testing::TemporaryHome home;
    const JobStore store = JobStore::defaultStore();
    const std::string id = "ship_" + shortJobID();
    // Created through a temporary copy, which works on the same folder: the loads through store
    // below see this job.
    JobStore(store).create(JobSpec{id, "vantrel_list_apps", "{}", "2026-01-01T00:00:00Z"});
    spawnDetachedWorker(id, store, VANTREL_MCP_PATH);
    std::optional<JobStatus> status;
    // 600 rounds of 50 ms give the worker about 30 seconds. An empty read counts as not finished
    // yet.
    for (int i = 0; i < 600; ++i) {
        status = store.loadStatus(id);
        if (status && status->isTerminal())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(status && status->isTerminal());
    EXPECT_EQ(status->state, JobState::failed);
    // Either ending is accepted, so the test does not depend on whether the machine has
    // credentials set up.
    EXPECT_TRUE(status->error->starts_with("Could not create ASC client: ") ||
                status->error->starts_with("JobRunner has no async dispatch"))
        << *status->error;
    // A different pid shows that the job ran in another process.
    EXPECT_NE(status->workerPid, static_cast<std::int32_t>(::getpid()));
    const auto logPath = store.workerLogPath(id);
    struct stat info {};
    ASSERT_EQ(::stat(logPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[vantrel-mcp] worker started for job=" + id), std::string::npos) << log;
}

// The first call has a good id and no program, the second a real program and an id that is a path.
// Each must fail on its own.
TEST(JobLauncherTest, AWorkerThatCannotStartIsAnError) {
    vantrel::testing::TemporaryHome home;
    const JobStore store = JobStore::defaultStore();
    EXPECT_THROW(spawnDetachedWorker("abcdefghij12", store, home.home() / "no such program"),
                 WorkerStartError);
    EXPECT_THROW(spawnDetachedWorker("../../etc", store, VANTREL_MCP_PATH), WorkerStartError);
}

}  // namespace
}  // namespace vantrel::mcp
