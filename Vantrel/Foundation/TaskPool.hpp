// Vantrel/Foundation/TaskPool.hpp
//
// Where the background runner's work runs. WorkerPool is the real one: a thread pool whose threads
// live as long as the process, so the per-thread connections the data store keeps stay bounded by the
// pool's size and are never left behind by a thread that ended. Tests substitute a pool that runs work
// when told (tests/support/ManualTaskPool.hpp).
//
// Thread-safety: run may be called from any thread.
#pragma once

#include <functional>
#include <memory>

class QThreadPool;

namespace vantrel::app {

class TaskPool {
public:
    virtual ~TaskPool() = default;
    virtual void run(std::function<void()> work) = 0;
};

class WorkerPool final : public TaskPool {
public:
    // The process's pool, which the user's work shares.
    static WorkerPool& shared();
    // A pool of its own with at most `threads` threads; ending it waits for its work.
    explicit WorkerPool(int threads);
    ~WorkerPool() override;
    void run(std::function<void()> work) override;
    // Waits for every queued work item; at the end of the process.
    void waitForDone();

private:
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace vantrel::app
