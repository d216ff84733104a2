/*
 * Runs calls through an object's background runner and checks what comes back to the owner: a
 * result, an error or progress. A call goes to a task pool, while its callbacks need the owner's
 * event loop, so each case waits with processUntil. Cases about order use a pool that runs only
 * when told; cases about real concurrency use the shared worker pool and atomics. The last two
 * cases cover owners and receivers that go away before the result can be delivered.
 */
#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/ManualTaskPool.hpp"

namespace vantrel::app {
namespace {

using testing::processUntil;
using vantrel::testing::ManualTaskPool;

// A controller as the application's are: it owns its runner.
class Controller : public QObject {
public:
    // The runner gets its owner as the first argument, and as a member it is destroyed with it,
    // which the destruction case below relies on.
    explicit Controller(TaskPool& pool = WorkerPool::shared()) : runner(this, pool) {}
    BackgroundOperation runner;
};

TEST(BackgroundOperationTest, DeliversTheResultOnTheOwnersThreadAndAllowsTheNextCall) {
    Controller controller;
    std::optional<int> result;
    QThread* deliveredOn = nullptr;
    ASSERT_TRUE(controller.runner.start<int>([](std::stop_token, const ProgressFunction&) { return 42; },
                                             [&](int value) {
                                                 result = value;
                                                 deliveredOn = QThread::currentThread();
                                             },
                                             [](std::exception_ptr) {}));
    // True even if the worker has already returned 42: the runner counts as running until the
    // result is delivered, and no event has been processed yet.
    EXPECT_TRUE(controller.runner.isRunning());
    EXPECT_FALSE(controller.runner.start<int>([](std::stop_token, const ProgressFunction&) { return 0; },
                                              [](int) {}, [](std::exception_ptr) {}))
        << "a second call was started while one runs";
    ASSERT_TRUE(processUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 42);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(controller.runner.isRunning());
}

TEST(BackgroundOperationTest, HandsTheErrorOverWithItsText) {
    Controller controller;
    QString description;
    // The work names its return type because it only throws; without it the lambda would return
    // void, not the int that start expects.
    controller.runner.start<int>(
        [](std::stop_token, const ProgressFunction&) -> int { throw std::runtime_error("No route."); },
        [](int) { ADD_FAILURE() << "result of a failed call"; },
        [&](std::exception_ptr error) { description = BackgroundOperation::describe(error); });
    ASSERT_TRUE(processUntil([&] { return !description.isEmpty(); }));
    EXPECT_EQ(description, "No route.");
}

TEST(BackgroundOperationTest, CoalescesProgressAndDropsWhatIsLeftWhenTheResultArrives) {
    // Nothing runs until runAll, so all the progress is reported before the owner's event loop has
    // a chance to deliver the first update.
    ManualTaskPool pool;
    Controller controller(pool);
    std::vector<std::string> seen;
    bool done = false;
    controller.runner.start<int>(
        [](std::stop_token, const ProgressFunction& progress) {
            for (int step = 1; step <= 500; ++step)
                progress(step, 500, std::to_string(step));
            return 0;
        },
        [&](int) { done = true; }, [](std::exception_ptr) {},
        [&](int, int, const std::string& message) { seen.push_back(message); });
    pool.runAll();  // all 500 updates at once, then the result
    ASSERT_TRUE(processUntil([&] { return done; }));
    // One update or none is accepted: the 500 steps may shrink to a single delivery, or the result
    // may overtake even that one.
    EXPECT_LE(seen.size(), 1u) << "progress was not coalesced, or arrived after the result";
}

TEST(BackgroundOperationTest, ProgressReachesTheOwnerWhileTheCallRuns) {
    Controller controller;
    std::atomic<bool> release{false};
    std::vector<std::string> seen;
    bool done = false;
    controller.runner.start<int>(
        [&release](std::stop_token, const ProgressFunction& progress) {
            progress(1, 2, "Halfway");
            // Holds the call open until the owner has seen the progress. If it returned at once,
            // the update could be dropped in favour of the result, as in the case above.
            while (!release)
                QThread::msleep(1);
            return 0;
        },
        [&](int) { done = true; }, [](std::exception_ptr) {},
        [&](int done, int total, const std::string& message) {
            seen.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + message);
        });
    ASSERT_TRUE(processUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"1/2 Halfway"});
    // Only now may the call return, so the progress checked above cannot have come along with the
    // result.
    release = true;
    ASSERT_TRUE(processUntil([&] { return done; }));
}

TEST(BackgroundOperationTest, DestroyingTheControllerStopsTheCallWaitsForItAndDropsItsResult) {
    // Declared outside the block because the call writes them while the controller is being
    // destroyed.
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    bool delivered = false;
    {
        Controller controller;
        controller.runner.start<int>(
            [&](std::stop_token stop, const ProgressFunction&) {
                started = true;
                while (!stop.stop_requested())
                    QThread::msleep(1);
                QThread::msleep(20);  // still working when the owner is gone: the destructor waits
                sawStop = true;
                return 1;
            },
            [&](int) { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
        // The controller must go while its call is running, not while it is still queued;
        // otherwise the loop on the stop token would never be tested.
        while (!started)
            QThread::msleep(1);
    }
    EXPECT_TRUE(sawStop) << "the controller was destroyed before its call returned";
    // The condition is never met, so this just runs the event loop for 50 ms, giving a wrongly
    // queued result time to show itself.
    processUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(delivered);
}

TEST(BackgroundOperationTest, ADetachedCallsResultIsDroppedOnceItsReceiverIsGone) {
    ManualTaskPool pool;
    bool delivered = false;
    {
        // Gone at the end of the block, before the pool has run the work, so the result of 7 finds
        // no receiver.
        QObject sheet;
        BackgroundOperation::detached<int>(
            &sheet, [] { return 7; }, [&](int) { delivered = true; }, {}, pool);
    }
    pool.runAll();
    processUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(delivered);

    // The same call with a living receiver does deliver, which shows that the silence above came
    // from the lost receiver and not from a call that never ran.
    QObject sheet;
    int value = 0;
    BackgroundOperation::detached<int>(
        &sheet, [] { return 7; }, [&](int v) { value = v; }, {}, pool);
    pool.runAll();
    ASSERT_TRUE(processUntil([&] { return value == 7; }));
}

}  // namespace
}  // namespace vantrel::app
