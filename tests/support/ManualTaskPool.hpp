// tests/support/ManualTaskPool.hpp
//
// A TaskPool that keeps work until a test runs it (runAll, runNext), on the test's own thread, so the
// order of background work and deliveries is the test's to choose.
//
// Thread-safety: one thread.
#pragma once

#include <deque>
#include <functional>

#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::testing {

class ManualTaskPool final : public app::TaskPool {
public:
    void run(std::function<void()> work) override { queue_.push_back(std::move(work)); }
    bool runNext() {
        if (queue_.empty())
            return false;
        auto work = std::move(queue_.front());
        queue_.pop_front();
        work();
        return true;
    }
    void runAll() {
        while (runNext()) {
        }
    }
    std::size_t queued() const { return queue_.size(); }

private:
    std::deque<std::function<void()>> queue_;
};

}  // namespace vantrel::testing
