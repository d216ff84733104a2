/*
 * Checks what ProgressEmitter writes to a job's status and when. Forced reports go out at once,
 * while unforced ones within two seconds of the last write are held and merged into the next
 * write. The manual clock sets those gaps exactly, and each test reads the result back through the
 * store.
 */
#include <gtest/gtest.h>

#include "Server/Jobs/ProgressEmitter.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using Level = JobLogEntry::Level;

class ProgressEmitterTest : public ::testing::Test {
protected:
    // The emitter updates an existing status and does not create one, so the job has to be there
    // first.
    void SetUp() override { store_.create(JobSpec{kID, "t", "{}", "2026-01-01T00:00:00Z"}); }
    JobStatus status() { return *store_.loadStatus(kID); }

    static constexpr const char* kID = "abcdefghij12";
    vantrel::testing::TemporaryHome home_;
    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    JobStore store_{"com.quenlow.pondrel", home_.dataHome(), clock_};
    ProgressEmitter emitter_{store_, kID, clock_};
};

// With no earlier write to be too close to, even an unforced report goes straight to the store.
TEST_F(ProgressEmitterTest, TheFirstReportIsWrittenWithTheDefaultMessage) {
    emitter_.emit(std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt, false);
    const auto s = status();
    EXPECT_EQ(s.progress, (JobProgress{3, std::nullopt, "Working…"}));
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(s.stage, std::nullopt);
}

TEST_F(ProgressEmitterTest, BeginStageResetsCompletedKeepsTotalAndLogs) {
    // Forced but without a message, so it leaves no log line and the stage's line is the only one
    // below.
    emitter_.emit(std::nullopt, std::nullopt, 4, 10, std::nullopt, true);
    emitter_.beginStage("Upload");
    const auto s = status();
    EXPECT_EQ(s.stage, "Upload");
    EXPECT_EQ(s.progress, (JobProgress{0, 10, "Upload"}));
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0].level, Level::info);
    EXPECT_EQ(s.log[0].message, "Upload");
}

// The reports come 1.0 and 1.9 seconds after the stage began, both inside the limit.
TEST_F(ProgressEmitterTest, UnforcedReportsWithinTwoSecondsAreMergedNotWritten) {
    emitter_.beginStage("Archiving");
    clock_->advance(1.0);
    emitter_.emit(std::nullopt, "a", std::nullopt, std::nullopt, std::nullopt, false);
    clock_->advance(0.9);
    emitter_.emit(std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_EQ(status().progress->message, "Archiving");
    // Brings no message of its own, so the "b" held back earlier is written with it.
    emitter_.emit(std::nullopt, std::nullopt, 5, std::nullopt, std::nullopt, true);
    const auto s = status();
    EXPECT_EQ(s.progress, (JobProgress{5, std::nullopt, "b"}));
    EXPECT_EQ(s.log.size(), 1u);  // no line for "a" or "b"

    clock_->advance(2.0);  // exactly 2.0 seconds later an unforced report is written
    emitter_.emit("X", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_EQ(status().stage, "X");
    EXPECT_EQ(status().progress, (JobProgress{5, std::nullopt, "b"}));
}

TEST_F(ProgressEmitterTest, ForcedMessagesLogAtTheirLevel) {
    emitter_.emit(std::nullopt, "disk low", std::nullopt, std::nullopt, Level::warn, true);
    const auto s = status();
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0].level, Level::warn);
    EXPECT_EQ(s.log[0].message, "disk low");
}

// Losing the status must not stop the work: the calls return without throwing and do not create
// the file again.
TEST_F(ProgressEmitterTest, AMissingStatusFileIsLoggedAndTheCallerGoesOn) {
    store_.remove(kID);
    emitter_.beginStage("A");
    clock_->advance(0.5);
    emitter_.emit(std::nullopt, "next", std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_FALSE(store_.loadStatus(kID));
}

}  // namespace
}  // namespace vantrel::mcp
