/*
 * Runs the job status, list and cancel tools against a job store on disk and checks the JSON or
 * error text they answer with. The tools get nothing but their arguments, so they and the
 * fixture's `store_` meet through the default store's directory. A test writes a job through
 * `store_`, moves it to the state it needs, then runs a tool and reads the reply. The last test
 * looks at the tool descriptors alone and needs no store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Server/Tools/JobTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

class JobToolsTest : public ::testing::Test {
protected:
    void create(const std::string& id, const std::string& createdAt = "2026-01-01T00:00:00Z") {
        store_.create(JobSpec{id, "vantrel_build_and_ship", "{}", createdAt});
    }
    static JSON reply(const ToolOutcome& outcome) {
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    }
    static JSONValue args(const std::string& text) { return JSONValue::parse(text); }

    // Must stay above `store_`: members are built in the order they are declared, and the default
    // store has to be looked up once the temporary home is in place.
    vantrel::testing::TemporaryHome home_;
    JobStore store_ = JobStore::defaultStore();
};

TEST_F(JobToolsTest, StatusOfANewJobHasOnlyTheAlwaysPresentKeys) {
    create("abcdefghij12");
    const JSON status = reply(JobStatusTool::run(args(R"({"jobId":"abcdefghij12"})")));
    // The whole key list is compared, order included, so unset progress, log and worker pid must
    // be left out of the reply, not sent as null.
    std::vector<std::string> keys;
    for (const auto& [key, value] : status.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cancelRequested", "createdAt", "jobId", "state", "tool",
                                              "updatedAt"}));
    EXPECT_EQ(status["state"], "queued");
    EXPECT_EQ(status["cancelRequested"], false);
}

TEST_F(JobToolsTest, StatusCarriesProgressAndTheLogUnderShortKeys) {
    create("abcdefghij12");
    store_.update("abcdefghij12", [](JobStatus& s) {
        s.state = JobState::running;
        s.progress = JobProgress{2, std::nullopt, "Archiving"};
        s.log.push_back({"2026-01-01T00:00:01Z", JobLogEntry::Level::warn, "slow"});
        s.workerPid = static_cast<std::int32_t>(::getpid());  // a worker that still runs
    });
    const JSON status = reply(JobStatusTool::run(args(R"({"jobId":"abcdefghij12"})")));
    EXPECT_EQ(status["progress"], (JSON{{"completed", 2}, {"message", "Archiving"}}));
    EXPECT_EQ(status["log"], JSON::parse(R"([{"ts":"2026-01-01T00:00:01Z","level":"warn","msg":"slow"}])"));
    EXPECT_EQ(status["workerPid"], ::getpid());
    EXPECT_EQ(status["state"], "running");
}

TEST_F(JobToolsTest, MissingJobsAndBadIdsAreErrors) {
    for (const char* bad : {R"({"jobId":""})", R"({"jobId":42})", "{}"}) {
        // Only the tool that writes refuses a value of another type as such.
        for (const bool writes : {false, true}) {
            // The unary plus turns each lambda into a plain function pointer, which gives both
            // branches one type.
            const auto run = writes ? +[](const JSONValue& a) { return CancelJobTool::run(a); }
                                    : +[](const JSONValue& a) { return JobStatusTool::run(a); };
            // The number 42 is the one input where the tools differ: cancel reports the wrong
            // type, while status treats it like a missing id. An empty string counts as missing
            // for both.
            EXPECT_EQ(testing::errorText([&] { run(args(bad)); }),
                      writes && std::string(bad).find("42") != std::string::npos
                          ? "Invalid argument: jobId must be a string"
                          : "Invalid argument: missing required string 'jobId'")
                << bad;
        }
    }
    for (const std::string id : {"zzzzzzzzzzzz", "../a", "ABCDEFGHIJ12"}) {
        const JSONValue a(JSON{{"jobId", id}});
        EXPECT_EQ(JobStatusTool::run(a).text,
                  "No job with id '" + id + "' on disk. Use vantrel_list_jobs to see recent ids.");
        const auto cancel = CancelJobTool::run(a);
        EXPECT_TRUE(cancel.isError());
        EXPECT_EQ(cancel.text, "No job with id '" + id + "' on disk.");
    }
    // No job is created in this test, so a failed lookup or cancel must not make the directory as
    // a side effect.
    EXPECT_FALSE(std::filesystem::exists(store_.directory()));
}

TEST_F(JobToolsTest, ListHonoursTheLimitAndShowsBriefObjects) {
    EXPECT_EQ(reply(ListJobsTool::run(args("{}"))), (JSON{{"jobs", JSON::array()}}));
    for (int i = 0; i < 30; ++i) {
        char id[16];
        // Eight padded digits give ids of 12 characters, which fit the buffer with the terminator:
        // 7 becomes `job00000007a`.
        std::snprintf(id, sizeof id, "job%08da", i);
        create(id, "2026-01-01T00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z");
    }
    store_.requestCancel("job00000029a");
    const JSON all = reply(ListJobsTool::run(args("{}")));
    EXPECT_EQ(all["count"], 25);
    EXPECT_EQ(all["jobs"][0]["jobId"], "job00000029a");
    EXPECT_EQ(all["jobs"][0]["cancelRequested"], true);
    // A brief row drops `cancelRequested` when it isn't set, unlike the status reply, which
    // carries it even when false.
    EXPECT_FALSE(all["jobs"][1].contains("cancelRequested"));
    EXPECT_FALSE(all["jobs"][1].contains("log"));
    // A fraction is cut, so 2.9 gives 2. A string isn't read as a number and leaves the default of
    // 25, while zero and negative limits give an empty list without `count`. 1e300 doesn't fit a
    // 64-bit integer and must still give 25.
    EXPECT_EQ(reply(ListJobsTool::run(args(R"({"limit":2.9})")))["count"], 2);
    EXPECT_EQ(reply(ListJobsTool::run(args(R"({"limit":"5"})")))["count"], 25);
    EXPECT_EQ(reply(ListJobsTool::run(args(R"({"limit":0})"))), (JSON{{"jobs", JSON::array()}}));
    EXPECT_EQ(reply(ListJobsTool::run(args(R"({"limit":-3})"))), (JSON{{"jobs", JSON::array()}}));
    EXPECT_EQ(reply(ListJobsTool::run(args(R"({"limit":1e300})")))["count"], 25);
}

TEST_F(JobToolsTest, CancelMarksARunningJobAndLeavesAFinishedOne) {
    create("abcdefghij12");
    store_.update("abcdefghij12", [](JobStatus& s) { s.state = JobState::running; });
    const JSON running = reply(CancelJobTool::run(args(R"({"jobId":"abcdefghij12"})")));
    EXPECT_EQ(running["cancelRequested"], true);
    // The timestamp is copied from the reply because it isn't known beforehand; the comparison
    // still pins the level, the message and the absence of further keys.
    EXPECT_EQ(running["log"].back(), (JSON{{"ts", running["log"].back()["ts"]},
                                           {"level", "info"},
                                           {"msg", "Cancellation requested by client."}}));

    create("abcdefghij13");
    // Cancelling a job that has already succeeded is no error: the reply is its status, with no
    // flag set and no log line added.
    store_.update("abcdefghij13", [](JobStatus& s) { s.state = JobState::succeeded; });
    const JSON finished = reply(CancelJobTool::run(args(R"({"jobId":"abcdefghij13"})")));
    EXPECT_EQ(finished["state"], "succeeded");
    EXPECT_EQ(finished["cancelRequested"], false);
    EXPECT_FALSE(finished.contains("log"));
}

TEST(JobToolDescriptorsTest, SchemasNameTheirArguments) {
    EXPECT_EQ(JobStatusTool::descriptor().inputSchema.json()["required"], JSON::array({"jobId"}));
    EXPECT_EQ(CancelJobTool::descriptor().inputSchema.json()["properties"]["jobId"]["description"],
              "Job id to cancel. Required.");
    EXPECT_FALSE(ListJobsTool::descriptor().inputSchema.json().contains("required"));
    EXPECT_EQ(ListJobsTool::descriptor().inputSchema.json()["properties"]["limit"]["type"], "integer");
    for (const auto& descriptor :
         {JobStatusTool::descriptor(), ListJobsTool::descriptor(), CancelJobTool::descriptor()}) {
        EXPECT_FALSE(descriptor.description.ends_with("\n"));
        EXPECT_EQ(descriptor.description.find(" \n"), std::string::npos) << descriptor.name;
    }
    const std::string status = JobStatusTool::descriptor().description;
    // Eleven line breaks make twelve lines, so this number must follow when the description is
    // rewrapped.
    EXPECT_EQ(std::count(status.begin(), status.end(), '\n'), 11);
}

}  // namespace
}  // namespace vantrel::mcp
