/*
 * Checks how job status records are written to JSON and read back. The tests start from a minimal
 * record or a default status, change some members and convert in one or both directions. Absent
 * optional members are left out on writing, unknown ones are ignored on reading, and a malformed
 * known one makes the whole read fail.
 */
#include <gtest/gtest.h>

#include "Server/Jobs/JobRecords.hpp"

namespace vantrel::mcp {
namespace {

JobStatus readStatus(const std::string& text) {
    const JSON document = JSON::parse(text);
    return JSONReader(document).as<JobStatus>();
}

// Holds the seven keys that are written for a status without optionals, so a test can alter one of
// them or add another.
const char* kMinimalStatus =
    R"({"id":"abcdefabcdef","tool":"t","state":"queued","log":[],"cancelRequested":false,
                                  "createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:01Z"})";

TEST(JobRecordsTest, AStatusWithoutOptionalsHasExactlySevenKeys) {
    JobStatus status;
    status.id = "abcdefabcdef";
    status.tool = "t";
    status.createdAt = "2026-01-01T00:00:00Z";
    status.updatedAt = "2026-01-01T00:00:01Z";
    std::vector<std::string> keys;
    // Kept in a variable because items() refers to the object; called on a temporary, it would
    // leave the loop with a dangling reference.
    const JSON encoded = toJSON(status);
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cancelRequested", "createdAt", "id", "log", "state", "tool",
                                              "updatedAt"}));
    // An empty log is written as an empty array and not left out.
    EXPECT_EQ(toJSON(status)["log"], JSON::array());
}

TEST(JobRecordsTest, RoundTripsEveryMember) {
    JobStatus status = readStatus(kMinimalStatus);
    status.state = JobState::running;
    status.stage = "Archiving";
    status.progress = JobProgress{2, 10, "half"};
    status.log.push_back({"2026-01-01T00:00:02Z", JobLogEntry::Level::warn, "careful"});
    status.result = "r";
    status.error = "e";
    status.cancelRequested = true;
    status.workerPid = 4242;
    status.startedAt = "s";
    status.finishedAt = "f";
    // Goes through text, so parsing is covered as well as the conversion.
    const JobStatus back = readStatus(toJSON(status).dump());
    EXPECT_EQ(toJSON(back), toJSON(status));
    // Comparing two JSON forms would miss a member that is never written, so progress and log are
    // also compared as decoded values.
    EXPECT_EQ(back.progress, (JobProgress{2, 10, "half"}));
    EXPECT_EQ(back.log, status.log);
}

TEST(JobRecordsTest, ProgressTotalIsOptional) {
    // Without a total the key is omitted on writing; on reading, a missing key and an explicit
    // null mean the same.
    EXPECT_FALSE(toJSON(JobProgress{3, std::nullopt, "m"}).contains("total"));
    for (const char* text :
         {R"({"completed":3,"message":"m"})", R"({"completed":3,"message":"m","total":null})"}) {
        const JSON document = JSON::parse(text);
        EXPECT_EQ(JSONReader(document).as<JobProgress>().total, std::nullopt);
    }
}

// Each parameter names a key of the minimal status and the value to put there; a discarded JSON
// value means the key is erased instead.
class UnreadableStatusTest : public ::testing::TestWithParam<std::pair<std::string, JSON>> {};

TEST_P(UnreadableStatusTest, FailsAsAWhole) {
    JSON document = JSON::parse(kMinimalStatus);
    if (GetParam().second.is_discarded()) {
        document.erase(GetParam().first);
    } else {
        document[GetParam().first] = GetParam().second;
    }
    EXPECT_THROW(readStatus(document.dump()), JSONDecodeError) << document.dump();
}

// 2147483648 is 2^31, one more than a signed 32-bit integer holds. A null log is rejected, whereas
// a null stage is accepted in the next test. The last case shows that an optional member of the
// wrong type also fails the read.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStatusTest,
    ::testing::Values(std::pair<std::string, JSON>{"state", "paused"},
                      std::pair<std::string, JSON>{"state", "canceled"},
                      std::pair<std::string, JSON>{"log", JSON(JSON::value_t::discarded)},
                      std::pair<std::string, JSON>{"log", nullptr},
                      std::pair<std::string, JSON>{"workerPid", 2147483648LL},
                      std::pair<std::string, JSON>{"cancelRequested", "false"},
                      std::pair<std::string, JSON>{
                          "log", JSON::parse(R"([{"timestamp":"t","level":"debug","message":"m"}])")},
                      std::pair<std::string, JSON>{"stage", 5}));

TEST(JobRecordsTest, UnknownKeysAreIgnoredAndDroppedOnWrite) {
    JSON document = JSON::parse(kMinimalStatus);
    document["extra"] = 1;
    // Null in an optional member reads as absent.
    document["stage"] = nullptr;
    const auto status = readStatus(document.dump());
    EXPECT_EQ(status.stage, std::nullopt);
    EXPECT_FALSE(toJSON(status).contains("extra"));
}

TEST(JobRecordsTest, TerminalStates) {
    JobStatus status;
    for (const auto& [state, terminal] :
         std::vector<std::pair<JobState, bool>>{{JobState::queued, false},
                                                {JobState::running, false},
                                                {JobState::succeeded, true},
                                                {JobState::failed, true},
                                                {JobState::cancelled, true}}) {
        status.state = state;
        EXPECT_EQ(status.isTerminal(), terminal) << rawValue(state);
        // The raw text of each state must lead back to the same state, or a stored status would
        // change when read.
        EXPECT_EQ(jobStateFromRaw(rawValue(state)), state);
    }
}

}  // namespace
}  // namespace vantrel::mcp
