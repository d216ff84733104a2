// tests/Server/ServerTestSupport.hpp
//
// Helpers of the server's tests: running the protocol loop over in-memory files, registries of
// stand-in tools, and a clock the test moves by hand.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/JSON.hpp"
#include "Foundation/Time.hpp"
#include "Registry/ToolRegistry.hpp"

namespace vantrel::mcp::testing {

// Feeds `input` to a server over `registry` (read 4096 bytes at a time, as from a pipe) and returns
// everything it wrote.
std::string runLoop(ToolRegistry& registry, std::string_view input, std::size_t maxLineBytes = SIZE_MAX);

// Each output line parsed as JSON.
std::vector<JSON> replyLines(const std::string& output);

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1767225600)))  // 2026-01-01
        : now_(start) {}
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_;
};

// A client maker that counts its calls and fails while `failing` is set.
struct CountingClientMaker {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
    ClientMaker maker() const;
};

AIClientMaker nullAIMaker();

}  // namespace vantrel::mcp::testing
