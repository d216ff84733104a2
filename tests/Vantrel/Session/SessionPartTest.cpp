/*
 * Checks how a session part runs work on a worker, ends it and reports that end. Work started
 * through the part's runner blocks on its stop token, so it is certain to be running when the test
 * calls stop() or destroys the part. stop() returns at once and its callback comes later from the
 * event loop, while destruction waits for the worker. The fixture's owner and metadata controller
 * outlive each part built on them, and the part shows its status through that controller.
 */
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>

#include <gtest/gtest.h>

#include <QObject>

#include "Vantrel/Session/SessionPart.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeMetadataController.hpp"

namespace vantrel::app {
namespace {

using app::testing::processUntil;
using vantrel::testing::CapturedLog;
using vantrel::testing::FakeMetadataController;

// Work that says it started, then holds its worker until it is asked to stop.
struct HeldWork {
    // A promise can be fulfilled once and gives out one future, so each HeldWork serves a single
    // start and a single wait.
    std::promise<void> started;
    // Written on the worker and read on the test's thread, hence atomic.
    std::atomic<bool> sawStop = false;
    std::atomic<bool> returned = false;

    bool startOn(SessionPart& part) {
        return part.runner().start<int>(
            [this](std::stop_token stop, const ProgressFunction&) {
                started.set_value();
                std::mutex lock;
                std::condition_variable_any asked;
                std::unique_lock guard(lock);
                // The predicate is constantly false, so neither a notification nor a spurious
                // wake-up ends the wait; a stop request does.
                asked.wait(guard, stop, [] { return false; });
                sawStop = stop.stop_requested();
                // Set last, so a true value means the work got past its wait.
                returned = true;
                return 0;
            },
            [](int) {}, [](std::exception_ptr) {});
    }
    // Needed before stopping: work that no worker had picked up yet would prove nothing about a
    // running one.
    void waitUntilStarted() { started.get_future().wait(); }
};

class SessionPartTest : public ::testing::Test {
protected:
    QObject owner;
    std::shared_ptr<FakeMetadataController> metadata = std::make_shared<FakeMetadataController>();
};

TEST_F(SessionPartTest, StopAsksTheWorkToEndRefusesMoreAndSaysSoFromTheEventLoopOnceItEnded) {
    SessionPart part(owner, metadata, WorkerPool::shared(), "SessionPartTest");
    HeldWork work;
    ASSERT_TRUE(work.startOn(part));
    work.waitUntilStarted();
    EXPECT_FALSE(part.stopped());

    bool ended = false;
    part.stop([&] { ended = true; });
    EXPECT_TRUE(part.stopped());
    EXPECT_FALSE(ended) << "ended ran inside stop()";
    ASSERT_TRUE(processUntil([&] { return ended; }));
    EXPECT_TRUE(work.sawStop);
    EXPECT_FALSE(part.isRunning());
}

TEST_F(SessionPartTest, WithNothingRunningStopEndsOnALaterTurnOfTheEventLoop) {
    SessionPart part(owner, metadata, WorkerPool::shared(), "SessionPartTest");
    bool ended = false;
    part.stop([&] { ended = true; });
    EXPECT_FALSE(ended);
    ASSERT_TRUE(processUntil([&] { return ended; }));
}

TEST_F(SessionPartTest, DestroyingItStopsTheRunningWorkAndWaitsForIt) {
    // Declared outside the block because the worker writes to it until the part is gone and the
    // checks read it afterwards.
    HeldWork work;
    {
        SessionPart part(owner, metadata, WorkerPool::shared(), "SessionPartTest");
        ASSERT_TRUE(work.startOn(part));
        work.waitUntilStarted();
    }
    EXPECT_TRUE(work.returned) << "the part went before its work returned";
    EXPECT_TRUE(work.sawStop);
}

TEST_F(SessionPartTest, ItClaimsTheSessionsOneStatusAndLogsUnderThePartsOwnName) {
    SessionPart part(owner, metadata, WorkerPool::shared(), "VersionBump");
    part.setStatus(OperationStatus::pushing(0, 2, "Creating iOS v2.0.1 on ASC…"));
    // Set through the part and read through the controller, which shows that both use the same
    // status.
    EXPECT_EQ(metadata->sessionStatus()->value(),
              OperationStatus::pushing(0, 2, "Creating iOS v2.0.1 on ASC…"));
    EXPECT_TRUE(part.sessionStatus().isBusy());
    EXPECT_EQ(&part.metadata(), metadata.get());

    // Capturing starts after the status change, so the exact comparison covers just the one
    // notice.
    CapturedLog log("VersionBump");
    part.logger().notice("one line");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"one line"});
}

}  // namespace
}  // namespace vantrel::app
