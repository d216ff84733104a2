// Server/ToolSupport/ParallelReads.hpp
//
// Reads started together on their own threads, all sharing one stop source, and collected one by one
// in the caller's order. Collecting a read that failed stops the others, waits for them and rethrows
// its failure; the destructor stops and joins whatever is still running, so no read outlives the
// call that started it.
//
// Thread-safety: one caller thread; each read runs on its own thread with the shared stop token.
#pragma once

#include <future>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::mcp {

class ParallelReads {
public:
    ParallelReads() = default;
    ParallelReads(const ParallelReads&) = delete;
    ParallelReads& operator=(const ParallelReads&) = delete;
    ~ParallelReads() { stopAndJoin(); }

    template <class Read>
    auto start(Read read) -> std::future<decltype(read(std::stop_token()))> {
        using Result = decltype(read(std::stop_token()));
        std::packaged_task<Result()> task(
            [read = std::move(read), token = stop_.get_token()] { return read(token); });
        auto future = task.get_future();
        threads_.emplace_back(std::move(task));
        return future;
    }

    template <class Result>
    Result collect(std::future<Result>& future) {
        try {
            return future.get();
        } catch (...) {
            stopAndJoin();
            throw;
        }
    }

private:
    void stopAndJoin() {
        stop_.request_stop();
        for (auto& thread : threads_) {
            if (thread.joinable())
                thread.join();
        }
    }

    std::stop_source stop_;
    std::vector<std::thread> threads_;
};

}  // namespace vantrel::mcp
