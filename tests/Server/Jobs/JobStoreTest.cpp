/*
 * Checks the files JobStore keeps for each job, from creation through updates, listing and
 * cancelling to removal. A manual clock, starting at 2026-01-01T00:00:00Z, makes the stamped times
 * exact, and a fake process table decides which worker pids are alive when a status is read. One
 * test reads the real process table, and the last lets two stores on one folder change the same
 * job at the same time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "Server/Jobs/JobStore.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeProcessTable.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

// Masks off the file type and keeps the permission bits. It uses EXPECT because ASSERT needs a
// void function; after a failed stat the zeroed struct gives mode 0.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The default creation time equals the clock's start, so a test that wants to tell the two apart
// moves the clock or passes another time.
JobSpec spec(const std::string& id, const std::string& createdAt = "2026-01-01T00:00:00Z") {
    return JobSpec{id, "vantrel_build_and_ship", R"({"app":"X"})", createdAt};
}

class JobStoreTest : public ::testing::Test {
protected:
    // The home and the clock come before store_, whose initialiser uses both.
    vantrel::testing::TemporaryHome home_;
    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    JobStore store_{"com.quenlow.pondrel", home_.dataHome(), clock_};
};

TEST_F(JobStoreTest, CreateWritesSpecAndQueuedStatusWithPrivateModes) {
    EXPECT_EQ(store_.directory(), home_.dataHome() / "Pondrel" / "com.quenlow.pondrel" / "jobs");
    // Moves the clock away from the spec's time, so that createdAt, taken from the spec, and
    // updatedAt, taken from the clock, cannot be confused.
    clock_->advance(5);
    const auto status = store_.create(spec("ship_abcdefghij12"));
    // Walks up from the jobs folder through two parents, because folders made on the way need the
    // private mode as well.
    for (const auto& folder : {store_.directory(), store_.directory().parent_path(),
                               store_.directory().parent_path().parent_path()}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    const auto statusFile = store_.directory() / "ship_abcdefghij12.status.json";
    EXPECT_EQ(modeOf(store_.directory() / "ship_abcdefghij12.spec.json"), 0600u);
    EXPECT_EQ(modeOf(statusFile), 0600u);
    std::ifstream in(statusFile);
    const JSON onDisk = JSON::parse(in);
    EXPECT_EQ(onDisk["state"], "queued");
    EXPECT_EQ(onDisk["log"], JSON::array());
    EXPECT_EQ(onDisk["cancelRequested"], false);
    // Values not yet known are left out of the file rather than written as null.
    EXPECT_FALSE(onDisk.contains("workerPid") || onDisk.contains("startedAt") ||
                 onDisk.contains("finishedAt"));
    EXPECT_EQ(onDisk["createdAt"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(onDisk["updatedAt"], "2026-01-01T00:00:05Z");
    EXPECT_EQ(status.updatedAt, "2026-01-01T00:00:05Z");
    EXPECT_EQ(store_.loadSpec("ship_abcdefghij12").argumentsJSON, R"({"app":"X"})");
}

TEST_F(JobStoreTest, UpdateKeepsTheLast50LinesAndStampsFinishedOnce) {
    store_.create(spec("abcdefghij12"));
    // 49 lines here and 2 in the next update make 51, one over the limit, so line "0" is dropped
    // and "1" becomes the first.
    store_.update("abcdefghij12", [](JobStatus& status) {
        for (int i = 0; i < 49; ++i)
            status.log.push_back({"t", JobLogEntry::Level::info, std::to_string(i)});
    });
    auto status = store_.update("abcdefghij12", [](JobStatus& status) {
        status.log.push_back({"t", JobLogEntry::Level::info, "49"});
        status.log.push_back({"t", JobLogEntry::Level::info, "50"});
        // Reaching a final state in this update is what stamps finishedAt.
        status.state = JobState::failed;
    });
    ASSERT_EQ(status.log.size(), 50u);
    EXPECT_EQ(status.log.front().message, "1");
    EXPECT_EQ(status.log.back().message, "50");
    EXPECT_EQ(status.finishedAt, "2026-01-01T00:00:00Z");
    // A later change to a finished job moves updatedAt by the minute but must leave finishedAt at
    // the first end.
    clock_->advance(60);
    status = store_.update("abcdefghij12", [](JobStatus& status) {
        status.log.push_back({"t", {}, "later"});
    });
    EXPECT_EQ(status.finishedAt, "2026-01-01T00:00:00Z");
    EXPECT_EQ(status.updatedAt, "2026-01-01T00:01:00Z");
    EXPECT_EQ(store_.loadStatus("abcdefghij12")->updatedAt, "2026-01-01T00:01:00Z");
}

// One id has a file that does not parse and the other has no file. Both ids are well formed, so
// the refusal comes from the file and not from the id check, and the two get the same message.
TEST_F(JobStoreTest, UpdateOfAMissingOrBrokenStatusIsStatusMissing) {
    store_.create(spec("abcdefghij12"));
    std::ofstream(store_.directory() / "abcdefghij12.status.json") << "{not json";
    for (const std::string id : {"abcdefghij12", "zzzzzzzzzzzz"}) {
        try {
            store_.update(id, [](JobStatus&) {});
            // Reached only when update returned instead of throwing.
            ADD_FAILURE() << id;
        } catch (const JobStoreError& error) {
            EXPECT_EQ(error.description(),
                      "Job " + id + " has no status file on disk — was it created with create(spec:)?");
        }
        EXPECT_EQ(store_.loadStatus(id), std::nullopt);
    }
}

// An id is twelve lower-case letters or digits, with at most one prefix and underscore before
// them. The rule matters because ids become file names: "../abcdefghij" would otherwise lead out
// of the folder. Reading the status of a bad id gives nothing, while cancelling it or loading its
// spec throws.
TEST_F(JobStoreTest, OnlyGeneratedIdsNameJobs) {
    for (const std::string id : {"abcdefghij12", "ship_abcdefghij12", "x_000000000000"})
        EXPECT_TRUE(isGeneratedJobID(id)) << id;
    // The explicit length 12 keeps the zero byte in that string; without it the text would end
    // after eleven characters and repeat an earlier case.
    for (const std::string& id : std::vector<std::string>{
             "", "abcdefghij1", "abcdefghij123", "ABCDEFGHIJ12", "../abcdefghij", "ship_", "_abcdefghij12",
             "ship_abcdefghij1/", std::string("abcdefghij1\0", 12), "a-b_abcdefghij12",
             "ship_ship_abcdefghij"}) {
        EXPECT_FALSE(isGeneratedJobID(id)) << id;
        EXPECT_EQ(store_.loadStatus(id), std::nullopt);
        EXPECT_THROW(store_.requestCancel(id), JobStoreError);
        EXPECT_THROW(store_.loadSpec(id), std::exception);
    }
    EXPECT_FALSE(std::filesystem::exists(store_.directory()));  // nothing was touched
}

TEST_F(JobStoreTest, ListsNewestFirstAndSkipsWhatItCannotRead) {
    EXPECT_TRUE(store_.list(25).empty());  // no folder yet
    store_.create(spec("aaaaaaaaaaa1", "2026-01-01T00:00:01Z"));
    // Created in the order 1, 3, 2, so plain creation order would not pass for newest first.
    store_.create(spec("aaaaaaaaaaa3", "2026-01-01T00:00:03Z"));
    store_.create(spec("aaaaaaaaaaa2", "2026-01-01T00:00:02Z"));
    // Valid JSON under a well-formed id, but an array and not a status, so the list must skip it
    // without failing.
    std::ofstream(store_.directory() / "broken123456.status.json") << "[]";
    std::ofstream(store_.directory() / ".aaaaaaaaaaa1.status.json.tmp.x") << "{}";
    std::vector<std::string> ids;
    for (const auto& status : store_.list(25))
        ids.push_back(status.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"aaaaaaaaaaa3", "aaaaaaaaaaa2", "aaaaaaaaaaa1"}));
    EXPECT_EQ(store_.list(2).size(), 2u);
    // A limit of zero or below gives an empty list rather than an error or the whole list.
    EXPECT_TRUE(store_.list(0).empty());
    EXPECT_TRUE(store_.list(-5).empty());
}

// A request on a live job sets the mark and adds a log line but leaves the state alone; ending the
// job is the worker's part. On a finished job it sets no mark and adds no line, yet updatedAt
// still moves to the time of the request.
TEST_F(JobStoreTest, CancelMarksLiveJobsAndLeavesFinishedOnesAlone) {
    store_.create(spec("aaaaaaaaaaa1"));
    auto status = store_.requestCancel("aaaaaaaaaaa1");
    EXPECT_TRUE(status.cancelRequested);
    EXPECT_EQ(status.state, JobState::queued);
    ASSERT_EQ(status.log.size(), 1u);
    EXPECT_EQ(status.log[0].message, "Cancellation requested by client.");

    store_.create(spec("aaaaaaaaaaa2"));
    store_.update("aaaaaaaaaaa2", [](JobStatus& s) {
        s.state = JobState::succeeded;
        s.result = "done";
    });
    clock_->advance(10);
    status = store_.requestCancel("aaaaaaaaaaa2");
    EXPECT_FALSE(status.cancelRequested);
    EXPECT_TRUE(status.log.empty());
    EXPECT_EQ(status.result, "done");
    EXPECT_EQ(status.updatedAt, "2026-01-01T00:00:10Z");
}

TEST_F(JobStoreTest, RemoveDeletesSpecStatusAndLock) {
    store_.create(spec("aaaaaaaaaaa1"));
    // An update has run by now, so the lock file exists and its removal can be checked.
    store_.update("aaaaaaaaaaa1", [](JobStatus&) {});
    ASSERT_TRUE(std::filesystem::exists(store_.directory() / "aaaaaaaaaaa1.lock"));
    store_.remove("aaaaaaaaaaa1");
    EXPECT_FALSE(std::filesystem::exists(store_.directory() / "aaaaaaaaaaa1.spec.json"));
    EXPECT_FALSE(std::filesystem::exists(store_.directory() / "aaaaaaaaaaa1.lock"));
    // An empty folder also rules out a leftover status or temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(store_.directory()));
    EXPECT_FALSE(store_.loadStatus("aaaaaaaaaaa1"));
    store_.remove("aaaaaaaaaaa1");  // again: no failure
}

// Adds a fake process table. The store_ declared here hides the one in the base class, so these
// tests work on the store that asks the fake table.
class JobStoreWorkerTest : public JobStoreTest {
protected:
    // Brings a job to the running state as a worker would leave it. The start time may be absent,
    // in which case the pid alone identifies the worker.
    void running(const std::string& id, std::int32_t pid, std::optional<std::int64_t> startTime) {
        store_.create(spec(id));
        store_.update(id, [&](JobStatus& s) {
            s.state = JobState::running;
            s.workerPid = pid;
            s.workerStartTime = startTime;
        });
    }
    std::shared_ptr<vantrel::testing::FakeProcessTable> processes_ =
        std::make_shared<vantrel::testing::FakeProcessTable>();
    JobStore store_{"com.quenlow.pondrel", home_.dataHome(), clock_, processes_};
};

// A worker that was killed never writes its end; the next status read must say so, not "running".
TEST_F(JobStoreWorkerTest, AReadMarksAJobWhoseWorkerIsGoneFailed) {
    // Pid and start time both match the record, so the first read leaves the job running.
    processes_->start(4242, 100);
    running("aaaaaaaaaaa1", 4242, 100);
    EXPECT_EQ(store_.loadStatus("aaaaaaaaaaa1")->state, JobState::running);

    processes_->end(4242);
    clock_->advance(3);
    const auto status = store_.loadStatus("aaaaaaaaaaa1");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, JobState::failed);
    const std::string text = JobStore::deadWorkerText(4242, store_.workerLogPath("aaaaaaaaaaa1"));
    EXPECT_EQ(status->error, text);
    EXPECT_NE(text.find("pid 4242"), std::string::npos);
    // The end is stamped with the time of the read that noticed it, since the worker left no time
    // of its own.
    EXPECT_EQ(status->finishedAt, status->updatedAt);
    ASSERT_FALSE(status->log.empty());
    EXPECT_EQ(status->log.back().level, JobLogEntry::Level::error);
    // Written to disk once: a second read finds the job already failed.
    const auto again = store_.loadStatus("aaaaaaaaaaa1");
    EXPECT_EQ(again->updatedAt, status->updatedAt);
    // Marking the job a second time would add another log line.
    EXPECT_EQ(again->log.size(), status->log.size());
}

TEST_F(JobStoreWorkerTest, APidTakenByAnotherProcessIsNotTheWorker) {
    processes_->start(4242, 200);  // started after the worker that recorded 100
    running("aaaaaaaaaaa1", 4242, 100);
    running("aaaaaaaaaaa2", 4242, std::nullopt);  // no start time recorded: the pid alone decides
    processes_->start(77, 5);
    running("aaaaaaaaaaa3", 77, 5);
    store_.create(spec("aaaaaaaaaaa4"));  // queued, no worker yet
    store_.create(spec("aaaaaaaaaaa5"));
    store_.update("aaaaaaaaaaa5", [](JobStatus& s) {
        s.state = JobState::succeeded;
        s.workerPid = 9;  // long gone, but the job ended properly
    });

    // The jobs share one creation time, so comparing by id keeps the check free of their order in
    // the list.
    std::map<std::string, JobState> states;
    for (const auto& status : store_.list(10))
        states[status.id] = status.state;
    EXPECT_EQ(states, (std::map<std::string, JobState>{{"aaaaaaaaaaa1", JobState::failed},
                                                       {"aaaaaaaaaaa2", JobState::running},
                                                       {"aaaaaaaaaaa3", JobState::running},
                                                       {"aaaaaaaaaaa4", JobState::queued},
                                                       {"aaaaaaaaaaa5", JobState::succeeded}}));
    EXPECT_EQ(store_.loadStatus("aaaaaaaaaaa1")->state, JobState::failed);
}

TEST(ProcProcessTableTest, KnowsThisProcessAndForgetsAnEndedChild) {
    const ProcProcessTable table;
    const auto self = table.startTime(static_cast<std::int32_t>(::getpid()));
    ASSERT_TRUE(self);
    EXPECT_EQ(table.startTime(static_cast<std::int32_t>(::getpid())), self);
    const pid_t child = ::fork();
    // The child leaves with _exit so that it does not run the test program's exit handlers or
    // flush its copied buffers.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // The child must be reaped before the lookup: until then it stays in the process table as a
    // zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(table.startTime(child));
    EXPECT_FALSE(table.startTime(0));
    EXPECT_FALSE(table.startTime(-1));
}

// A worker writing progress as fast as it can and then its result, against a client cancelling at the
// same time, from a second store on the same folder: neither change may be lost.
TEST_F(JobStoreTest, ACancelNeverOverwritesAFinishingWorker) {
    // Timing decides which side comes first, so several rounds give different interleavings a
    // chance.
    for (int round = 0; round < 5; ++round) {
        // Four letters, six times "a", the round's letter and "0" make the twelve characters an id
        // needs; round 0 gives "raceaaaaaaa0".
        const std::string id = "race" + std::string(6, 'a') + static_cast<char>('a' + round % 26) + "0";
        store_.create(spec(id));
        // A store of its own for the worker, so the two sides meet through the files and not
        // through one shared object.
        JobStore workerStore("com.quenlow.pondrel", home_.dataHome());
        std::atomic<bool> go{false};
        std::thread worker([&] {
            // Waits in a loop so that the worker's first update and the cancel start close
            // together.
            while (!go) {
            }
            for (int i = 0; i < 10; ++i) {
                workerStore.update(id, [&](JobStatus& s) {
                    s.progress = JobProgress{i, std::nullopt, "step"};
                });
            }
            // The worker pays no attention to the cancel mark, so the job must end as succeeded
            // whichever side goes first.
            workerStore.update(id, [](JobStatus& s) {
                s.state = JobState::succeeded;
                s.result = "shipped";
            });
        });
        go = true;
        const auto cancelled = store_.requestCancel(id);
        // Joined before the final read, so that no update is still on its way and the captured
        // locals outlive the thread.
        worker.join();
        const auto final = store_.loadStatus(id);
        ASSERT_TRUE(final);
        EXPECT_EQ(final->state, JobState::succeeded);
        EXPECT_EQ(final->result, "shipped");
        EXPECT_TRUE(final->finishedAt);
        // The mark landed unless the job had already finished when the request came.
        EXPECT_TRUE(cancelled.cancelRequested || cancelled.isTerminal());
        // Had a progress update written back an older copy, the mark returned by requestCancel
        // would be missing here.
        EXPECT_EQ(final->cancelRequested, cancelled.cancelRequested);
    }
}

}  // namespace
}  // namespace vantrel::mcp
