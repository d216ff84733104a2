// tests/support/ManualClock.hpp
//
// A Clock that stands still until the test moves it.
//
// Thread-safety: the time is atomic.
#pragma once

#include <atomic>
#include <chrono>

#include "Core/Foundation/Time.hpp"

namespace vantrel::testing {

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1'800'000'000))) : now_(start) {}
    TimePoint now() const override { return now_.load(); }
    void set(TimePoint time) { now_.store(time); }
    void advance(std::chrono::nanoseconds by) { now_.store(now_.load() + by); }

private:
    std::atomic<TimePoint> now_;
};

}  // namespace vantrel::testing
